#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Data derived from a record object and kept on it (search text, parsed
// times). It dies with the object, and every edit through set() or remove()
// drops it, so it never outlives or contradicts the content it came from.
class RecordMemo
{
public:
    virtual ~RecordMemo() = default;
};

// A mail record: a JSON object with string keys, shared by handle.
// Copies of a Record are the same record (edits through one are seen by all,
// and identity() is equal); copy() makes a new record with the same content.
// Keys the client does not interpret are kept untouched.
class Record
{
public:
    Record();
    explicit Record(QJsonObject object);

    const QJsonObject &json() const { return d->object; }
    QJsonValue value(QStringView key) const { return d->object.value(key); }
    QJsonValue operator[](QStringView key) const { return d->object.value(key); }

    // Absent and null mean the same thing.
    bool has(QStringView key) const;
    QString text(QStringView key) const;        // the text, or "" when not a text
    bool isTrue(QStringView key) const;         // exactly true
    bool isFalse(QStringView key) const;        // exactly false
    std::optional<qint64> integer(QStringView key) const;
    std::optional<qint64> id() const { return integer(u"id"); }
    QString idText() const;                      // "id" as text whatever its type

    void set(const QString &key, const QJsonValue &value)
    {
        d->object[key] = value;
        d->memo.reset();
    }
    void remove(const QString &key)
    {
        d->object.remove(key);
        d->memo.reset();
    }

    // The derived data cached on this record object (the list views own it).
    RecordMemo *memo() const { return d->memo.get(); }
    void setMemo(std::unique_ptr<RecordMemo> memo) const { d->memo = std::move(memo); }

    Record copy() const { return Record(d->object); }
    const void *identity() const { return d.get(); }
    bool isSame(const Record &other) const { return d == other.d; }

private:
    struct Data
    {
        QJsonObject object;
        std::unique_ptr<RecordMemo> memo;
    };
    std::shared_ptr<Data> d;
};

using RecordList = QList<Record>;

// Turns a JSON list (or null/absent) into records; throws RowsError when an
// element is not an object.
struct RowsError
{
};
RecordList rows(const QJsonValue &value);
QJsonArray toJsonArray(const RecordList &list);

// The id a list matches a record by, none when "id" is missing, null or of
// another type (such a record can be neither matched nor acted on): a
// positive integer for the recent message list (negative ids belong to live
// items), a non-empty text for the draft list. Mailboxes keep the service's
// order and are never merged, so the mailbox list has no such rule.
std::optional<qint64> messageListId(const Record &message);
std::optional<QString> draftListId(const Record &draft);

// Newest first by the time under `key`; ties by the larger id. Negative when a comes first.
int compareNewest(const Record &a, const Record &b, QStringView key);
// Sorts newest first, parsing each time once.
void sortNewest(RecordList &list, QStringView key);

// Index of the first record whose "id" equals id (as JSON value), or -1.
qsizetype indexOfId(const RecordList &list, const QJsonValue &id);
qsizetype indexOfId(const RecordList &list, qint64 id);
