#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

class QUrl;

// One category per part of the app, all off until QT_LOGGING_RULES or
// --verbose turns them on. A line names ids, counts, sizes, statuses and
// times: never a password, token, key, address, subject, body or a service's
// "error" text, which can quote an address.
Q_DECLARE_LOGGING_CATEGORY(lcService)
Q_DECLARE_LOGGING_CATEGORY(lcSession)
Q_DECLARE_LOGGING_CATEGORY(lcSync)
Q_DECLARE_LOGGING_CATEGORY(lcCache)
Q_DECLARE_LOGGING_CATEGORY(lcBody)
Q_DECLARE_LOGGING_CATEGORY(lcDrafts)
Q_DECLARE_LOGGING_CATEGORY(lcWindows)
Q_DECLARE_LOGGING_CATEGORY(lcHost)

namespace Logging {

// Every category above on, as --verbose asks; QT_LOGGING_RULES still wins.
void enableVerbose();

// A request's path for a log line: segments other than plain names and ids
// become "…", and the query keeps its keys only (its values carry search
// words, folder names, cursors and signatures).
QString loggablePath(const QUrl &url);

// The kind of a caught failure ("no answer", "timed out", "refused", …),
// never its text: a refusal's text may come from the service.
const char *failureKind(const std::exception_ptr &failure);

} // namespace Logging
