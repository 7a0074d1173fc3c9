#pragma once

#include <QString>

// The "before" cursors of list pages. Clients treat them as opaque text, and a
// real service's may look like "2026-12-13T16:17:02+00:00|585" (the last
// record's time and its position), so the stand-in hands out the same shape.
namespace paging {

QString cursor(const QString &isoUtcTime, qint64 position);
// The position inside a cursor made by cursor(); -1 when the text is not one.
qint64 position(const QString &cursor);

} // namespace paging
