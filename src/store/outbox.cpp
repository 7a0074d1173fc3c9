/*
 * Takes a composed message, keeps it open to Undo until it is due and then has it sent. submit()
 * makes an Entry and run() saves its draft; without attachments the service schedules the draft,
 * with attachments the entry is held here and sendHeld() sends it when the timer fires. keep()
 * also seals a message with files on the device, and recover() reads such files back after a
 * restart. The entry's stage is the shared state: the coroutines check it and change it through
 * enter(), which wakes those waiting. An entry ends through finish(), directly or by way of
 * giveBack() or forget().
 */
#include "outbox.h"

#include "drafts.h"
#include "errors.h"
#include "heldmail.h"
#include "isotime.h"
#include "logging.h"
#include "syncmerge.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <coroutine>

using namespace std::chrono_literals;

namespace {

QString saveFailedText()
{
    return QCoreApplication::translate("Outbox", "Could not save this draft on this device. Try again.");
}
QString notStoppedText()
{
    return QCoreApplication::translate("Outbox",
                                       "Sending may not have been stopped. Check Sent before you send this again.");
}
// The service sends due drafts on a one-second beat.
constexpr std::chrono::milliseconds kSettleMargin = 1500ms;
constexpr int kSettleTries = 3;
// Upper limit for a timer, one hour. The delays offered end at 30 seconds, so it matters when the
// clock was set back meanwhile.
constexpr qint64 kLongestWaitMs = 3600 * 1000;
// A message read back after a restart that could not reach the service tries again after this.
constexpr std::chrono::milliseconds kRetryUnreached = 30s;
QString changedElsewhereText()
{
    return QCoreApplication::translate("Outbox", "This draft changed on another device.");
}
QString notSentText()
{
    return QCoreApplication::translate("Send", "Could not send");
}
QString connectionLostText()
{
    return QCoreApplication::translate("Send", "Connection lost. Check Sent before retrying.");
}

// Returned by reference, so that setSecondForTests() changes the length submit() multiplies the
// delay by.
std::chrono::milliseconds &secondLength()
{
    static std::chrono::milliseconds length = 1000ms;
    return length;
}

// A held draft is listed as scheduled; "held" names the outbox that marked it,
// so one outbox never takes away another's mark.
Record marked(const Record &draft, const QString &holder, const QDateTime &due)
{
    Record copy = draft.copy();
    copy.set(QStringLiteral("held"), holder);
    copy.set(QStringLiteral("send_at"), utcIso(due));
    return copy;
}

// Takes off both fields marked() sets, on a copy, so the record passed in keeps its own.
Record unmarked(const Record &draft)
{
    Record copy = draft.copy();
    copy.remove(QStringLiteral("held"));
    copy.remove(QStringLiteral("send_at"));
    return copy;
}

// The held files some outbox of this program has in hand (a message window's
// store has its own): recover() never takes one of those as left over.
QMutex liveFilesLock;
QSet<QString> &liveFiles()
{
    static QSet<QString> files;
    return files;
}
// The lock is needed because readHeldFolder() calls isLive() on a worker thread while entries
// change the set on the main one. An empty path is an entry without a file.
void setLive(const QString &path, bool live)
{
    if (path.isEmpty())
        return;
    const QMutexLocker lock(&liveFilesLock);
    if (live)
        liveFiles().insert(path);
    else
        liveFiles().remove(path);
}
bool isLive(const QString &path)
{
    const QMutexLocker lock(&liveFilesLock);
    return liveFiles().contains(path);
}

struct FoundHeld
{
    QString path;
    std::optional<HeldMail> mail;
};

// Runs on a worker thread and so works from its arguments and the locked set alone. A file that
// does not open is returned with an empty mail, which recover() takes as the sign to remove it.
QList<FoundHeld> readHeldFolder(const QString &folder, const QByteArray &key)
{
    QList<FoundHeld> found;
    for (const QString &path : HeldMailFiles::list(folder))
        if (!isLive(path))
            found.append({path, HeldMailFiles::read(path, key)});
    return found;
}

QString errorOr(const QJsonObject &answer, const QString &fallback)
{
    const QJsonValue error = answer.value(u"error");
    return error.isString() && !error.toString().isEmpty() ? error.toString() : fallback;
}

} // namespace

// One message on its way out. Without files it goes from Saving through Scheduling to Scheduled,
// with files from Saving to Held and then Sending; Undo of a scheduled one passes through Undoing,
// and Done is the end. Coroutines hold it by shared pointer, so it outlives its removal from
// m_entries.
struct Outbox::Entry
{
    enum Stage { Saving, Scheduling, Scheduled, Held, Sending, Undoing, Done };

