/*
 * Implements records that stay views of JSON text until their whole object is asked for.
 * Record::overBytes notes which known names occur, the integer id and one time, so that common
 * questions need no further reading; value() scans the text again for the rest, and json() builds
 * the object and keeps it. An edit first builds the object, then drops the bytes and what was
 * derived from them. The free functions below make lists from JSON values, check ids, and order
 * records newest first by the noted times and ids.
 */
#include "records.h"

#include "isotime.h"
#include "recordslab.h"

#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Names the records of the three lists use. Each has a bit in a record's
// key set, so asking a record read from bytes for a member it lacks costs
// no reading; every other name shares the last bit.
constexpr QLatin1StringView kKnownKeys[] = {
    QLatin1StringView("id"), QLatin1StringView("mailbox_id"), QLatin1StringView("address"),
    QLatin1StringView("folder"), QLatin1StringView("sender"), QLatin1StringView("recipients"),
    QLatin1StringView("cc"), QLatin1StringView("subject"), QLatin1StringView("preview"),
    QLatin1StringView("body"), QLatin1StringView("html"), QLatin1StringView("has_html"),
    QLatin1StringView("has_attachments"), QLatin1StringView("is_read"), QLatin1StringView("flagged"),
    QLatin1StringView("received_at"), QLatin1StringView("snoozed_until"), QLatin1StringView("woke_at"),
    QLatin1StringView("thread"), QLatin1StringView("folder_name"), QLatin1StringView("live"),
    QLatin1StringView("folder_id"), QLatin1StringView("ref"), QLatin1StringView("archived"),
    QLatin1StringView("summarizing"), QLatin1StringView("summary"), QLatin1StringView("summary_error"),
    QLatin1StringView("translated_summary"), QLatin1StringView("translating"), QLatin1StringView("translation"),
    QLatin1StringView("translation_error"), QLatin1StringView("translation_html"),
    QLatin1StringView("translation_language"), QLatin1StringView("translation_subject"),
    QLatin1StringView("translation_text"), QLatin1StringView("show_translation"), QLatin1StringView("label"),
    QLatin1StringView("provider"), QLatin1StringView("can_modify"), QLatin1StringView("last_error"),
    QLatin1StringView("junk_unread"), QLatin1StringView("group"), QLatin1StringView("signature"),
    QLatin1StringView("version"), QLatin1StringView("recipient"), QLatin1StringView("bcc"),
    QLatin1StringView("reply_to_id"), QLatin1StringView("updated_at"), QLatin1StringView("local"),
    QLatin1StringView("send_at"),
};
constexpr int kOtherKeyBit = RecordKeys::kOther;
constexpr int kReceivedBit = RecordKeys::kReceivedAt;
// The position of "updated_at" in kKnownKeys; keyBit asserts it in debug builds.
constexpr int kUpdatedBit = 47;
// Keeps the positions of the known names clear of the bit that the other names share.
static_assert(std::size(kKnownKeys) < kOtherKeyBit);

