#include "records.h"

#include "isotime.h"

#include <algorithm>
#include <vector>

Record::Record()
    : d(std::make_shared<Data>())
{
}

Record::Record(QJsonObject object)
    : d(std::make_shared<Data>(Data{std::move(object), nullptr}))
{
}

bool Record::has(QStringView key) const
{
    const QJsonValue v = d->object.value(key);
    return !v.isUndefined() && !v.isNull();
}

QString Record::text(QStringView key) const
{
    return d->object.value(key).toString();
}

bool Record::isTrue(QStringView key) const
{
    const QJsonValue v = d->object.value(key);
    return v.isBool() && v.toBool();
}

bool Record::isFalse(QStringView key) const
{
    const QJsonValue v = d->object.value(key);
    return v.isBool() && !v.toBool();
}

std::optional<qint64> Record::integer(QStringView key) const
{
    return jsonInteger(d->object.value(key));
}

QString Record::idText() const
{
    const QJsonValue v = d->object.value(u"id");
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
    if (value.isNull() || value.isUndefined())
        return out;
    if (!value.isArray())
        throw RowsError{};
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw RowsError{};
        out.append(Record(element.toObject()));
    }
    return out;
}

std::optional<qint64> messageListId(const Record &message)
{
    const std::optional<qint64> id = message.id();
    if (id && *id > 0)
        return id;
    return std::nullopt;
}

std::optional<QString> draftListId(const Record &draft)
{
    const QJsonValue id = draft.value(u"id");
    if (id.isString() && !id.toString().isEmpty())
        return id.toString();
    return std::nullopt;
}

QJsonArray toJsonArray(const RecordList &list)
{
    QJsonArray out;
    for (const Record &r : list)
        out.append(r.json());
    return out;
}

namespace {

qint64 timeKey(const Record &r, QStringView key)
{
    // Through the member reference: a QJsonValue would copy the text twice.
    const auto it = r.json().constFind(key);
    if (it == r.json().constEnd() || !it->isString())
        return 0;
    return parseTimeMs(it->toString()).value_or(0);
}

// Later id first; non-integers compare as text.
int compareIds(const Record &a, const Record &b)
{
    const auto ia = a.id();
    const auto ib = b.id();
    if (ia && ib)
        return *ia == *ib ? 0 : (*ia > *ib ? -1 : 1);
    const int c = QString::compare(a.idText(), b.idText());
    return c == 0 ? 0 : (c > 0 ? -1 : 1);
}

} // namespace

int compareNewest(const Record &a, const Record &b, QStringView key)
{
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
        if (a.id && b.id)
            return *a.id > *b.id;
        return compareIds(a.record, b.record) < 0;
    };
    // Service lists arrive in order already.
    if (std::is_sorted(keyed.begin(), keyed.end(), before))
        return;
    std::stable_sort(keyed.begin(), keyed.end(), before);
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
