#include "soakuser.h"

#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "compose/replies.h"
#include "messageactions.h"
#include "outbox.h"
#include "preferences.h"
#include "messagewindows.h"
#include "snoozing.h"
#include "syncfixture.h"

#include <QPushButton>
#include <QTextCursor>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kConnectionLost = u"Connection lost. Check Sent before retrying."_s;
// How many messages the user lets a list hold before archiving the oldest,
// and how many drafts before sending the oldest.
constexpr qsizetype kKeptMessages = 30;
constexpr qsizetype kKeptDrafts = 18;
// Long enough for a save whose upload meets a stall to give up.
constexpr int kSaveWaitMs = 30000;

// Key by key, as typed; keys beyond ASCII as the text they bring.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace

SoakUser::SoakUser(quint64 seed, SoakDevice &first, SoakDevice &second, SoakDevice &friendDevice,
                   QStringList addresses, SoakLedger &ledger)
    : m_seed(seed)
    , m_random(seed)
    , m_first(first)
    , m_second(second)
    , m_friend(friendDevice)
    , m_addresses(std::move(addresses))
    , m_ledger(ledger)
{
}

void SoakUser::signIn(SoakDevice &d)
{
    for (int attempt = 0; attempt < 20 && !d.store->token; ++attempt) {
        finish(d.store->login(d.email, d.password, d.proxy->origin()));
        if (!d.store->token)
            QTest::qWait(200);
    }
    sendsAtOnce(*d.store);
}

bool SoakUser::sendsAtOnce(MailStore &store)
{
    // A new session reads the preferences again; until then Send would wait
    // for the default undo delay.
    for (int attempt = 0; attempt < 10 && store.token && !store.preferencesRead; ++attempt)
        finish(Organizing::loadPreferences(&store));
    return store.preferencesRead && Outbox::delaySeconds(store) == 0;
}

QString SoakUser::words(int n)
{
    static const QStringList pool{u"quick"_s, u"brown"_s, u"fox"_s, u"jumps"_s, u"över"_s, u"lazy"_s, u"dog"_s,
                                  u"Zürich"_s, u"señal"_s, u"mail"_s, u"again"_s, u"draft"_s};
    QString out;
    for (int i = 0; i < n; ++i)
        out += u' ' + pool[pick(int(pool.size()))];
    return out;
}

bool SoakUser::closed(const QPointer<Compose> &c)
{
    return !c || !c->isVisible();
}

// Types a few words at the end of the body and waits for the automatic
// save to say it saved them; the text then counts as saved.
bool SoakUser::typeAndWait(SoakDevice &d, const QPointer<Compose> &c, int chunks)
{
    for (int i = 0; i < chunks && c; ++i) {
        QTextCursor cursor = c->editor()->textCursor();
        cursor.movePosition(QTextCursor::End);
        c->editor()->setTextCursor(cursor);
        typeText(c->editor(), words(2 + pick(4)));
        if (!QTest::qWaitFor([&] {
                return !c || !c->errorText().isEmpty() || (!c->hasUnsavedChanges() && !c->isSaveTimerActive());
            }, kSaveWaitMs) || !c)
            return false;
        // Saved only when the screen says so for what it shows now.
        if (c->errorText().isEmpty() && !c->hasUnsavedChanges() && c->statusText().startsWith(u"Draft saved at"_s))
            d.saved.append(c->plainBody());
    }
    return bool(c);
}

// Escape closes the screen; it saves first and stays open when it cannot.
void SoakUser::closeScreen(SoakDevice &d, QPointer<Compose> c)
{
    for (int attempt = 0; attempt < 3 && !closed(c); ++attempt) {
        const QString body = c->plainBody();
        QTest::keyClick(c, Qt::Key_Escape);
        (void)QTest::qWaitFor([&] { return closed(c) || !c->errorText().isEmpty(); }, kSaveWaitMs);
        if (closed(c))
            d.saved.append(body);
    }
    if (c)
        delete c.data(); // gone with its window: what was typed is saved on the device
}

// "Check Sent before retrying": the user looks in Sent after a refresh.
bool SoakUser::inSent(SoakDevice &d, const QString &subject)
{
    finish(d.store->sync());
    for (const Record &m : std::as_const(d.store->messages))
        if (MailStore::isSent(m) && m.text(u"subject") == subject)
            return true;
    return false;
}

