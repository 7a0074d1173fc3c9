/*
 * Turns the arrays of a JSON answer into records that point into the answer's bytes, and manages
 * how long those bytes are kept. The read functions share readLists, which wraps the bytes in one
 * RecordSource, lets JsonScan walk the text once and makes a record for each object element.
 * Afterwards compact can move the records of a mostly unused source to a smaller one, and
 * keepUnchanged can put known records back in place of equal fetched ones. Both work on records
 * that still have a source and pass over the others.
 */
#include "recordbytes.h"

#include <QHash>

namespace RecordBytes {

namespace {

bool readLists(QByteArray bytes, qsizetype base, std::vector<List> &lists, QStringView name, QJsonValue *value,
               const JsonScan::Arrival &arrival = {})
{
    // The records keep the bytes for good: no room to spare behind them
    // (bytes still arriving are written where they lie, and sized so).
    if (!arrival && bytes.capacity() > bytes.size() + bytes.size() / 8 + 64)
        bytes.squeeze();
    const RecordSourcePtr source(new RecordSource(std::move(bytes), base));
    // Viewed through the source, since the array itself was moved into it; record offsets count
    // from the start of this text.
    const QByteArrayView text = source->text();
    std::vector<JsonScan::ListVisitor> visitors;
    visitors.reserve(lists.size());
    for (List &list : lists) {
        list.shape = Shape::Absent;
        list.onlyObjects = true;
        list.records.clear();
        JsonScan::ListVisitor visitor;
        visitor.name = list.name;
        visitor.restart = [&list] {
            list.onlyObjects = true;
            list.records.clear();
        };
        visitor.element = [&list, &source, text](qsizetype begin, qsizetype end,
                                                  std::vector<JsonScan::Member> &members) {
            // Such an element is left out and the scan goes on: [{"id":1}, 5] gives one record and
            // onlyObjects false.
            if (text[begin] != '{') {
                list.onlyObjects = false;
                return true;
            }
            // This also sets the tag of each member, so it has to come before index, which gets
            // the same members.
            list.records.append(Record::overBytes(source, begin, end, members));
            if (list.index)
                list.index(list.records.back(), text, members);
            return true;
        };
        visitors.push_back(std::move(visitor));
    }
    std::vector<JsonScan::Member> top;
    // On failure the shapes are still Absent, but records read before the error may remain in the
    // lists.
    if (!JsonScan::scanObject(text, visitors, value ? &top : nullptr, arrival))
        return false;
    if (value) {
        *value = QJsonValue(QJsonValue::Undefined);
        for (const JsonScan::Member &member : top)
            if (JsonScan::keyIs(member, name))
                *value = JsonScan::valueAt(text, member.valueBegin, member.valueEnd);
    }
    for (size_t i = 0; i < lists.size(); ++i) {
        switch (visitors[i].kind) {
        case 0: lists[i].shape = Shape::Absent; break;
        case 1: lists[i].shape = Shape::Null; break;
        case 2: lists[i].shape = Shape::Array; break;
        default: lists[i].shape = Shape::Other; break;
        }
        // A list that did not end up as an array keeps no records.
        if (lists[i].shape != Shape::Array)
            lists[i].records.clear();
        lists[i].records.squeeze();
    }
    return true;
}

} // namespace

void compact(RecordList &list)
{
    QHash<const RecordSource *, qsizetype> used;
    for (const Record &record : std::as_const(list))
        if (record.source())
            used[record.source()] += record.sourceLength();
    qsizetype total = 0;
    for (auto it = used.begin(); it != used.end();) {
        // Sources used by half or more are left alone: of 1000 bytes, 500 in use stay where they
        // are, while 499 are copied.
        if (it.value() * 2 >= it.key()->text().size()) {
            it = used.erase(it);
        } else {
            total += it.value();
            ++it;
        }
    }
    if (used.isEmpty())
        return;
    QByteArray bytes;
    bytes.reserve(total);
    std::vector<qsizetype> at;
    for (const Record &record : std::as_const(list)) {
        if (record.source() && used.contains(record.source())) {
            at.push_back(bytes.size());
            bytes.append(record.sourceBytes());
        }
    }
    const RecordSourcePtr source(new RecordSource(std::move(bytes)));
    size_t k = 0;
    // Takes the offsets in the order they were noted, so this condition must match that of the
    // loop above.
    for (Record &record : list)
        if (record.source() && used.contains(record.source()))
            record.moveBytes(source, quint32(at[k++]));
}

void keepUnchanged(const RecordList &current, RecordList &fetched)
{
    QHash<qint64, Record> byId;
    byId.reserve(current.size());
    // An edited record has no source and is not offered, so the fetched one replaces it.
    for (const Record &record : current)
        if (record.source())
            if (const std::optional<qint64> id = record.id())
                byId.insert(*id, record);
    if (byId.isEmpty())
        return;
    for (Record &record : fetched) {
        if (!record.source())
            continue;
        const std::optional<qint64> id = record.id();
        if (!id)
            continue;
        const auto it = byId.constFind(*id);
        // The comparison is of raw text: a different member order or a single extra space makes
        // the record count as changed.
        if (it != byId.constEnd() && it->source() && it->sourceBytes() == record.sourceBytes())
            record = *it;
    }
}

bool read(QByteArray bytes, qsizetype base, std::vector<List> &lists)
{
    return readLists(std::move(bytes), base, lists, {}, nullptr);
}

bool readArriving(QByteArray bytes, qsizetype base, std::vector<List> &lists, const JsonScan::Arrival &arrival)
{
    return readLists(std::move(bytes), base, lists, {}, nullptr, arrival);
}

bool read(QByteArray bytes, qsizetype base, std::vector<List> &lists, QStringView name, QJsonValue &value)
{
    return readLists(std::move(bytes), base, lists, name, &value);
}

} // namespace RecordBytes