// The index of a known name, by length first: memcmp of a constant size
// compiles to a few word compares. Written out from kKnownKeys, which
// keyBitsMatch() checks at start.
int knownKey(const char *key, qsizetype size)
{
    // The key need not end in a zero byte, as the length picks the case and memcmp reads just that
    // many bytes. The number returned is the position in kKnownKeys, so "cc" gives 6; a name added
    // to the table needs its line here under its length, and inserting it in the middle would
    // shift the numbers after it.
    switch (size) {
    case 2:
        if (std::memcmp(key, "id", 2) == 0)
            return 0;
        if (std::memcmp(key, "cc", 2) == 0)
            return 6;
        break;
    case 3:
        if (std::memcmp(key, "ref", 3) == 0)
            return 22;
        if (std::memcmp(key, "bcc", 3) == 0)
            return 45;
        break;
    case 4:
        if (std::memcmp(key, "body", 4) == 0)
            return 9;
        if (std::memcmp(key, "html", 4) == 0)
            return 10;
        if (std::memcmp(key, "live", 4) == 0)
            return 20;
        break;
    case 5:
        if (std::memcmp(key, "label", 5) == 0)
            return 36;
        if (std::memcmp(key, "group", 5) == 0)
            return 41;
        if (std::memcmp(key, "local", 5) == 0)
            return 48;
        break;
    case 6:
        if (std::memcmp(key, "folder", 6) == 0)
            return 3;
        if (std::memcmp(key, "sender", 6) == 0)
            return 4;
        if (std::memcmp(key, "thread", 6) == 0)
            return 18;
        break;
    case 7:
        if (std::memcmp(key, "address", 7) == 0)
            return 2;
        if (std::memcmp(key, "subject", 7) == 0)
            return 7;
        if (std::memcmp(key, "preview", 7) == 0)
            return 8;
        if (std::memcmp(key, "is_read", 7) == 0)
            return 13;
        if (std::memcmp(key, "flagged", 7) == 0)
            return 14;
        if (std::memcmp(key, "woke_at", 7) == 0)
            return 17;
        if (std::memcmp(key, "summary", 7) == 0)
            return 25;
        if (std::memcmp(key, "version", 7) == 0)
            return 43;
        if (std::memcmp(key, "send_at", 7) == 0)
            return 49;
        break;
    case 8:
        if (std::memcmp(key, "has_html", 8) == 0)
            return 11;
        if (std::memcmp(key, "archived", 8) == 0)
            return 23;
        if (std::memcmp(key, "provider", 8) == 0)
            return 37;
        break;
    case 9:
        if (std::memcmp(key, "folder_id", 9) == 0)
            return 21;
        if (std::memcmp(key, "signature", 9) == 0)
            return 42;
        if (std::memcmp(key, "recipient", 9) == 0)
            return 44;
        break;
    case 10:
        if (std::memcmp(key, "mailbox_id", 10) == 0)
            return 1;
        if (std::memcmp(key, "recipients", 10) == 0)
            return 5;
        if (std::memcmp(key, "can_modify", 10) == 0)
            return 38;
        if (std::memcmp(key, "last_error", 10) == 0)
            return 39;
        if (std::memcmp(key, "updated_at", 10) == 0)
            return 47;
        break;
    case 11:
        if (std::memcmp(key, "received_at", 11) == 0)
            return 15;
        if (std::memcmp(key, "folder_name", 11) == 0)
            return 19;
        if (std::memcmp(key, "summarizing", 11) == 0)
            return 24;
        if (std::memcmp(key, "translating", 11) == 0)
            return 28;
        if (std::memcmp(key, "translation", 11) == 0)
            return 29;
        if (std::memcmp(key, "junk_unread", 11) == 0)
            return 40;
        if (std::memcmp(key, "reply_to_id", 11) == 0)
            return 46;
        break;
    case 13:
        if (std::memcmp(key, "snoozed_until", 13) == 0)
            return 16;
        if (std::memcmp(key, "summary_error", 13) == 0)
            return 26;
        break;
    case 15:
        if (std::memcmp(key, "has_attachments", 15) == 0)
            return 12;
        break;
    case 16:
        if (std::memcmp(key, "translation_html", 16) == 0)
            return 31;
        if (std::memcmp(key, "translation_text", 16) == 0)
            return 34;
        if (std::memcmp(key, "show_translation", 16) == 0)
            return 35;
        break;
    case 17:
        if (std::memcmp(key, "translation_error", 17) == 0)
            return 30;
        break;
    case 18:
        if (std::memcmp(key, "translated_summary", 18) == 0)
            return 27;
        break;
    case 19:
        if (std::memcmp(key, "translation_subject", 19) == 0)
            return 33;
        break;
    case 20:
        if (std::memcmp(key, "translation_language", 20) == 0)
            return 32;
        break;
    default:
        break;
    }
    return kOtherKeyBit;
}

bool keyBitsMatch()
{
    // Finds a table entry that is missing in knownKey or has another number there.
    for (int i = 0; i < int(std::size(kKnownKeys)); ++i)
        if (knownKey(kKnownKeys[i].data(), kKnownKeys[i].size()) != i)
            return false;
    return true;
}

