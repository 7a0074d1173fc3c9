// Feeds answers to the sync engine's answer handling. The input is a list of
// answers separated by the byte 0xFF; each starts with one byte that picks the
// status (200 mostly) and the content type. Byte 0 of the input picks which
// handler reads them: bootstrap, a complete list, or the changes pages.
#include "errors.h"
#include "syncmerge.h"
#include "syncpaging.h"

#include <cstddef>
#include <cstdint>

namespace {

HttpAnswer answerOf(const QByteArray &chunk)
{
    static const int statuses[] = {200, 200, 200, 200, 200, 401, 409, 500};
    static const char *const types[] = {"application/json", "application/json; charset=latin1", "text/html",
                                        "application/json; charset=us-ascii"};
    HttpAnswer answer;
    const uchar head = chunk.isEmpty() ? 0 : uchar(chunk[0]);
    answer.status = statuses[head & 7];
    answer.contentType = types[(head >> 3) & 3];
    answer.body = chunk.mid(1);
    return answer;
}

void merge(const RecordList &fetched)
{
    RecordList current = fetched.mid(0, fetched.size() / 2);
    RecordList copy = fetched;
    SyncMerge::keepClientResults(current, copy);
    SyncMerge::newMessages(current, copy);
    SyncMerge::mergeNewMessages(current, copy);
    RecordList drafts = copy;
    SyncMerge::keepUnsyncedInFront(drafts, SyncMerge::unsyncedDrafts(copy));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QList<QByteArray> chunks = QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)).split('\xff');
    try {
        switch (data[0] % 3) {
        case 0:
            merge(SyncPaging::bootstrapMailboxes(answerOf(chunks.first())));
            break;
        case 1: {
            SyncPaging::ArchivePager pager(QStringLiteral("messages"), QStringLiteral("messages"));
            for (const QByteArray &chunk : chunks) {
                if (pager.done())
                    break;
                pager.checkLimit();
                pager.take(answerOf(chunk));
            }
            merge(pager.result());
            break;
        }
        default: {
            SyncPaging::ChangesPager pager{qint64(data[0])};
            for (const QByteArray &chunk : chunks) {
                if (pager.done())
                    break;
                pager.checkLimit();
                const qint64 before = pager.cursor();
                pager.take(answerOf(chunk));
                if (pager.cursor() < before)
                    __builtin_trap(); // the cursor only moves forward
            }
            merge(pager.fetched());
            break;
        }
        }
    } catch (const Failure &) {
    } catch (const RowsError &) {
    }
    return 0;
}
