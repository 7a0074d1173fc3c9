#pragma once

#include "records.h"

// How fetched lists are merged into the store's lists.
namespace SyncMerge {

// Bodies, summaries and translations fetched earlier stay with messages whose
// content the service did not change (a body only while it reports "has_html").
void keepClientResults(const RecordList &current, RecordList &fetched);
// Fetched messages whose id the device did not have; none when it had none.
RecordList newMessages(const RecordList &current, const RecordList &fetched);
// Drafts with changes the service has not confirmed, in list order.
RecordList unsyncedDrafts(const RecordList &drafts);
// Each unsynced draft replaces any record with its id and goes to the front.
void keepUnsyncedInFront(RecordList &drafts, const RecordList &unsynced);
// Appends the messages whose id is new, then orders the list newest first.
void mergeNewMessages(RecordList &messages, const RecordList &fetched);

// Records are matched by "id" as text (draft ids are texts, message ids numbers).
qsizetype indexOfIdText(const RecordList &list, const QString &id);
void removeIdText(RecordList &list, const QString &id);

} // namespace SyncMerge