int keyBit(QLatin1StringView key)
{
    // These tie the constants of RecordKeys, which are defined apart from the table, to the names
    // they stand for.
    Q_ASSERT(kKnownKeys[kReceivedBit] == QLatin1StringView("received_at"));
    Q_ASSERT(kKnownKeys[kUpdatedBit] == QLatin1StringView("updated_at"));
    Q_ASSERT(kKnownKeys[RecordKeys::kSnoozedUntil] == QLatin1StringView("snoozed_until"));
    Q_ASSERT(kKnownKeys[RecordKeys::kHasAttachments] == QLatin1StringView("has_attachments"));
#ifndef QT_NO_DEBUG
    // Static, so the whole table is checked at the first call and not at each one.
    static const bool tableMatches = keyBitsMatch();
    Q_ASSERT(tableMatches);
#endif
    return knownKey(key.data(), key.size());
}

int keyBit(QStringView key)
{
    // Room enough for the known names, the longest of which, "translation_language", has 20
    // characters. A longer key, or one with a character outside ASCII, cannot be in the table and
    // gets the shared bit without a copy.
    char latin[32];
    if (key.size() >= qsizetype(sizeof latin))
        return kOtherKeyBit;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key[i].unicode() >= 0x80)
            return kOtherKeyBit;
        latin[i] = char(key[i].unicode());
    }
    return keyBit(QLatin1StringView(latin, key.size()));
}

int keyBit(const JsonScan::Member &member)
{
    return RecordKeys::of(member.rawKey, member.keyEscaped);
}

// One counter for the edits of all records, atomic so that edits on different threads get
// different numbers.
std::atomic<quint32> g_revisions{0};

// A plain integer of up to 15 digits is exact as a double too, so it is
// the value jsonInteger would give; none for anything else.
std::optional<std::optional<qint64>> shortInteger(QByteArrayView text, qsizetype begin, qsizetype end)
{
    // The outer optional says whether this short way applied; when it is empty the caller has to
    // read the value in full. For "-42" the sign is stepped over, value goes from 4 to 42, and -42
    // is returned. "4.0" stops at the point and gives nothing, which leaves the decision to
    // jsonInteger.
    qsizetype p = begin;
    const bool negative = p < end && text[p] == '-';
    p += negative;
    // Fifteen digits also keep the sum below far from the limit of qint64.
    if (end - p < 1 || end - p > 15)
        return std::nullopt;
    qint64 value = 0;
    for (; p < end; ++p) {
        const char c = text[p];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return std::optional<qint64>(negative ? -value : value);
}

// Members of a record read from bytes; one scratch list per thread.
std::vector<JsonScan::Member> &scratchMembers()
{
    // Reused so that reading a member does not allocate a new list each time. The content lasts
    // until the next use on the same thread, so no reference into it may be kept.
    thread_local std::vector<JsonScan::Member> members;
    return members;
}

} // namespace

int RecordKeys::of(QByteArrayView rawKey, bool escaped)
{
    if (escaped) {
        JsonScan::Member member;
        member.rawKey = rawKey;
        member.keyEscaped = true;
        return keyBit(JsonScan::keyText(member));
    }
    return keyBit(QLatin1StringView(rawKey.data(), rawKey.size()));
}

Record::Record()
    : d(new Data)
{
}

Record::Record(Data *data)
    : d(data)
{
}

void Record::Data::operator delete(Data *data, std::destroying_delete_t)
{
    // A destroying delete runs in place of the destructor call, so it makes that call itself. The
    // flag is read first because the object is gone afterwards, and it decides which allocator
    // gets the memory back.
    const bool inSlab = data->inSlab;
    data->~Data();
    if (inSlab)
        RecordSlab::release(data);
    else
        ::operator delete(data);
}

void RecordMemo::operator delete(RecordMemo *memo, std::destroying_delete_t)
{
    const bool fromSlab = memo->inSlab;
    // The memo may be a base part of a larger object, and the memory has to be given back from the
    // start of the whole. The cast finds that address through the object's dynamic type, so it
    // must come before the destructor.
    void *whole = dynamic_cast<void *>(memo);
    memo->~RecordMemo();
    if (fromSlab)
        RecordSlab::release(whole);
    else
        ::operator delete(whole);
}

