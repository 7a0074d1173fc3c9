// Feeds answers of live folders and of the search across all folders to
// their readers: browse answers (with the 409 reconnect rule), pages with
// "messages" and "next" of any shape, and search pages merged into one list.
// The input is a list of answers separated by the byte 0xFF; each starts with
// one byte that picks the status and the content type.
#include "errors.h"
#include "liveanswers.h"
#include "serviceclient.h"

#include <QJsonArray>

#include <cstddef>
#include <cstdint>

namespace {

HttpAnswer answerOf(const QByteArray &chunk)
{
    static const int statuses[] = {200, 200, 200, 200, 409, 409, 404, 503};
    static const char *const types[] = {"application/json", "application/json; charset=latin1", "text/html",
                                        "application/json; charset=us-ascii"};
    HttpAnswer answer;
    const uchar head = chunk.isEmpty() ? 0 : uchar(chunk[0]);
    answer.status = statuses[head & 7];
    answer.contentType = types[(head >> 3) & 3];
    answer.body = chunk.mid(1);
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> chunks = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\xff');
    RecordList mailboxes{Record(QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("address"), QStringLiteral("a@x")}})};
    RecordList live;
    qint64 counter = 0;
    for (const QByteArray &chunk : chunks) {
        QJsonObject page;
        try {
            page = LiveFolders::liveJson(mailboxes, answerOf(chunk), QJsonValue(qint64(chunk.size() % 3)));
        } catch (const AccountError &) {
            continue;
        } catch (const ReconnectNeeded &e) {
            (void)e.message();
            continue;
        }
        for (const QJsonObject &message : LiveFolders::objectsOf(page.value(u"messages"))) {
            Record item = LiveFolders::newLiveItem(counter, message);
            (void)LiveFolders::asText(item.value(u"ref"));
            live.append(item);
        }
        (void)LiveFolders::asText(page.value(u"next"));
        (void)LiveFolders::asText(page.value(u"next_before"));
        LiveFolders::mergeSearchResults(live, counter, page.value(u"results"));
        for (const QJsonObject &error : LiveFolders::objectsOf(page.value(u"errors")))
            (void)LiveFolders::asText(error.value(u"address"));
        if (const std::optional<QJsonObject> pages = LiveFolders::nextPages(page.value(u"next")))
            (void)QJsonObject{{QStringLiteral("q"), QStringLiteral("q")}, {QStringLiteral("pages"), *pages}};
    }
    // Every item got its own id, counting down.
    for (qsizetype i = 0; i < live.size(); ++i)
        if (!live[i].id() || *live[i].id() >= 0 || *live[i].id() < counter)
            __builtin_trap();
    return 0;
}
