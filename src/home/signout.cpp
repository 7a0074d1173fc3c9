/*
 * Signs the user out in steps that may each stop it: held messages are sent, drafts not yet
 * synchronised are asked about, and then the store logs out. The steps are coroutines that nobody
 * awaits; QCoro tasks start at once and run on by themselves, so the caller returns before the
 * outcome is known. The screen or the store may go away during a wait, which is why both travel as
 * QPointer.
 */
#include "signout.h"

#include "errors.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "notice.h"
#include "outbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

// The pointers are taken by value so that they live in the coroutine across the wait. A failure
// becomes a notice if the screen still exists and is otherwise dropped, because no caller is there
// to catch it.
QCoro::Task<void> logoutReporting(QPointer<QWidget> screen, QPointer<MailStore> store, bool discard)
{
    try {
        co_await store->logout(discard);
    } catch (...) {
        if (screen)
            showNotice(screen, failureText(std::current_exception()), NoticeKind::Failure);
    }
}

QCoro::Task<void> syncThenSignOut(QPointer<QWidget> screen, QPointer<MailStore> store)
{
    try {
        co_await store->sync();
    } catch (...) {
    }
    // Drafts that are still only here keep the user signed in, without a further word.
    if (!store || store->unsyncedDraftCount() > 0)
        co_return;
    co_await logoutReporting(screen, store, false);
}

} // namespace

UnsyncedDraftsDialog::UnsyncedDraftsDialog(int count, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("unsyncedDraftsDialog"));
    setWindowTitle(tr("Unsynced drafts"));
    setModal(true);
    setMinimumWidth(440);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    auto *title = new QLabel(tr("Unsynced drafts"), this);
    title->setFont(homeFont(18, QFont::Bold));
    column->addWidget(title);
    auto *text = new QLabel(
        tr("%n draft(s) are only on this device. Signing out will erase them from this device.", nullptr, count),
        this);
    text->setObjectName(QStringLiteral("unsyncedDraftsText"));
    text->setWordWrap(true);
    text->setProperty("tone", QStringLiteral("sub"));
    column->addWidget(text);
    column->addSpacing(10);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    const auto button = [&](const QString &label, const char *name, const char *kind, Answer answer) {
        auto *push = new QPushButton(label, this);
        push->setObjectName(QString::fromLatin1(name));
        if (kind)
            push->setProperty("kind", QString::fromLatin1(kind));
        connect(push, &QPushButton::clicked, this, [this, answer] {
            // The answer is stored before the dialog closes, because accept() and reject() emit
            // finished, whose handler reads it.
            m_answer = answer;
            answer == Cancel ? reject() : accept();
        });
        buttons->addWidget(push);
        return push;
    };
    button(tr("Cancel"), "cancelSignOut", "text", Cancel);
    button(tr("Sync first"), "syncFirst", nullptr, SyncFirst);
    button(tr("Discard and sign out"), "discardAndSignOut", "danger", Discard)->setDefault(false);
    column->addLayout(buttons);
}

namespace {

void askThenSignOut(QWidget *screen, MailStore *store)
{
    const int unsynced = store->unsyncedDraftCount();
    // With nothing to lose there is no question, and discard stays false.
    if (unsynced == 0) {
        logoutReporting(screen, store, false);
        return;
    }
    auto *dialog = new UnsyncedDraftsDialog(unsynced, screen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> guard(screen);
    QPointer<MailStore> storeGuard(store);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, guard, storeGuard] {
        // The dialog may have been open for long, so both are checked again before the answer is
        // acted on.
        if (!guard || !storeGuard)
            return;
        switch (dialog->answer()) {
        case UnsyncedDraftsDialog::Cancel:
            return;
        case UnsyncedDraftsDialog::SyncFirst:
            syncThenSignOut(guard, storeGuard);
            return;
        case UnsyncedDraftsDialog::Discard:
            logoutReporting(guard, storeGuard, true);
            return;
        }
    });
    // Opens without blocking, so the function returns here and the choice is handled in the
    // finished handler.
    dialog->open();
}

// A message held for its undo delay goes first; one that came back to its
// compose screen instead keeps the user signed in.
QCoro::Task<void> sendHeldThenSignOut(QPointer<QWidget> screen, QPointer<MailStore> store)
{
    // Without an existing outbox there is nothing held, and the question about drafts follows
    // directly.
    if (Outbox *outbox = Outbox::existing(store)) {
        const bool sent = co_await outbox->flush();
        if (!sent || !screen || !store)
            co_return;
    }
    askThenSignOut(screen, store);
}

} // namespace

void signOut(QWidget *screen, MailStore *store)
{
    sendHeldThenSignOut(screen, store);
}