Record::Record(QJsonObject object)
    : d(new Data)
{
    d->object = std::move(object);
}

Record Record::overBytes(RecordSourcePtr source, qsizetype begin, qsizetype end,
                         std::vector<JsonScan::Member> &members)
{
    // Taken before the source is moved into the record; the view stays good because the record
    // then holds the source.
    const QByteArrayView text = source->text();
    // Offsets are kept small; a source too large for them is read at once.
    if (quint64(end) > std::numeric_limits<quint32>::max()) {
        // The tags are set on this path too, since the caller may read them from the members after
        // the call.
        for (JsonScan::Member &member : members)
            member.tag = keyBit(member);
        return Record(QJsonDocument::fromJson(text.sliced(begin, end - begin).toByteArray()).object());
    }
    Data *made = nullptr;
    // Without slab memory the record comes from the ordinary heap; inSlab tells operator delete
    // which of the two it was.
    if (void *memory = RecordSlab::allocate(sizeof(Data))) {
        made = new (memory) Data;
        made->inSlab = true;
    } else {
        made = new Data;
    }
    Record r(made);
    Data &data = *r.d;
    data.source = std::move(source);
    data.begin = quint32(begin);
    data.length = quint32(end - begin);
    data.built = false;
    for (JsonScan::Member &member : members) {
        const int bit = keyBit(member);
        member.tag = bit;
        // A record with "id" (bit 0) and "received_at" (bit 15) gets the key set 1 + 32768 =
        // 32769.
        data.keys |= quint64(1) << bit;
        // There is room for one time. If a record has both members, the later one in the text is
        // kept and readTime gives nothing for the other. A time that cannot be read counts as 0.
        if (bit == kReceivedBit || bit == kUpdatedBit) {
            data.timeBit = qint8(bit);
            data.timeValue = JsonScan::timeAt(text, member.valueBegin, member.valueEnd).value_or(0);
        } else if (bit == 0) {
            // The last "id" wins, as when the object is built.
            // Not value_or: its argument, a whole number read, would be made every time.
            const std::optional<std::optional<qint64>> shortId = shortInteger(text, member.valueBegin, member.valueEnd);
            const std::optional<qint64> integer =
                    shortId ? *shortId : jsonInteger(JsonScan::valueAt(text, member.valueBegin, member.valueEnd));
            // Both fields are written even when the value is no integer, so that a later text id
            // also cancels an integer id read before it.
            data.idInteger = integer.has_value();
            data.idValue = integer.value_or(0);
        }
    }
    return r;
}

const QJsonObject &Record::json() const
{
    // Built at the first call and kept. The source stays as well, so sourceBytes() still works and
    // the record can still be compared with a fetched one.
    if (!d->built) {
        const QByteArrayView bytes = sourceBytes();
        // Borrows the bytes for the length of the parse instead of copying them.
        d->object = QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size())).object();
        d->built = true;
    }
    return d->object;
}

QByteArrayView Record::sourceBytes() const
{
    // Empty for a record made from an object and for one that was edited.
    if (!d->source)
        return {};
    return d->source->text().sliced(d->begin, d->length);
}

bool Record::bytesMayHave(QStringView key) const
{
    // False means that the noted keys lack the name. For a name outside the table, true says no
    // more than that some such name was present. After an edit the set is empty, so the answer is
    // false for each name.
    return d->keys & (quint64(1) << keyBit(key));
}

std::optional<qint64> Record::readTime(QStringView key) const
{
    // Once the object is built the noted time is no longer used, and the caller reads the member
    // itself. timeBit holds one of the two time positions, so a name outside the table cannot
    // match it.
    if (d->built || d->timeBit < 0 || keyBit(key) != d->timeBit)
        return std::nullopt;
    return d->timeValue;
}