// Send, or schedule; a failure is retried as a careful user would.
SoakUser::Sending SoakUser::sendFrom(SoakDevice &d, MailStore &sender, QPointer<Compose> c, const QString &subject,
                                     bool later)
{
    Sending outcome = Sending::Failed;
    if (!sendsAtOnce(sender)) {
        closeScreen(d, c);
        return outcome;
    }
    for (int attempt = 0; attempt < 3 && c; ++attempt) {
        if (later)
            c->send(QDateTime::currentDateTime().addDays(1));
        else
            QTest::mouseClick(c->findChild<QPushButton *>(u"sendButton"_s), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return !c || !c->isSending(); }, 60000);
        if (!c || closed(c)) {
            m_ledger.journal[subject].append(d.name + (later ? u": scheduled"_s : u": sent"_s));
            (later ? m_ledger.scheduled : m_ledger.sent).insert(subject);
            return Sending::Sent;
        }
        m_ledger.journal[subject].append(d.name + u": "_s + c->errorText() + u" / "_s + d.store->status);
        // Told it went out already, the user does not send it again.
        if (c->errorText().contains(u"already sent"_s)) {
            outcome = Sending::AlreadySent;
            break;
        }
        if (c->errorText() == kConnectionLost && inSent(d, subject)) {
            m_ledger.journal[subject].append(u"found in Sent"_s);
            break;
        }
    }
    if (outcome == Sending::AlreadySent && c && c->currentDraft())
        m_givenUp.insert(c->currentDraft()->idText());
    closeScreen(d, c);
    return outcome;
}

void SoakUser::composeNew(SoakDevice &d)
{
    const QString subject = marker();
    QJsonObject preset{{u"recipient"_s, m_friend.email}, {u"subject"_s, subject}};
    QPointer<Compose> c = Compose::open(d.window.get(), d.store.get(), std::nullopt, preset);
    if (!typeAndWait(d, c, 1 + pick(3)))
        return closeScreen(d, c);
    switch (pick(5)) {
    case 0: case 1:
        return closeScreen(d, c);
    case 2: case 3:
        sendFrom(d, *d.store, c, subject, false);
        return;
    default:
        sendFrom(d, *d.store, c, subject, true);
    }
}

// The other device's draft, or an older one of this device, continued.
// With `finishing`, the oldest one is sent.
void SoakUser::continueDraft(SoakDevice &d, bool finishing)
{
    const RecordList mine = openDrafts(d);
    if (mine.isEmpty())
        return composeNew(d);
    const Record draft = finishing ? mine.last() : mine[pick(int(mine.size()))];
    QPointer<Compose> c = Compose::open(d.window.get(), d.store.get(), draft.copy());
    if (!typeAndWait(d, c, 1 + pick(2)))
        return closeScreen(d, c);
    if (!finishing && pick(3) != 0)
        return closeScreen(d, c);
    const Sending outcome = sendFrom(d, *d.store, c, draft.text(u"subject"), false);
    // Told it went out already, or still failing after the retries, the user
    // moves on to other drafts.
    if (outcome == Sending::AlreadySent || (finishing && outcome == Sending::Failed))
        m_givenUp.insert(draft.idText());
}

RecordList SoakUser::openDrafts(const SoakDevice &d) const
{
    RecordList mine;
    for (const Record &draft : std::as_const(d.store->drafts))
        if (draft.text(u"subject").startsWith(u'M') && !draft.has(u"send_at") && !m_givenUp.contains(draft.idText()))
            mine.append(draft);
    return mine;
}

