#pragma once

#include "records.h"

#include <QColor>

// Account colours follow the order of the mailbox list: distinct addresses
// (in any letter case) take the slots 0, 1, 2, … in list order; an address of
// no connected mailbox takes its slot from its hash.
void registerAccounts(const RecordList &mailboxes);
QColor accountColor(QStringView address);
