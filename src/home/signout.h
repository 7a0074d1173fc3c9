#pragma once

#include <QDialog>

class MailStore;
class QWidget;

// Asks what to do with drafts that exist only on this device before signing out.
class UnsyncedDraftsDialog : public QDialog
{
    Q_OBJECT
public:
    enum Answer { Cancel, SyncFirst, Discard };

    UnsyncedDraftsDialog(int count, QWidget *parent = nullptr);
    Answer answer() const { return m_answer; }

private:
    Answer m_answer = Cancel;
};

// Signs out, first asking about unsynced drafts when there are any. While the
// question is open nothing happens; once answered, the sign-out runs even if
// `screen` closes meanwhile, but a gone screen cancels an unanswered question.
void signOut(QWidget *screen, MailStore *store);
