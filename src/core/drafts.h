#pragma once

#include "records.h"

#include <QString>

// A new version-4 UUID (RFC 4122) from the secure random source, lower-case, 8-4-4-4-12.
QString uuid();
// Whether two drafts show the user the same thing.
bool sameDraftContent(const Record &a, const Record &b);