    quint64 id = 0;
    std::shared_ptr<DraftSaver> saver;
    OutgoingMail mail;
    QDateTime due;
    Stage stage = Saving;
    // Set by undo(). While a call is in flight, run() reads it afterwards and takes the message
    // back then.
    bool undoWanted = false;
    std::optional<Record> draft;
    std::optional<Undone> undone;
    QTimer timer;
    QString title;
    // The account it goes from: it is never sent in another's session.
    QString email;
    QString server;
    // The sealed copy on the device of a message with files.
    QString keptFile;
    enum Keep { Nothing, Writing, Kept } keep = Nothing;
    bool dropFile = false; // remove the file once its write has ended
    // Read back after a restart: the service is asked what became of its
    // draft before it is sent.
    bool recovered = false;
    // False for a message read back with a draft id, until resolve() reports it Ready.
    bool resolved = true;
    // Coroutines waiting for the next change of stage.
    QList<std::coroutine_handle<>> waiting;

    bool busy() const { return stage == Saving || stage == Scheduling || stage == Sending || stage == Undoing; }
    // Each waiter resumes once, from the event loop: never inside the step
    // that changed the stage, and never twice for two quick changes.
    void enter(Stage next)
    {
        stage = next;
        // The list is emptied before anyone resumes, so a waiter that waits again joins the next
        // change. The waiters look at the stage once more after resuming, since it may have moved
        // on.
        for (const std::coroutine_handle<> waiter : std::exchange(waiting, {}))
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }
    struct NextStage
    {
        Entry &entry;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { entry.waiting.append(waiter); }
        void await_resume() const noexcept {}
    };
    NextStage nextStage() { return NextStage{*this}; }
    QString draftId() const
    {
        if (draft)
            return draft->idText();
        return saver && saver->draft() ? saver->draft()->idText() : QString();
    }
};

// Puts the text of the mail over the draft it came from, or over a new record with a fresh id.
// Version 0 is filled in when there is none.
Record ReturnedMail::startingDraft() const
{
    const DraftContent &c = mail.content;
    Record start = draft ? unmarked(*draft) : Record(QJsonObject{{QStringLiteral("id"), uuid()}});
    const QJsonObject fields = draftFields(start.idText(), start.value(u"version"), c.mailboxId.value_or(QString()),
                                           c.to, c.cc, c.bcc, c.replyToId, c.subject, c.body, c.html);
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        start.set(it.key(), it.value());
    if (!start.has(u"version"))
        start.set(QStringLiteral("version"), 0);
    return start;
}

QList<int> Outbox::delayChoices()
{
    return {0, 5, 10, 20, 30};
}

QString Outbox::alreadySentText()
{
    return QCoreApplication::translate(
            "Compose", "This message was already sent. Send again to send your text as a new message.");
}

int Outbox::delaySeconds(const MailStore &store)
{
    // A stored number that is not among the choices is ignored: 10 is taken, 7 gives
    // kDefaultDelaySeconds.
    const std::optional<qint64> seconds = jsonInteger(store.preferences.value(u"undo_send_seconds"));
    if (seconds && delayChoices().contains(int(*seconds)))
        return int(*seconds);
    return kDefaultDelaySeconds;
}

void Outbox::setSecondForTests(std::chrono::milliseconds length)
{
    secondLength() = length;
}

