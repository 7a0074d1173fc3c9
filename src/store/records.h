#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSharedData>
#include <QString>

#include "jsonscan.h"

#include <memory>
#include <new>
#include <optional>
#include <vector>

// Data derived from a record object and kept on it (search text, parsed
// times). It dies with the object, and every edit through set() or remove()
// drops it, so it never outlives or contradicts the content it came from.
class RecordMemo
{
public:
    virtual ~RecordMemo() = default;
    // A memo made in a slab (RecordSlab::make) goes back to it.
    void operator delete(RecordMemo *memo, std::destroying_delete_t);
    bool inSlab = false;
};

// Bytes that records were read from (a cache snapshot, a service page),
// kept alive by the records over them. Read-only once records exist, so
// any thread may read them.
class RecordSource : public QSharedData
{
public:
    explicit RecordSource(QByteArray bytes, qsizetype base = 0)
        : m_bytes(std::move(bytes))
        , m_base(base)
    {
    }
    QByteArrayView text() const { return QByteArrayView(m_bytes).sliced(m_base); }

private:
    QByteArray m_bytes;
    qsizetype m_base;
};
using RecordSourcePtr = QExplicitlySharedDataPointer<const RecordSource>;

// Indexes of the member names records know (see records.cpp): a record
// read from bytes tags each member with its name's index, so readers of the
// members compare numbers, not names.
namespace RecordKeys {
inline constexpr int kId = 0;
inline constexpr int kAddress = 2;
inline constexpr int kFolder = 3;
inline constexpr int kHasAttachments = 12;
inline constexpr int kIsRead = 13;
inline constexpr int kFlagged = 14;
inline constexpr int kReceivedAt = 15;
inline constexpr int kSnoozedUntil = 16;
inline constexpr int kOther = 63; // any name not known
int of(QByteArrayView rawKey, bool escaped);
} // namespace RecordKeys

// A mail record: a JSON object with string keys, shared by handle.
// Copies of a Record are the same record (edits through one are seen by all,
// and identity() is equal); copy() makes a new record with the same content.
// Keys the client does not interpret are kept untouched.
//
// A record read from JSON bytes keeps its place in them and builds its
// object only when json() or an edit needs it; until then value() and the
// helpers read single members from the bytes. An unchanged record can be
// written back as those bytes.
class Record
{
public:
    Record();
    explicit Record(QJsonObject object);
    // The object at [begin, end) of the source, already validated, whose
    // members lie as given; tags each member with its RecordKeys index.
    static Record overBytes(RecordSourcePtr source, qsizetype begin, qsizetype end,
                            std::vector<JsonScan::Member> &members);

    const QJsonObject &json() const;
    QJsonValue value(QStringView key) const;
    QJsonValue operator[](QStringView key) const { return value(key); }

    // Absent and null mean the same thing.
    bool has(QStringView key) const;
    QString text(QStringView key) const;        // the text, or "" when not a text
    bool isTrue(QStringView key) const;         // exactly true
    bool isFalse(QStringView key) const;        // exactly false
    std::optional<qint64> integer(QStringView key) const;
    std::optional<qint64> id() const;
    QString idText() const;                      // "id" as text whatever its type

    void set(const QString &key, const QJsonValue &value);
    void remove(const QString &key);

    // The derived data cached on this record object (the list views own it).
    RecordMemo *memo() const { return d->memo.get(); }
    void setMemo(std::unique_ptr<RecordMemo> memo) const { d->memo = std::move(memo); }

    // A new value on every edit of this record object.
    quint32 revision() const { return d->revision; }
    // The bytes the record was read from while it is unchanged, else none.
    const RecordSource *source() const { return d->source.data(); }
    RecordSourcePtr sourcePtr() const { return d->source; }
    QByteArrayView sourceBytes() const;
    quint32 sourceBegin() const { return d->begin; }
    quint32 sourceLength() const { return d->length; }
    // The object is built (json() was asked for, or it never had bytes).
    bool isBuilt() const { return d->built; }
    // The unchanged bytes hold a member of this name (checked without reading them).
    bool bytesMayHave(QStringView key) const;
    // The time under "received_at" or "updated_at" as read with the bytes
    // (0 when it does not parse); none when not read for that name.
    std::optional<qint64> readTime(QStringView key) const;

    // The same bytes found at `begin` in another source (the record's
    // content, identity and revision stay).
    void moveBytes(RecordSourcePtr source, quint32 begin);

    Record copy() const;
    const void *identity() const { return d.data(); }
    bool isSame(const Record &other) const { return d == other.d; }

private:
    // Shared, never detached: every handle is the same record. Kept small,
    // as there is one per message.
    struct Data : QSharedData
    {
        // Records read in bulk live in a slab (see RecordSlab).
        void operator delete(Data *data, std::destroying_delete_t);
        mutable QJsonObject object;
        std::unique_ptr<RecordMemo> memo;
        RecordSourcePtr source;
        quint64 keys = 0;      // the known names its bytes hold (see records.cpp)
        qint64 idValue = 0;
        qint64 timeValue = 0;  // the time under timeBit's name, read with the bytes
        quint32 revision = 0;
        quint32 begin = 0;
        quint32 length = 0;
        mutable bool built = true;
        bool idInteger = false;
        bool inSlab = false;
        qint8 timeBit = -1;
    };
    explicit Record(Data *data);
    void edited();
    QExplicitlySharedDataPointer<Data> d;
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
