#pragma once

#include <QString>

// What the compose screen saves, and when its content counts as changed.

// The content of a compose screen as one text: From mailbox (empty when
// none), To, Cc, Bcc and Subject as typed, the plain body and the HTML body,
// joined by U+0000.
struct ComposeContent
{
    QString fromMailbox;
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString plainBody;
    QString htmlBody;

    QString snapshot() const;
};

// Change tracking against the snapshot taken at opening. Typing back exactly
// the opening content cancels a pending save and marks the screen unchanged,
// also when an intermediate state was already saved.
class AutoSave
{
public:
    explicit AutoSave(QString openingSnapshot) : m_opening(std::move(openingSnapshot)) {}

    enum class Timer {
        Keep,    // nothing to do (while sending)
        Cancel,  // back at the opening content: no save pending
        Restart, // (re)start the 800 ms save timer
    };
    static constexpr int kDelayMs = 800;

    // Reaction to an edit, given the snapshot after it.
    Timer changed(const QString &snapshot, bool sending);
    // Reaction to an edit known to leave content unlike the opening one.
    Timer changedAway(bool sending);
    // A save captures the edit count; when it succeeds with no edit since,
    // nothing is unsaved any more.
    int capture() const { return m_edits; }
    void saved(int capturedEdits);

    bool unsaved() const { return m_unsaved; }
    int edits() const { return m_edits; }
    const QString &opening() const { return m_opening; }

private:
    QString m_opening;
    bool m_unsaved = false;
    int m_edits = 0;
};