QJsonValue Record::value(QStringView key) const
{
    if (d->built)
        return d->object.value(key);
    const int bit = keyBit(key);
    // The cheap answers come first: the noted id, then the key set, and a scan of the record's
    // text if neither settles it.
    if (bit == 0 && d->idInteger)
        return QJsonValue(d->idValue);
    if (!(d->keys & (quint64(1) << bit)))
        return QJsonValue(QJsonValue::Undefined);
    const QByteArrayView text = d->source->text();
    std::vector<JsonScan::Member> &members = scratchMembers();
    JsonScan::membersOf(text, d->begin, members);
    const JsonScan::Member *found = nullptr;
    // Runs to the end without a break, so the last of several equal names wins, as it does in a
    // built object.
    for (const JsonScan::Member &member : members)
        if (JsonScan::keyIs(member, key))
            found = &member;
    // Possible when the shared bit was set by a different name outside the table.
    if (!found)
        return QJsonValue(QJsonValue::Undefined);
    return JsonScan::valueAt(text, found->valueBegin, found->valueEnd);
}

std::optional<qint64> Record::id() const
{
    // A text id gives none here; idText() or value() reads it.
    if (!d->built)
        return d->idInteger ? std::optional<qint64>(d->idValue) : std::nullopt;
    return jsonInteger(d->object.value(u"id"));
}

void Record::edited()
{
    // The object is now the one truth: bytes, key set and memo describe the state before the edit.
    // Callers must have built the object already, as the text it would be built from is let go
    // here.
    d->source.reset();
    d->keys = 0;
    d->begin = d->length = 0;
    // A new number lets a holder of the old one see that the content changed.
    d->revision = ++g_revisions;
    d->memo.reset();
}

void Record::set(const QString &key, const QJsonValue &value)
{
    // Builds the object while the bytes are still there; otherwise the other members would be lost
    // with them in edited().
    json();
    d->object[key] = value;
    edited();
}

void Record::remove(const QString &key)
{
    // As in set(), the object has to exist before the bytes go.
    json();
    d->object.remove(key);
    edited();
}

void Record::moveBytes(RecordSourcePtr source, quint32 begin)
{
    // The bytes at the new place must equal the old ones: the length, key set, id and time are
    // kept and not read again.
    d->source = std::move(source);
    d->begin = begin;
}

Record Record::copy() const
{
    // Gets data of its own, so an edit of the copy does not reach this record. The memo and the
    // revision are not taken over, and neither is inSlab, which describes the memory of the one
    // object and would send the copy to the wrong allocator.
    Record out;
    Data &data = *out.d;
    data.object = d->object;
    data.built = d->built;
    data.source = d->source;
    data.keys = d->keys;
    data.begin = d->begin;
    data.length = d->length;
    data.idValue = d->idValue;
    data.idInteger = d->idInteger;
    data.timeValue = d->timeValue;
    data.timeBit = d->timeBit;
    return out;
}

bool Record::has(QStringView key) const
{
    const QJsonValue v = value(key);
    // A member that is null counts as absent.
    return !v.isUndefined() && !v.isNull();
}

QString Record::text(QStringView key) const
{
    // Empty for an absent member and also for one that is not a string; numbers are not converted.
    return value(key).toString();
}

bool Record::isTrue(QStringView key) const
{
    // An absent member or one of another type is neither true nor false, so isFalse() is not the
    // opposite of this.
    const QJsonValue v = value(key);
    return v.isBool() && v.toBool();
}

bool Record::isFalse(QStringView key) const
{
    const QJsonValue v = value(key);
    return v.isBool() && !v.toBool();
}

std::optional<qint64> Record::integer(QStringView key) const
{
    // The id may be noted already, which saves reading the text.
    if (key == u"id")
        return id();
    return jsonInteger(value(key));
}

QString Record::idText() const
{
    if (!d->built && d->idInteger)
        return QString::number(d->idValue);
    // Whole numbers are tried before doubles because QString::number writes a double with six
    // digits: 1234567 would come out as "1.23457e+06". A fraction such as 2.5 gives "2.5", and a
    // missing id, null, an array or an object gives "null".
    const QJsonValue v = value(u"id");
    if (v.isString())
        return v.toString();
    if (const auto n = jsonInteger(v))
        return QString::number(*n);
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QStringLiteral("null");
}

