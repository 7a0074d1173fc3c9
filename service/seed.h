#pragma once

#include "config.h"

#include <utility>

namespace seed {

// Creates the demo and friend accounts with their mail, unless the demo account exists.
// Returns true when it seeded.
bool seedDemo(const ServiceConfig &config);

// Inserts count generated inbox messages in one transaction; returns {first id, last id}.
std::pair<qint64, qint64> bulkInsert(qint64 mailboxId, int count);

} // namespace seed