// A reply written in a message window: its store hands the draft to the
// main window's store, whose cache and uploads keep it.
void SoakUser::replyInWindow(SoakDevice &d)
{
    RecordList inbox;
    for (const Record &m : std::as_const(d.store->messages))
        if (MailStore::isInbox(m) && m.id() && *m.id() > 0)
            inbox.append(m);
    if (inbox.isEmpty())
        return;
    const Record message = inbox[pick(int(inbox.size()))];
    const MessageWindowArguments arguments{MessageWindows::messageForWindow(message), std::nullopt};
    std::unique_ptr<MailStore> windowStore = MessageWindows::windowStore(*d.store);
    QVERIFY(windowStore);
    // As the message window sets its store up (its reader is left out:
    // the drafts' way through the window is the store's and the screen's).
    windowStore->announcesNewMail = false;
    windowStore->handsDraftsToMain = true;
    MessageWindows::showArgument(windowStore.get(), arguments);
    try {
        finish(MessageWindows::loadWindowStore(windowStore.get(), arguments));
    } catch (...) {
        return; // "Could not open this message": the window shows that and closes
    }
    auto window = std::make_unique<QWidget>();
    window->resize(900, 700);
    window->show();
    QJsonObject preset = responsePreset(*windowStore, message, u"reply");
    preset.insert(u"recipient"_s, m_friend.email);
    const QString subject = marker();
    preset.insert(u"subject"_s, subject);
    QPointer<Compose> c = Compose::open(window.get(), windowStore.get(), std::nullopt, preset);
    if (typeAndWait(d, c, 1 + pick(2)) && pick(2) == 0)
        (void)sendFrom(d, *windowStore, c, subject, false);
    else
        closeScreen(d, c);
    window.reset();
    // Requests still running find the store gone rather than freed memory.
    windowStore->dispose();
    windowStore.release()->deleteLater();
}

void SoakUser::readSome(SoakDevice &d)
{
    const RecordList visible = d.store->visible();
    if (!visible.isEmpty())
        finish(d.store->openMessage(*visible[pick(int(visible.size()))].id()));
}

void SoakUser::archiveSome(SoakDevice &d)
{
    const RecordList visible = d.store->visible();
    if (visible.isEmpty())
        return;
    const qint64 id = *visible[pick(int(visible.size()))].id();
    try {
        const std::optional<Record> undo = finish(MailboxApi::messageAction(d.store.get(), id, u"archive"_s));
        if (undo && pick(3) == 0)
            finish(MailboxApi::undoMove(d.store.get(), *undo));
    } catch (...) {
        // The notice says it failed; the message is back in the list.
    }
}

void SoakUser::snoozeSome(SoakDevice &d)
{
    const RecordList visible = d.store->visible();
    if (visible.isEmpty())
        return;
    try {
        finish(Snoozing::snooze(d.store.get(), *visible[pick(int(visible.size()))].id(),
                                QDateTime::currentDateTime().addSecs(30 + pick(120))));
    } catch (...) {
    }
}

// The friend writes to the user through a proxy of its own.
void SoakUser::friendWrites()
{
    MailStore &f = *m_friend.store;
    if (f.mailboxes.isEmpty())
        return;
    const QString to = m_addresses[pick(int(m_addresses.size()))];
    (void)finish(f.send(f.mailboxes.first().idText(), to, u"From the friend "_s + QString::number(++m_markers),
                        u"Hello"_s + words(6), {}, {}, {}, {}, std::nullopt, std::nullopt, std::nullopt));
}

// The user keeps the lists short, as people do: past a few dozen
// messages the oldest goes to the archive, so a long run works on lists
// of a steady size.
void SoakUser::tidy(SoakDevice &d)
{
    if (d.store->messages.size() <= kKeptMessages)
        return;
    const std::optional<qint64> oldest = d.store->messages.last().id();
    try {
        if (oldest)
            (void)finish(MailboxApi::messageAction(d.store.get(), *oldest, u"archive"_s));
    } catch (...) {
    }
}

void SoakUser::step()
{
    SoakDevice &d = pick(3) == 0 ? m_second : m_first;
    signIn(d);
    signIn(m_friend);
    for (SoakDevice *each : {&m_first, &m_second, &m_friend})
        tidy(*each);
    // Drafts do not pile up either: past a dozen and a half the oldest is sent.
    if (d.store->drafts.size() > kKeptDrafts) {
        ++m_ledger.actions[u"finish"_s];
        return continueDraft(d, true);
    }
    static const QStringList names{u"compose"_s, u"continue"_s, u"window"_s, u"read"_s, u"archive"_s,
                                   u"snooze"_s, u"friend"_s, u"refresh"_s};
    const int what = pick(int(names.size()));
    ++m_ledger.actions[names[what]];
    switch (what) {
    case 0: composeNew(d); break;
    case 1: continueDraft(d); break;
    case 2: replyInWindow(m_first); break;
    case 3: readSome(d); break;
    case 4: archiveSome(d); break;
    case 5: snoozeSome(d); break;
    case 6: friendWrites(); break;
    default: finish(d.store->refreshIfReady());
    }
}