RecordList rows(const QJsonValue &value)
{
    RecordList out;
    // No list is an empty list, but any other value that is not an array throws.
    if (value.isNull() || value.isUndefined())
        return out;
    if (!value.isArray())
        throw RowsError{};
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One element of another type refuses the whole list; no shortened list is returned.
        if (!element.isObject())
            throw RowsError{};
        out.append(Record(element.toObject()));
    }
    return out;
}

std::optional<qint64> messageListId(const Record &message)
{
    const std::optional<qint64> id = message.id();
    // Zero and negative ids do not count as ids of listed messages.
    if (id && *id > 0)
        return id;
    return std::nullopt;
}

std::optional<QString> draftListId(const Record &draft)
{
    const QJsonValue id = draft.value(u"id");
    // A draft's id has to be a non-empty string; a number gives none.
    if (id.isString() && !id.toString().isEmpty())
        return id.toString();
    return std::nullopt;
}

QJsonArray toJsonArray(const RecordList &list)
{
    QJsonArray out;
    // Builds the object of each record that was still bytes.
    for (const Record &r : list)
        out.append(r.json());
    return out;
}

namespace {

qint64 timeKey(const Record &r, QStringView key)
{
    // Uses the time noted while reading if it is for this key; otherwise the member is found and
    // parsed. A missing, non-text or unreadable time gives 0, so such records sort together, after
    // those with a positive time.
    if (const std::optional<qint64> read = r.readTime(key))
        return *read;
    if (r.isBuilt()) {
        // Through the member reference: a QJsonValue would copy the text twice.
        const auto it = r.json().constFind(key);
        if (it == r.json().constEnd() || !it->isString())
            return 0;
        return parseTimeMs(it->toString()).value_or(0);
    }
    const QJsonValue value = r.value(key);
    return value.isString() ? parseTimeMs(value.toString()).value_or(0) : 0;
}

// Later id first; non-integers compare as text.
int compareIds(const Record &a, const Record &b)
{
    const auto ia = a.id();
    const auto ib = b.id();
    // As integers 10 comes before 9; as text it would come after it. If just one of the two ids is
    // an integer, both are compared as text.
    if (ia && ib)
        return *ia == *ib ? 0 : (*ia > *ib ? -1 : 1);
    const int c = QString::compare(a.idText(), b.idText());
    return c == 0 ? 0 : (c > 0 ? -1 : 1);
}

} // namespace

int compareNewest(const Record &a, const Record &b, QStringView key)
{
    // A negative result puts a first. With times 200 and 100 it is -1; equal times leave the order
    // to the ids.
    const qint64 ta = timeKey(a, key);
    const qint64 tb = timeKey(b, key);
    if (ta != tb)
        return ta > tb ? -1 : 1;
    return compareIds(a, b);
}

void sortNewest(RecordList &list, QStringView key)
{
    // Times and integer ids are read once: looking them up in the objects on
    // every comparison cost more than the sort itself.
    struct Keyed {
        qint64 time;
        std::optional<qint64> id;
        Record record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(list.size());
    for (const Record &r : std::as_const(list))
        keyed.push_back({timeKey(r, key), r.id(), r});
    const auto before = [](const Keyed &a, const Keyed &b) {
        if (a.time != b.time)
            return a.time > b.time;
        // The same order as compareIds gives, but from the ids read above; that function is left
        // for pairs in which an id is not an integer.
        if (a.id && b.id)
            return *a.id > *b.id;
        return compareIds(a.record, b.record) < 0;
    };
    // Service lists arrive in order already.
    if (std::is_sorted(keyed.begin(), keyed.end(), before))
        return;
    // Stable, so records with the same time and id keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(), before);
    // keyed holds a reference to each record, so overwriting the list while it is being refilled
    // loses none.
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i] = std::move(keyed[size_t(i)].record);
}

qsizetype indexOfId(const RecordList &list, const QJsonValue &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].value(u"id") == id)
            return i;
    return -1;
}

qsizetype indexOfId(const RecordList &list, qint64 id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id() == id)
            return i;
    return -1;
}

