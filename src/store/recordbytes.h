#pragma once

#include "records.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// Record lists read from JSON text in one pass: each element becomes a
// record over the text (see Record), built into an object only when asked.
namespace RecordBytes {

// What a member of the top-level object held.
enum class Shape { Absent, Null, Array, Other };

struct List
{
    QString name;
    // Called for each record as it is read (the list views index messages here).
    std::function<void(const Record &, QByteArrayView text, const std::vector<JsonScan::Member> &)> index;
    Shape shape = Shape::Absent;
    bool onlyObjects = true; // every element was an object
    RecordList records;
};

// Reads the top-level object of `bytes` from `base` on; false when the text
// is no valid JSON object. The records keep the bytes alive.
bool read(QByteArray bytes, qsizetype base, std::vector<List> &lists);
// The same over bytes still being written in place (see JsonScan::Arrival):
// `bytes` must not be touched otherwise until this returns.
bool readArriving(QByteArray bytes, qsizetype base, std::vector<List> &lists, const JsonScan::Arrival &arrival);
// The same, also giving the value of the top-level member `name` (later
// members win; undefined when absent).
bool read(QByteArray bytes, qsizetype base, std::vector<List> &lists, QStringView name, QJsonValue &value);

// Records of `list` whose source they use less than half of get their bytes
// copied together into a source of their own, so that the rest of a page
// whose other records were dropped is not kept alive for them.
void compact(RecordList &list);

// Each record of `fetched` whose bytes equal those of the record of
// `current` with the same id is replaced by that record: what was built and
// derived from it (its object, view facts, search texts) stays, and so does
// its identity, which tells the list that nothing changed there.
void keepUnchanged(const RecordList &current, RecordList &fetched);

} // namespace RecordBytes