Outbox *Outbox::existing(const MailStore *store)
{
    return store ? store->findChild<Outbox *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// One outbox per store, made on first use and owned by the store as its child. A self pointer that
// is still set after an await therefore vouches for m_store as well.
Outbox *Outbox::of(MailStore *store)
{
    if (Outbox *outbox = existing(store))
        return outbox;
    return new Outbox(store);
}

Outbox::Outbox(MailStore *store)
    : QObject(store)
    , m_store(store)
    , m_holder(uuid())
{
    // A full sync brings the drafts back as the service has them: held ones
    // are marked again.
    connect(store, &MailStore::changed, this, &Outbox::markHeld);
}

// The timer is part of the entry, so the lambda holds a weak pointer; a shared one would keep the
// entry alive through its own timer. The stage at the moment it fires decides between sending a
// held message and settling a scheduled one.
void Outbox::arm(const std::shared_ptr<Entry> &entry)
{
    entry->timer.setSingleShot(true);
    const std::weak_ptr<Entry> weak = entry;
    connect(&entry->timer, &QTimer::timeout, this, [this, weak] {
        const std::shared_ptr<Entry> e = weak.lock();
        if (e && e->stage == Entry::Held)
            sendHeld(e);
        else if (e && e->stage == Entry::Scheduled)
            settle(e);
    });
    m_entries.insert(entry->id, entry);
}

quint64 Outbox::submit(std::shared_ptr<DraftSaver> saver, OutgoingMail mail, int delaySeconds, QString title)
{
    auto entry = std::make_shared<Entry>();
    entry->id = ++m_next;
    entry->saver = std::move(saver);
    entry->mail = std::move(mail);
    entry->title = std::move(title);
    // Noted now, because the session may be another account's by the time the message is due;
    // sendHeld() compares.
    entry->email = m_store->email;
    entry->server = m_store->server;
    // A delay of 10 at the usual length gives 10 times 1000, so 10000 ms from now.
    entry->due = QDateTime::currentDateTimeUtc().addMSecs(qint64(delaySeconds) * secondLength().count());
    arm(entry);
    qCDebug(lcDrafts) << "outbox entry" << entry->id << "waits" << delaySeconds << "s with"
                      << entry->mail.attachments.size() << "attachments";
    // The task starts at once and runs to its first wait; a save that fails without waiting leaves
    // the entry Done here.
    run(entry);
    // The save above has fixed the draft's id: the sealed copy names it.
    if (!entry->mail.attachments.isEmpty() && entry->stage != Entry::Done)
        keep(entry);
    return entry->id;
}

// Tells whether a write is still running. It is true also for an unknown id, for a message without
// files and for one that could not be sealed.
bool Outbox::isKept(quint64 id) const
{
    const std::shared_ptr<Entry> e = m_entries.value(id);
    return !e || e->keep != Entry::Writing;
}

QCoro::Task<void> Outbox::keep(std::shared_ptr<Entry> e)
{
    QPointer<Outbox> self(this);
    e->keep = Entry::Writing;
    const bool production = m_store->productionProfile;
    const quint64 generation = m_store->profileGeneration();
    const QString path =
            HeldMailFiles::newPath(HeldMailFiles::folder(m_store->options().dataDirectory, production));
    HeldMail held;
    held.draftId = e->draftId();
    held.version = e->saver && e->saver->draft() ? e->saver->draft()->integer(u"version").value_or(0) : 0;
    held.due = e->due;
    held.email = e->email;
    held.server = e->server;
    held.title = e->title;
    held.content = e->mail.content;
    held.attachments = e->mail.attachments;
    // The path is entered as live before the file exists, so a recover() that lists the folder
    // during the write passes it over.
    e->keptFile = path;
    setLive(path, true);
    bool written = false;
    try {
        const QByteArray key = co_await m_store->cacheKey(production);
        // A profile change while the key was fetched leaves the message unsealed: path and key
        // belong to the old profile.
        if (self && generation == m_store->profileGeneration()) {
            QFuture<bool> writing = QtConcurrent::run(&HeldMailFiles::write, path, key, held);
            written = co_await writing;
        }
    } catch (...) {
    }
    if (!self) {
        setLive(path, false);
        co_return;
    }
    qCDebug(lcDrafts) << "outbox entry" << e->id << (written ? "sealed on the device" : "could not be sealed on the device");
    e->keep = written ? Entry::Kept : Entry::Nothing;
    // When finish() ran during the write it could not remove the file yet; dropFile leaves that to
    // this place.
    if (!written || e->dropFile) {
        if (written)
            QFile::remove(path);
        setLive(path, false);
        e->keptFile.clear();
    }
    // Wakes an Undo that waits for the write.
    if (e->stage != Entry::Done)
        e->enter(e->stage);
    Q_EMIT kept(e->id);
}

QCoro::Task<void> Outbox::recover()
{
    // One run at a time, not in a message window's store, and only with a signed-in account, since
    // files are matched by its address.
    if (m_recovering || m_store->handsDraftsToMain || !m_store->token || m_store->email.isEmpty())
        co_return;
    QPointer<Outbox> self(this);
    m_recovering = true;
    if (!std::exchange(m_staleMarksCleared, true))
        clearStaleMarks();
    const quint64 generation = m_store->profileGeneration();
    const bool production = m_store->productionProfile;
    const QString folder = HeldMailFiles::folder(m_store->options().dataDirectory, production);
    QList<FoundHeld> found;
    try {
        const QByteArray key = co_await m_store->cacheKey(production);
        if (self) {
            QFuture<QList<FoundHeld>> reading = QtConcurrent::run(&readHeldFolder, folder, key);
            found = co_await reading;
        }
    } catch (...) {
    }
    if (!self)
        co_return;
    m_recovering = false;
    if (generation != m_store->profileGeneration() || !m_store->token)
        co_return;
    for (FoundHeld &held : found) {
        // Asked again on this thread: an entry may have taken the path while the folder was being
        // read.
        if (isLive(held.path))
            continue;
        // Sealed under a key this profile no longer has: nothing can open it again.
        if (!held.mail) {
            qCDebug(lcDrafts) << "outbox: a held file that does not open is removed";
            QFile::remove(held.path);
            continue;
        }
        // Another account's: it waits for that account's next sign-in here.
        if (held.mail->email.compare(m_store->email, Qt::CaseInsensitive) != 0 || held.mail->server != m_store->server)
            continue;
        auto e = std::make_shared<Entry>();
        e->id = ++m_next;
        e->mail = OutgoingMail{held.mail->content, held.mail->attachments};
        e->due = held.mail->due;
        e->title = held.mail->title;
        e->email = m_store->email;
        e->server = m_store->server;
        e->keptFile = held.path;
        e->keep = Entry::Kept;
        e->recovered = true;
        // With a draft id the service may have sent the message already, so sendHeld() must ask
        // through resolve(). Without one there is nothing to ask about.
        e->resolved = held.mail->draftId.isEmpty();
        // The list's copy carries the newest version this device saw.
        if (const qsizetype at = SyncMerge::indexOfIdText(m_store->drafts, held.mail->draftId); at >= 0)
            e->draft = unmarked(m_store->drafts[at]);
        else if (!held.mail->draftId.isEmpty())
            e->draft = Record(QJsonObject{{QStringLiteral("id"), held.mail->draftId},
                                          {QStringLiteral("version"), held.mail->version}});
        setLive(held.path, true);
        arm(e);
        e->enter(Entry::Held);
        qCDebug(lcDrafts) << "outbox entry" << e->id << "read back from the device with"
                          << e->mail.attachments.size() << "attachments";
        // A due time in the past gives a negative wait, which becomes 0: the message goes out as
        // soon as the event loop runs.
        const qint64 wait = QDateTime::currentDateTimeUtc().msecsTo(e->due);
        e->timer.start(int(std::clamp<qint64>(wait, 0, kLongestWaitMs)));
        Q_EMIT recovered(e->id, e->title);
    }
    markHeld();
}

QList<std::pair<quint64, QString>> Outbox::recoveredEntries() const
{
    QList<std::pair<quint64, QString>> entries;
    for (const std::shared_ptr<Entry> &e : m_entries)
        if (e->recovered)
            entries.append({e->id, e->title});
    std::sort(entries.begin(), entries.end());
    return entries;
}

void Outbox::clearStaleMarks()
{
    // Marks in the saved lists were made by an outbox of an earlier run.
    bool changed = false;
    for (Record &draft : m_store->drafts)
        if (draft.has(u"held") && draft.text(u"held") != m_holder) {
            draft = unmarked(draft);
            changed = true;
        }
    if (changed)
        m_store->announce();
}

// The address is compared without regard to case and the server exactly; without a token nobody is
// signed in.
bool Outbox::sendsForThisAccount(const Entry &e) const
{
    return m_store->token && e.email.compare(m_store->email, Qt::CaseInsensitive) == 0
           && e.server == m_store->server;
}

void Outbox::forget(const std::shared_ptr<Entry> &e)
{
    // Its sealed copy stays for the account's next start or sign-in.
    qCDebug(lcDrafts) << "outbox entry" << e->id << "left on the device for its account";
    if (e->keep == Entry::Kept)
        setLive(e->keptFile, false);
    // Cleared before finish(), which would otherwise delete the file that is meant to stay.
    e->keptFile.clear();
    finish(e);
}

// Posts the draft with the version known here and reads its fate from the answer: 200 with a draft
// means it was still unsent, 409 with a sent draft that it went out, and 409 with the same text
// that an earlier save got through. On Ready the entry's draft carries the service's version for
// the send that follows.
QCoro::Task<Outbox::Resolved> Outbox::resolve(std::shared_ptr<Entry> e)
{
    QPointer<Outbox> self(this);
    const DraftContent c = e->mail.content;
    const Record draft = *e->draft;
    const QJsonObject fields = draftFields(draft.idText(), draft.value(u"version"), c.mailboxId.value_or(QString()),
                                           c.to, c.cc, c.bcc, c.replyToId, c.subject, c.body, c.html);
    HttpAnswer answer;
    bool reached = true;
    try {
        // Saving its draft tells whether the service sent it before the restart.
        answer = co_await m_store->http->request("POST", m_store->url(QStringLiteral("/api/native/drafts/")),
                                                 m_store->headers(), fields, Call::DraftBeforeSend);
    } catch (...) {
        reached = false;
    }
    if (!self)
        co_return Resolved{};
    const std::optional<QJsonObject> object = reached ? decodeAnswerObject(answer) : std::nullopt;
    qCDebug(lcDrafts) << "outbox entry" << e->id << "asked the service about its draft: status" << answer.status;
    // No readable object, or a status from 500 up, says nothing about the draft, so the caller
    // tries again later.
    if (!object || answer.status >= 500)
        co_return Resolved{Resolution::Unreachable, {}};
    if (answer.status == 401)
        co_return Resolved{Resolution::Expired, {}};
    if (answer.status == 200 && object->value(u"draft").isObject()) {
        Record saved(object->value(u"draft").toObject());
        saved.remove(QStringLiteral("local"));
        e->draft = saved;
        co_return Resolved{Resolution::Ready, {}};
    }
    const QJsonObject current = object->value(u"current").toObject();
    if (answer.status == 409 && current.value(u"sent").toBool(false))
        co_return Resolved{Resolution::Sent, {}};
    // Saved again just before the program ended, and not sent: it goes on from that version.
    if (answer.status == 409 && !current.isEmpty() && sameDraftContent(Record(current), Record(fields))) {
        e->draft = Record(current);
        co_return Resolved{Resolution::Ready, {}};
    }
    // What is left is a refusal. The service's own error text wins over the fallback if it has
    // one; for a 409 the fallback speaks of a change elsewhere.
    co_return Resolved{Resolution::Refused, errorOr(*object, answer.status == 409 ? changedElsewhereText() : notSentText())};
}

// Saves the draft, then branches: files mean hold(), none means scheduling on the service.
// undoWanted is looked at after the save and after the scheduling, because undo() leaves a busy
// entry to this method.
QCoro::Task<void> Outbox::run(std::shared_ptr<Entry> e)
{
    QPointer<Outbox> self(this);
    const bool saved = co_await e->saver->save(e->mail.content, true);
    if (!self)
        co_return;
    e->draft = e->saver->draft();
    if (!saved || e->undoWanted) {
        const QString error = saved ? QString() : saveFailedText();
        if (e->undoWanted) {
            e->undone = Undone{UndoOutcome::Returned, ReturnedMail{e->draft, e->mail, error}};
            finish(e);
        } else {
            giveBack(e, error);
        }
        co_return;
    }
    // A send whose answer was lost went out after all (or another device
    // sent it): the save kept the text as a new draft, and sending that
    // unasked would deliver the message twice.
    if (!e->mail.againAfterSent && e->draft && copiedFromSentDraft(*m_store, e->draft->idText())) {
        giveBack(e, alreadySentText(), true);
        co_return;
    }
    // Attachments are not part of the scheduling call below, so such a message waits on this
    // device.
    if (!e->mail.attachments.isEmpty()) {
        hold(e);
        co_return;
    }

    e->enter(Entry::Scheduling);
    const DraftContent c = e->mail.content;
    // The service sends it by its own clock: at the end of the delay here.
    const QDateTime sendAt = m_store->http->onServiceClock(e->due);
    const std::optional<QString> failure =
            co_await m_store->send(c.mailboxId.value_or(QString()), c.to, c.subject, c.body, {}, c.bcc, c.cc, c.html,
                                   e->draft, c.replyToId, sendAt, MailStore::AfterSend::Nothing);
    if (!self)
        co_return;
    if (failure) {
        // "Connection lost" leaves it open whether the schedule took: the
        // screen shows that text, as it does for a send now.
        if (e->undoWanted) {
            e->undone = Undone{UndoOutcome::Returned, ReturnedMail{e->draft, e->mail, *failure}};
            finish(e);
        } else {
            giveBack(e, *failure);
        }
        co_return;
    }
    // Undo saves over the scheduled version.
    if (const qsizetype at = SyncMerge::indexOfIdText(m_store->drafts, e->draftId()); at >= 0)
        e->draft = m_store->drafts[at];
    e->enter(Entry::Scheduled);
    qCDebug(lcDrafts) << "outbox entry" << e->id << "scheduled on the service";
    if (e->undoWanted) {
        co_await takeBack(e);
        co_return;
    }
    // Due in 10 seconds gives 10000 + 1500 = 11500 ms: the margin gives the service time to send
    // before settle() looks for the draft.
    const qint64 wait = QDateTime::currentDateTimeUtc().msecsTo(e->due) + kSettleMargin.count();
    e->timer.start(int(std::clamp<qint64>(wait, 0, kLongestWaitMs)));
}

void Outbox::hold(const std::shared_ptr<Entry> &e)
{
    e->enter(Entry::Held);
    qCDebug(lcDrafts) << "outbox entry" << e->id << "held on the device";
    markHeld();
    if (m_flushing) {
        sendHeld(e);
        return;
    }
    const qint64 wait = QDateTime::currentDateTimeUtc().msecsTo(e->due);
    e->timer.start(int(std::clamp<qint64>(wait, 0, kLongestWaitMs)));
}

QCoro::Task<void> Outbox::sendHeld(std::shared_ptr<Entry> e)
{
    // The timer and flush() both lead here, and Undo may have ended the entry in between.
    if (e->stage != Entry::Held)
        co_return;
    QPointer<Outbox> self(this);
    e->timer.stop();
    // Never in another account's session: a sealed copy waits for this
    // account's next sign-in; one without goes back to its screen.
    if (!sendsForThisAccount(*e)) {
        if (e->keep == Entry::Kept)
            forget(e);
        else
            giveBack(e, QCoreApplication::translate("Outbox", "Sign in to %1 again to send this message.").arg(e->email));
        co_return;
    }
    // From here Undo is refused; the stage changes before the first wait, so a second call returns
    // at the check above.
    e->enter(Entry::Sending);
    markHeld();
    if (!e->resolved) {
        const Resolved resolved = co_await resolve(e);
        if (!self)
            co_return;
        switch (resolved.kind) {
        case Resolution::Ready:
            e->resolved = true;
            break;
        case Resolution::Sent: {
            qCDebug(lcDrafts) << "outbox entry" << e->id << "was sent before the restart";
            // It is already delivered: the entry ends without a send, the draft leaves the list,
            // and the sync brings the lists up to date.
            const QString id = e->draftId();
            finish(e);
            SyncMerge::removeIdText(m_store->drafts, id);
            m_store->announce();
            try {
                co_await m_store->saveCache();
            } catch (...) {
            }
            if (self)
                m_store->sync();
            co_return;
        }
        case Resolution::Refused:
            giveBack(e, resolved.error);
            co_return;
        case Resolution::Expired:
            forget(e);
            co_return;
        case Resolution::Unreachable:
            // During a flush a Held entry would be picked again at once, and with the service away
            // the loop would go on, so the message goes back instead.
            if (m_flushing) {
                giveBack(e, connectionLostText());
                co_return;
            }
            e->enter(Entry::Held);
            markHeld();
            e->timer.start(kRetryUnreached);
            co_return;
        }
    }
    const DraftContent c = e->mail.content;
    // No send time is passed, unlike in run(), since the waiting was done on this device.
    const std::optional<QString> failure =
            co_await m_store->send(c.mailboxId.value_or(QString()), c.to, c.subject, c.body, e->mail.attachments, c.bcc,
                                   c.cc, c.html, e->draft, c.replyToId, std::nullopt);
    if (!self)
        co_return;
    if (failure)
        giveBack(e, *failure);
    else
        finish(e);
}

QCoro::Task<void> Outbox::takeBack(std::shared_ptr<Entry> e)
{
    QPointer<Outbox> self(this);
    e->timer.stop();
    if (e->stage == Entry::Held) {
        // The sealed copy goes before Undo is answered: a crash right after must not send it.
        while (e->keep == Entry::Writing && e->stage == Entry::Held)
            co_await e->nextStage();
        // A flush may have started sending during the wait; the entry then ends on that path and
        // undo() gets a default Undone.
        if (!self || e->stage != Entry::Held)
            co_return;
        const std::optional<Record> draft = e->draft ? std::optional(unmarked(*e->draft)) : std::nullopt;
        e->undone = Undone{UndoOutcome::Returned, ReturnedMail{draft, e->mail, {}}};
        finish(e);
        co_return;
    }
    // The scheduled draft is on the service, so unlike a held one it takes a request to get it
    // back.
    e->enter(Entry::Undoing);
    const Record draft = *e->draft;
    const DraftContent c = e->mail.content;
    // Saving the draft takes it off the schedule; the answer tells whether it was still there.
    HttpAnswer answer;
    bool reached = true;
    try {
        answer = co_await m_store->http->request(
                "POST", m_store->url(QStringLiteral("/api/native/drafts/")), m_store->headers(),
                draftFields(draft.idText(), draft.value(u"version"), c.mailboxId.value_or(QString()), c.to, c.cc,
                            c.bcc, c.replyToId, c.subject, c.body, c.html),
                Call::DraftBeforeSend);
    } catch (...) {
        reached = false;
    }
    if (!self)
        co_return;
    const std::optional<QJsonObject> object = reached ? decodeAnswerObject(answer) : std::nullopt;
    const QJsonObject current = object ? object->value(u"current").toObject() : QJsonObject();
    if (object && answer.status == 200 && object->value(u"draft").isObject()) {
        Record kept(object->value(u"draft").toObject());
        kept.remove(QStringLiteral("local"));
        SyncMerge::removeIdText(m_store->drafts, draft.idText());
        m_store->drafts.prepend(kept);
        m_store->announce();
        try {
            if (m_store->handsDraftsToMain) {
                RecordList produced;
                produced.append(kept);
                co_await handOverDrafts(m_store, produced);
            }
            else {
                co_await m_store->saveCache();
            }
        } catch (...) {
            // The service holds it; the next write or sync brings it here.
        }
        if (!self)
            co_return;
        e->undone = Undone{UndoOutcome::Returned, ReturnedMail{kept, e->mail, {}}};
    } else if (answer.status == 409 && current.value(u"sent").toBool(false)) {
        SyncMerge::removeIdText(m_store->drafts, draft.idText());
        if (m_store->handsDraftsToMain) {
            m_store->draftsGone.insert(draft.idText());
            handOverDrafts(m_store);
        }
        m_store->announce();
        e->undone = Undone{UndoOutcome::AlreadySent, std::nullopt};
        // The Sent view shows it once the lists are the service's.
        m_store->sync();
    } else {
        // Whatever happened on the service, the text stays here as a draft.
        std::optional<Record> kept = draft;
        // If this save fails too, kept is still the draft as it was, and the text goes back to the
        // screen either way.
        try {
            kept = co_await m_store->saveLocalDraft(c.mailboxId, c.to, c.cc, c.bcc, c.subject, c.body, c.html,
                                                    unmarked(draft), c.replyToId, false);
        } catch (...) {
        }
        if (!self)
            co_return;
        e->undone = Undone{UndoOutcome::Returned, ReturnedMail{kept, e->mail, notStoppedText()}};
    }
    qCDebug(lcDrafts) << "outbox entry" << e->id << "taken back: status" << answer.status
                      << (reached ? "" : "(no answer)");
    finish(e);
}

// The sending was left to the service, so the entry ends first and the syncs afterwards only bring
// the list up to date: up to three, 2 seconds apart, until the draft is gone, the store stops or
// the session ends.
QCoro::Task<void> Outbox::settle(std::shared_ptr<Entry> e)
{
    if (e->stage != Entry::Scheduled)
        co_return;
    QPointer<Outbox> self(this);
    const QString id = e->draftId();
    finish(e);
    // A message window's store never lists for long: the main window drops the draft.
    if (m_store->handsDraftsToMain) {
        m_store->draftsGone.insert(id);
        handOverDrafts(m_store);
        co_return;
    }
    for (int attempt = 0; attempt < kSettleTries; ++attempt) {
        try {
            co_await m_store->sync();
        } catch (...) {
        }
        if (!self)
            co_return;
        if (SyncMerge::indexOfIdText(m_store->drafts, id) < 0 || m_store->stopping || !m_store->token)
            co_return;
        co_await QCoro::sleepFor(2s);
        if (!self)
            co_return;
    }
}

// Held and Scheduled entries are taken back at once. In Saving and Scheduling the flag makes run()
// do it when its call returns. Unknown, sending, ended and already undone entries get a default
// Undone.
QCoro::Task<Outbox::Undone> Outbox::undo(quint64 id)
{
    const std::shared_ptr<Entry> e = m_entries.value(id);
    if (!e || e->undoWanted || e->stage == Entry::Sending || e->stage == Entry::Done)
        co_return Undone{};
    e->undoWanted = true;
    // A call in flight takes it back when it ends.
    if (e->stage == Entry::Held || e->stage == Entry::Scheduled)
        takeBack(e);
    while (e->stage != Entry::Done)
        co_await e->nextStage();
    co_return e->undone.value_or(Undone{});
}

QCoro::Task<void> Outbox::waitWhileBusy(std::shared_ptr<Entry> e)
{
    while (e->busy())
        co_await e->nextStage();
}

bool Outbox::canUndo(quint64 id) const
{
    const std::shared_ptr<Entry> e = m_entries.value(id);
    return e && !e->undoWanted
        && (e->stage == Entry::Saving || e->stage == Entry::Scheduling || e->stage == Entry::Scheduled
            || e->stage == Entry::Held);
}

std::optional<quint64> Outbox::entryOfDraft(const QString &draftId) const
{
    // An empty id would match entries that have no draft yet, so it finds nothing.
    for (const std::shared_ptr<Entry> &e : m_entries)
        if (!draftId.isEmpty() && e->draftId() == draftId && canUndo(e->id))
            return e->id;
    return std::nullopt;
}

std::optional<QDateTime> Outbox::dueAt(quint64 id) const
{
    const std::shared_ptr<Entry> e = m_entries.value(id);
    return e ? std::optional(e->due) : std::nullopt;
}

// Scheduled counts as settled, because the service sends such a message without this program.
bool Outbox::isSettled() const
{
    for (const std::shared_ptr<Entry> &e : m_entries)
        if (e->stage != Entry::Scheduled)
            return false;
    return true;
}

// Empties the outbox of what depends on this program. The search starts anew after each wait, as
// m_entries may have changed meanwhile. The result is true when no message was given back during
// the flush.
QCoro::Task<bool> Outbox::flush()
{
    QPointer<Outbox> self(this);
    const quint64 returnedBefore = m_returned;
    // While set, hold() sends without delay and an unreachable service returns the message to its
    // screen.
    m_flushing = true;
    for (;;) {
        std::shared_ptr<Entry> next;
        for (const std::shared_ptr<Entry> &e : std::as_const(m_entries))
            if (e->stage != Entry::Scheduled) {
                next = e;
                break;
            }
        if (!next)
            break;
        if (next->stage == Entry::Held)
            co_await sendHeld(next);
        else
            co_await waitWhileBusy(next);
        if (!self)
            co_return false;
    }
    m_flushing = false;
    qCDebug(lcDrafts) << "outbox flushed," << (m_returned - returnedBefore) << "returned";
    co_return m_returned == returnedBefore;
}

void Outbox::finish(const std::shared_ptr<Entry> &e)
{
    e->timer.stop();
    if (!e->keptFile.isEmpty()) {
        if (e->keep == Entry::Writing) {
            e->dropFile = true;
        } else {
            QFile::remove(e->keptFile);
            setLive(e->keptFile, false);
            e->keptFile.clear();
        }
    }
    // Removed before markHeld(), so the draft loses its held mark, and before Done, so that
    // whoever is woken no longer finds the entry.
    m_entries.remove(e->id);
    e->enter(Entry::Done);
    markHeld();
    Q_EMIT ended(e->id);
}

// Returns a message to its compose screen with the reason. The counter is what flush() compares;
// finish() then removes the sealed copy, as the signal has carried the mail with its attachments.
void Outbox::giveBack(const std::shared_ptr<Entry> &e, const QString &error, bool foundSent)
{
    ++m_returned;
    qCDebug(lcDrafts) << "outbox entry" << e->id << "returned to its compose screen";
    const ReturnedMail mail{e->draft ? std::optional(unmarked(*e->draft)) : std::nullopt, e->mail, error, foundSent};
    // Taken out before the signal, so a receiver that asks entryOfDraft() does not find it; the
    // removal in finish() is then without effect.
    m_entries.remove(e->id);
    Q_EMIT returned(e->id, mail);
    finish(e);
}

// Brings the marks in the draft list in line with the entries: held drafts get this outbox's mark
// and due time, and drafts with its mark that are no longer held lose it.
void Outbox::markHeld()
{
    // announce() below leads back here through the changed signal; without the flag the call would
    // nest.
    if (m_marking)
        return;
    QHash<QString, QDateTime> held;
    for (const std::shared_ptr<Entry> &e : std::as_const(m_entries))
        if (e->stage == Entry::Held)
            held.insert(e->draftId(), e->due);
    // Every announcement comes here: nothing held and nothing marked is nothing to do.
    if (held.isEmpty() && !m_marked)
        return;
    // Remembers that marks are out, so the next call after the last held entry still clears them.
    m_marked = !held.isEmpty();
    RecordList changed;
    for (Record &draft : m_store->drafts) {
        const auto due = held.constFind(draft.idText());
        if (due != held.constEnd()) {
            // Rewritten only when mark or time differ, so a list already in order causes no
            // announcement.
            if (draft.text(u"held") != m_holder || draft.text(u"send_at") != utcIso(*due)) {
                draft = marked(draft, m_holder, *due);
                changed.append(draft);
            }
        } else if (draft.text(u"held") == m_holder) {
            draft = unmarked(draft);
            changed.append(draft);
        }
    }
    if (changed.isEmpty())
        return;
    m_marking = true;
    m_store->announce();
    m_marking = false;
    // The main window lists a window's drafts.
    if (m_store->handsDraftsToMain)
        handOverDrafts(m_store, changed);
}
