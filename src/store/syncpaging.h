#pragma once

#include "records.h"
#include "serviceclient.h"

#include <QSet>
#include <QString>

#include <functional>

#include <optional>

// The answer handling of the sync engine, kept free of the network so that a
// misbehaving service can be reproduced (and fuzzed) without one. Every
// function throws Failure (or RowsError) on an answer it cannot accept.
namespace SyncPaging {

// A misbehaving service cannot keep a sync paging forever.
inline constexpr int pageLimit = 10000;
// A changes page this full means more may follow.
inline constexpr int changesPageSize = 100;

// The mailbox list of a bootstrap answer (401 is handled by the caller).
RecordList bootstrapMailboxes(const HttpAnswer &answer);

// What a long-poll answer says: nothing when it counts as no answer (anything
// but a 200 with a JSON object, so a proxy's instant error page cannot turn
// the loop into a busy one), else whether newer mail exists.
std::optional<bool> waitAnswer(const HttpAnswer &answer);

// The "next_before" text of a page as its bytes show it, without parsing the
// page; nothing when it is not a plain ASCII text. A guess only: the parsed
// page decides.
std::optional<QString> peekNextCursor(const HttpAnswer &answer);

// Each message of a page is handed over as it is read from the answer's
// bytes (the list views index it there).
using PageIndex = std::function<void(const Record &, QByteArrayView, const std::vector<JsonScan::Member> &)>;

// Pages of a complete list ("messages" or "drafts"), newest first, each
// naming the cursor of the next one in "next_before" (null on the last).
// A record without a usable id (see listId) can be neither matched nor acted
// on: it is left out and counted; a page that held records but no usable one
// fails, so that it cannot replace the saved list with an empty one.
class ArchivePager
{
public:
    ArchivePager(QString kind, QString key);

    bool done() const { return m_done; }
    // The "before" value of the next request; none for the first page.
    const std::optional<QString> &cursor() const { return m_cursor; }
    // Called before each request.
    void checkLimit() const;
    void take(const HttpAnswer &answer);
    void setIndex(PageIndex index) { m_index = std::move(index); }
    RecordList result() const { return m_result; }
    // Records left out for want of a usable id.
    int skipped() const { return m_skipped; }

private:
    [[noreturn]] void incomplete() const;

    QString m_kind;
    QString m_key;
    PageIndex m_index;
    RecordList m_result;
    bool m_textIds;
    QSet<qint64> m_seenNumbers;
    QSet<QString> m_seenTexts;
    QSet<QString> m_seenCursors;
    std::optional<QString> m_cursor;
    int m_pages = 0;
    int m_skipped = 0;
    bool m_done = false;
};

// Pages of "/api/native/changes/": messages above a cursor, oldest first.
class ChangesPager
{
public:
    explicit ChangesPager(qint64 cursor);

    bool done() const { return m_done; }
    qint64 cursor() const { return m_cursor; }
    void checkLimit() const;
    void take(const HttpAnswer &answer);
    void setIndex(PageIndex index) { m_index = std::move(index); }
    const RecordList &fetched() const { return m_fetched; }

private:
    PageIndex m_index;
    RecordList m_fetched;
    qint64 m_cursor;
    int m_pages = 0;
    bool m_done = false;
};

} // namespace SyncPaging
