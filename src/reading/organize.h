#pragma once

#include "records.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class MailStore;

// Summaries and translations of stored messages. Results stay on the
// message's record in memory, so going back to a message shows them at once.

// Not live, not sent, and longer than 700 characters or with HTML.
bool worthSummarizing(const Record &message);

namespace Snoozing {
// Asks for a summary (in the shown translation's language, when one is shown).
// Never throws: a failure is kept under "summary_error".
QCoro::Task<void> summarize(MailStore *store, qint64 id);
} // namespace Snoozing

namespace Organizing {
// Translates a message and shows the translation; a stored one in the same
// language is shown again without asking. Never throws ("translation_error").
QCoro::Task<void> translate(MailStore *store, qint64 id, QString language);
void showOriginal(MailStore *store, qint64 id);
// The message's HTML in its own (light) colours even in the dark theme, or
// shown dark again; kept on the record ("original_colours").
void showOriginalColours(MailStore *store, Record message, bool original);
} // namespace Organizing

// Sets the fold flag shared by all messages and keeps it in the secure store.
QCoro::Task<void> foldSummaries(MailStore *store, bool folded);

// The languages offered after the favourites, by their English names.
const QStringList &builtInLanguages();
// Right-to-left for Arabic, Hebrew, Kurdish, Persian and Urdu.
Qt::LayoutDirection languageDirection(const QString &language);
// A language's name as the user reads it: a built-in one translated, any
// other as the service wrote it.
QString languageName(const QString &language);
// The summary squeezed into one line: bullets become middle dots.
QString foldedSummary(const QString &summary);
