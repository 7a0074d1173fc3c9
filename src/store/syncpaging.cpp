#include "syncpaging.h"

#include "errors.h"
#include "isotime.h"
#include "recordbytes.h"

#include <QJsonArray>

namespace SyncPaging {

namespace {

QJsonObject answerObject(const HttpAnswer &answer, const QString &failure)
{
    const auto object = decodeAnswerObject(answer);
    if (!object)
        throw Failure(failure);
    return *object;
}

// A page's list and one other member, read from the answer's bytes so that
// its records stay over them (see Record); false when the bytes path does not
// apply or the answer does not read as JSON there, and the parsed page must
// decide. Throws RowsError when an element is no object.
bool readPageBytes(const HttpAnswer &answer, const QString &key, const PageIndex &index, QJsonValue &list,
                   RecordList &records, QStringView other, QJsonValue &otherValue)
{
    if (!answerIsUtf8(answer))
        return false;
    std::vector<RecordBytes::List> lists(1);
    lists[0].name = key;
    lists[0].index = index;
    if (!RecordBytes::read(answer.body, 0, lists, other, otherValue))
        return false;
    const RecordBytes::List &read = lists[0];
    switch (read.shape) {
    case RecordBytes::Shape::Absent:
        list = QJsonValue(QJsonValue::Undefined);
        return true;
    case RecordBytes::Shape::Null:
        list = QJsonValue(QJsonValue::Null);
        return true;
    case RecordBytes::Shape::Other:
        list = QJsonValue(QStringLiteral("not a list"));
        return true;
    case RecordBytes::Shape::Array:
        break;
    }
    if (!read.onlyObjects)
        throw RowsError{};
    list = QJsonArray();
    records = read.records;
    return true;
}

} // namespace

RecordList bootstrapMailboxes(const HttpAnswer &answer)
{
    if (answer.status != 200)
        throw Failure(QStringLiteral("Could not load mailboxes"));
    return rows(answerObject(answer, QStringLiteral("Could not load mailboxes")).value(u"mailboxes"));
}

std::optional<bool> waitAnswer(const HttpAnswer &answer)
{
    const auto object = answer.status == 200 ? decodeAnswerObject(answer) : std::nullopt;
    if (!object)
        return std::nullopt;
    const QJsonValue fresh = object->value(u"new");
    return fresh.isBool() && fresh.toBool();
}

std::optional<QString> peekNextCursor(const HttpAnswer &answer)
{
    static constexpr QByteArrayView marker = "\"next_before\":\"";
    if (answer.status != 200)
        return std::nullopt;
    // The service writes members in name order: the page's own cursor comes last.
    const qsizetype at = answer.body.lastIndexOf(marker);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + marker.size();
    const qsizetype end = answer.body.indexOf('"', start);
    if (end <= start || end - start > 1024)
        return std::nullopt;
    const QByteArrayView text = QByteArrayView(answer.body).sliced(start, end - start);
    for (const char c : text) {
        if (c == '\\' || uchar(c) < 0x20 || uchar(c) >= 0x80)
            return std::nullopt;
    }
    return QString::fromLatin1(text);
}

ArchivePager::ArchivePager(QString kind, QString key)
    : m_kind(std::move(kind))
    , m_key(std::move(key))
    , m_textIds(m_kind == u"drafts")
{
}

void ArchivePager::checkLimit() const
{
    if (m_pages >= pageLimit)
        throw Failure(QStringLiteral("%1 archive exceeds sync limit").arg(m_kind));
}

void ArchivePager::incomplete() const
{
    throw Failure(QStringLiteral("Incomplete %1 archive").arg(m_kind));
}

void ArchivePager::take(const HttpAnswer &answer)
{
    ++m_pages;
    if (answer.status != 200)
        throw Failure(QStringLiteral("Could not load the complete %1 archive").arg(m_kind));
    QJsonValue list;
    QJsonValue next;
    RecordList records;
    if (!readPageBytes(answer, m_key, m_index, list, records, u"next_before", next)) {
        const QJsonObject page = answerObject(answer, QStringLiteral("Incomplete %1 archive").arg(m_kind));
        list = page.value(m_key);
        next = page.value(u"next_before");
        if (list.isArray())
            records = rows(list);
    }
    if (!list.isArray() || next.isUndefined())
        incomplete();
    qsizetype usable = 0;
    for (const Record &record : records) {
        bool fresh = false;
        if (m_textIds) {
            const std::optional<QString> id = draftListId(record);
            fresh = id && !m_seenTexts.contains(*id);
            if (fresh)
                m_seenTexts.insert(*id);
            usable += id.has_value();
        } else {
            const std::optional<qint64> id = messageListId(record);
            fresh = id && !m_seenNumbers.contains(*id);
            if (fresh)
                m_seenNumbers.insert(*id);
            usable += id.has_value();
        }
        if (fresh)
            m_result.append(record);
    }
    m_skipped += int(records.size() - usable);
    if (!records.isEmpty() && usable == 0)
        incomplete();
    if (next.isNull()) {
        m_done = true;
        return;
    }
    QString cursor;
    if (next.isString())
        cursor = next.toString();
    else if (const auto number = jsonInteger(next))
        cursor = QString::number(*number);
    else
        incomplete();
    if (records.isEmpty() || m_seenCursors.contains(cursor))
        incomplete();
    m_seenCursors.insert(cursor);
    m_cursor = cursor;
}

ChangesPager::ChangesPager(qint64 cursor)
    : m_cursor(cursor)
{
}

void ChangesPager::checkLimit() const
{
    if (m_pages >= pageLimit)
        throw Failure(QStringLiteral("Message refresh exceeds sync limit"));
}

void ChangesPager::take(const HttpAnswer &answer)
{
    ++m_pages;
    if (answer.status != 200)
        throw Failure(QStringLiteral("Could not load new messages"));
    QJsonValue list;
    QJsonValue unused;
    RecordList page;
    if (!readPageBytes(answer, QStringLiteral("messages"), m_index, list, page, {}, unused))
        page = rows(answerObject(answer, QStringLiteral("Could not load new messages")).value(u"messages"));
    else if (!list.isArray() && !list.isNull() && !list.isUndefined())
        throw RowsError{};
    for (const Record &message : page) {
        const auto id = message.id();
        if (!id || *id <= m_cursor)
            throw Failure(QStringLiteral("Invalid message cursor"));
        m_fetched.append(message);
        m_cursor = *id;
    }
    m_done = page.size() < changesPageSize;
}

} // namespace SyncPaging
