/*
 * Decides when the compose screen's save timer starts or stops, by comparing content with the
 * opening snapshot and counting edits.
 */
#include "autosave.h"

QString ComposeContent::snapshot() const
{
    const QChar nul(u'\0');
    return fromMailbox + nul + to + nul + cc + nul + bcc + nul + subject + nul + plainBody + nul + htmlBody;
}

AutoSave::Timer AutoSave::changed(const QString &snapshot, bool sending)
{
    if (sending)
        return Timer::Keep;
    if (snapshot == m_opening) {
        m_unsaved = false;
        return Timer::Cancel;
    }
    return changedAway(sending);
}

AutoSave::Timer AutoSave::changedAway(bool sending)
{
    if (sending)
        return Timer::Keep;
    m_unsaved = true;
    ++m_edits;
    return Timer::Restart;
}

void AutoSave::saved(int capturedEdits)
{
    // A save captured at edit 3 leaves the content unsaved when edit 4 arrived before it finished.
    if (capturedEdits == m_edits)
        m_unsaved = false;
}
