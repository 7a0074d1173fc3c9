#include "recordbytes.h"

namespace RecordBytes {

namespace {

bool readLists(QByteArray bytes, qsizetype base, std::vector<List> &lists, QStringView name, QJsonValue *value)
{
    const RecordSourcePtr source(new RecordSource(std::move(bytes), base));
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
                                                  const std::vector<JsonScan::Member> &members) {
            if (text[begin] != '{') {
                list.onlyObjects = false;
                return true;
            }
            list.records.append(Record::overBytes(source, begin, end, members));
            if (list.index)
                list.index(list.records.back(), text, members);
            return true;
        };
        visitors.push_back(std::move(visitor));
    }
    std::vector<JsonScan::Member> top;
    if (!JsonScan::scanObject(text, visitors, value ? &top : nullptr))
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
        if (lists[i].shape != Shape::Array)
            lists[i].records.clear();
    }
    return true;
}

} // namespace

bool read(QByteArray bytes, qsizetype base, std::vector<List> &lists)
{
    return readLists(std::move(bytes), base, lists, {}, nullptr);
}

bool read(QByteArray bytes, qsizetype base, std::vector<List> &lists, QStringView name, QJsonValue &value)
{
    return readLists(std::move(bytes), base, lists, name, &value);
}

} // namespace RecordBytes
