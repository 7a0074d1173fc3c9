/*
 * Runs the window side of delayed sending. Each notice is a child of its top-level window and
 * follows one outbox entry by number, so the window's direct children double as the list that the
 * static functions search. The bar appears once the outbox reports the entry as kept and while the
 * offer still runs. undo() waits for the outbox, then either reopens the compose screen or tells
 * the user it is too late. The Ctrl+Z shortcut does not follow an offer by itself:
 * refreshUndoKey() has to run after each change.
 */
#include "undosend.h"

#include "compose.h"
#include "notice.h"
#include "outbox.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

QString sendingText()
{
    return QCoreApplication::translate("SendingNotice", "Sending…");
}
QString undoText()
{
    return QCoreApplication::translate("SendingNotice", "Undo");
}
QString alreadySentText()
{
    return QCoreApplication::translate("SendingNotice", "Too late to undo: the message was sent.");
}
QString onItsWayText()
{
    return QCoreApplication::translate("SendingNotice", "Too late to undo: the message is on its way.");
}
// Object name under which refreshUndoKey() finds the window's one shortcut again.
const QString kUndoKeyName = QStringLiteral("undoSendKey");

// Finds only direct children, so callers must pass the top-level window that start() used as
// parent. A null window gives an empty list.
QList<SendingNotice *> noticesOf(QWidget *window)
{
    return window ? window->findChildren<SendingNotice *>(QString(), Qt::FindDirectChildrenOnly)
                  : QList<SendingNotice *>();
}

} // namespace

SendingNotice *SendingNotice::start(QWidget *window, MailStore *store, quint64 entry, const QString &title)
{
    auto *notice = new SendingNotice(window->window(), store, entry, title);
    notice->showBar();
    refreshUndoKey(window->window());
    return notice;
}

// An entry without a due time gets the current time as its end, so isOffered() is false from the
// start.
SendingNotice::SendingNotice(QWidget *window, MailStore *store, quint64 entry, const QString &title)
    : QObject(window)
    , m_window(window)
    , m_store(store)
    , m_outbox(Outbox::of(store))
    , m_entry(entry)
    , m_title(title)
    , m_offerEnds(m_outbox->dueAt(entry).value_or(QDateTime::currentDateTimeUtc()))
{
    connect(m_outbox, &Outbox::returned, this, &SendingNotice::returned);
    connect(m_outbox, &Outbox::ended, this, &SendingNotice::ended);
    // "Sending…" shows once the message is safe on the device.
    connect(m_outbox, &Outbox::kept, this, [this](quint64 entry) {
        if (entry == m_entry)
            showBar();
    });
    // Ctrl+Z goes with the offer.
    const qint64 left = QDateTime::currentDateTimeUtc().msecsTo(m_offerEnds);
    // Fires one millisecond after the end, when the strict comparison in isOffered() has already
    // turned false. With 5000 ms left it waits 5001 ms; a negative rest becomes 0. The clamp also
    // keeps the value within int.
    QTimer::singleShot(int(std::clamp<qint64>(left + 1, 0, 3600 * 1000)), this,
                       [window = m_window] { refreshUndoKey(window); });
}

bool SendingNotice::isOffered() const
{
    return !m_undoing && m_outbox && m_outbox->canUndo(m_entry) && QDateTime::currentDateTimeUtc() < m_offerEnds;
}

void SendingNotice::showBar()
{
    // May be called repeatedly: a bar already up, an ended offer or an entry not yet kept makes it
    // do nothing.
    if (!isOffered() || !m_window || m_bar || !m_outbox->isKept(m_entry))
        return;
    // Another notice took the place: this one comes back when that one has gone.
    if (QWidget *other = currentNotice(m_window); other && other != m_bar) {
        connect(other, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &SendingNotice::showBar); });
        return;
    }
    // The offer can run out between the check above and this line, so the duration is held at 1 ms
    // or more.
    const int left = int(std::max<qint64>(1, QDateTime::currentDateTimeUtc().msecsTo(m_offerEnds)));
    // The bar's callback may outlive this notice, hence the guarded pointer instead of a plain
    // this.
    QPointer<SendingNotice> self(this);
    m_bar = showTimedNotice(m_window, sendingText(), left, undoText(), [self] {
        if (self)
            self->undo();
    });
    // If something else removes the bar during the offer, it comes back. The zero timer waits
    // until the old widget's destruction is over.
    connect(m_bar, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &SendingNotice::showBar); });
}

void SendingNotice::hideBar()
{
    if (!m_bar)
        return;
    // Cut first, or the bar's destruction would call showBar() and bring it back.
    disconnect(m_bar, nullptr, this, nullptr);
    m_bar->hide();
    m_bar->deleteLater();
}

