#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

class MailStore;
class Outbox;
class QShortcut;
class QWidget;
struct ReturnedMail;

// The window's side of a message sent with an undo delay, once its compose
// screen has closed: "Sending…" with "Undo" at the bottom of the window
// until the delay ends (Ctrl+Z as well), and the compose screen back as it
// was on Undo, or with the failure's text when sending failed. It lives as
// long as its message is on the way.
class SendingNotice : public QObject
{
    Q_OBJECT
public:
    // The compose screen gave the outbox entry `entry`; `title` is the screen's.
    static SendingNotice *start(QWidget *window, MailStore *store, quint64 entry, const QString &title);
    // A message of the window can still be taken back.
    static bool offersUndo(QWidget *window);
    // Takes back the window's newest message whose delay runs; false when there is none.
    static bool undoLatest(QWidget *window);
    // Takes back the message whose text lives in this draft; false when it cannot be.
    static bool undoDraft(QWidget *window, const QString &draftId);
    // Has the outbox read back what an earlier run held and did not send,
    // each with its notice over `screen`'s window.
    static void attend(QWidget *screen, MailStore *store);

    QCoro::Task<void> undo();
    quint64 entry() const { return m_entry; }
    // Undo is still offered.
    bool isOffered() const;

private:
    SendingNotice(QWidget *window, MailStore *store, quint64 entry, const QString &title);
    void showBar();
    void returned(quint64 entry, const ReturnedMail &mail);
    void ended(quint64 entry);
    void bringBack(const ReturnedMail &mail);
    void hideBar();
    static void refreshUndoKey(QWidget *window);

    QPointer<QWidget> m_window;
    QPointer<MailStore> m_store;
    QPointer<Outbox> m_outbox;
    quint64 m_entry = 0;
    QString m_title;
    QDateTime m_offerEnds;
    QPointer<QWidget> m_bar;
    bool m_undoing = false;
};