QCoro::Task<void> SendingNotice::undo()
{
    if (m_undoing || !m_outbox)
        co_return;
    // Set before the wait: a second undo() returns at once, isOffered() turns false for the
    // shortcut, and ended() leaves the deletion to this coroutine.
    m_undoing = true;
    hideBar();
    refreshUndoKey(m_window);
    QPointer<SendingNotice> self(this);
    const Outbox::Undone undone = co_await m_outbox->undo(m_entry);
    // The window, and this notice with it, may have been destroyed during the wait; no member may
    // be touched then.
    if (!self)
        co_return;
    switch (undone.outcome) {
    case Outbox::UndoOutcome::Returned:
        bringBack(*undone.mail);
        break;
    case Outbox::UndoOutcome::AlreadySent:
        showNotice(m_window, alreadySentText(), NoticeKind::Failure);
        break;
    case Outbox::UndoOutcome::TooLate:
        showNotice(m_window, onItsWayText(), NoticeKind::Failure);
        break;
    }
    deleteLater();
}

void SendingNotice::returned(quint64 entry, const ReturnedMail &mail)
{
    if (entry != m_entry)
        return;
    hideBar();
    bringBack(mail);
}

// During an undo the notice must survive this signal, because undo() still reads its members after
// the wait and then deletes it.
void SendingNotice::ended(quint64 entry)
{
    // An undo in progress finishes first.
    if (entry != m_entry || m_undoing)
        return;
    refreshUndoKey(m_window);
    deleteLater();
}

void SendingNotice::bringBack(const ReturnedMail &mail)
{
    if (m_window && m_store)
        Compose::reopen(m_window, m_store, mail, m_title);
}

bool SendingNotice::offersUndo(QWidget *window)
{
    const QList<SendingNotice *> notices = noticesOf(window);
    return std::any_of(notices.begin(), notices.end(), [](SendingNotice *n) { return n->isOffered(); });
}

bool SendingNotice::undoLatest(QWidget *window)
{
    SendingNotice *latest = nullptr;
    // A higher entry number counts as newer: with entries 4 and 7 both on offer, 7 is taken back.
    for (SendingNotice *notice : noticesOf(window))
        if (notice->isOffered() && (!latest || notice->m_entry > latest->m_entry))
            latest = notice;
    if (!latest)
        return false;
    latest->undo();
    return true;
}

// Unlike undoLatest(), this does not ask whether the offer still runs. True means an undo was
// started; its outcome shows later, in undo().
bool SendingNotice::undoDraft(QWidget *window, const QString &draftId)
{
    for (SendingNotice *notice : noticesOf(window))
        if (!notice->m_undoing && notice->m_outbox && notice->m_outbox->entryOfDraft(draftId) == notice->m_entry) {
            notice->undo();
            return true;
        }
    return false;
}

void SendingNotice::attend(QWidget *screen, MailStore *store)
{
    Outbox *outbox = Outbox::of(store);
    const QPointer<QWidget> guard(screen);
    const QPointer<MailStore> storeGuard(store);
    const auto startFor = [guard, storeGuard](quint64 entry, const QString &title) {
        if (!guard || !storeGuard)
            return;
        const QList<SendingNotice *> notices = noticesOf(guard->window());
        // An entry can arrive both by signal and from the list below; the check keeps it to one
        // notice.
        if (std::none_of(notices.begin(), notices.end(), [entry](SendingNotice *n) { return n->m_entry == entry; }))
            start(guard, storeGuard, entry, title);
    };
    QObject::connect(outbox, &Outbox::recovered, screen, startFor);
    // Once the screen sits in its window; entries read back before it came get theirs too.
    QTimer::singleShot(0, screen, [outbox = QPointer<Outbox>(outbox), startFor] {
        if (!outbox)
            return;
        for (const auto &[entry, title] : outbox->recoveredEntries())
            startFor(entry, title);
        outbox->recover();
    });
}

void SendingNotice::refreshUndoKey(QWidget *window)
{
    if (!window)
        return;
    const bool offered = offersUndo(window);
    // Created at the first offer, then only switched on and off, so later offers reuse the same
    // shortcut.
    auto *key = window->findChild<QShortcut *>(kUndoKeyName, Qt::FindDirectChildrenOnly);
    if (!key && !offered)
        return;
    if (!key) {
        // One key for the window: two shortcuts on the same keys would both stay silent.
        key = new QShortcut(QKeySequence::Undo, window);
        key->setObjectName(kUndoKeyName);
        key->setContext(Qt::WindowShortcut);
        QObject::connect(key, &QShortcut::activated, window, [window] { undoLatest(window); });
    }
    key->setEnabled(offered);
}
