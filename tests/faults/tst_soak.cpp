// A scripted user under many network faults at once. Two devices of one
// account and the friend account talk to the stand-in service through fault
// proxies (delays, stalls, resets, cut answers, 500/502/503/401, reordered
// long polls) while the user syncs, waits for mail, reads, archives,
// snoozes, writes and edits drafts in the compose screen over the main
// window and over message windows, sends and schedules. Afterwards, with the
// faults off: every text the user typed and the screen said was saved is on
// the service; nothing was delivered twice and every acknowledged send
// arrived; no list lost or repeated a message; each device's cache opens and
// holds its lists; resident memory after the warm-up grew by less than 5 %.
//
// PELLMORA_SOAK_SECONDS sets the run's length (120), PELLMORA_FAULT_SEED
// replays a run; a failure prints the seed.
#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "compose/replies.h"
#include "calllimits.h"
#include "evidence.h"
#include "faultproxy.h"
#include "mainchannel.h"
#include "messageactions.h"
#include "messagewindows.h"
#include "serviceprocess.h"
#include "sharedmemoryvault.h"
#include "snoozing.h"
#include "syncfixture.h"
#include "theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <random>

using namespace Qt::StringLiterals;

namespace {

const QString kUser = u"soak@pellmora.test"_s;
const QString kWork = u"work.soak@pellmora.test"_s;
const QString kFriend = u"friend@pellmora.test"_s;
const QString kPassword = u"soak password"_s;
const QString kConnectionLost = u"Connection lost. Check Sent before retrying."_s;
// How many messages the user lets a list hold before archiving the oldest.
constexpr qsizetype kKeptMessages = 30;
constexpr qsizetype kKeptDrafts = 18;
// Long enough for a save whose upload meets a stall to give up.
constexpr int kSaveWaitMs = 30000;

quint64 seedFromEnvironment()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("PELLMORA_FAULT_SEED").toULongLong(&ok);
    return ok ? seed : QRandomGenerator::global()->generate64() % 1000000000;
}

// Resident memory of this process, once the allocator gave back the free
// pages it keeps for later; under AddressSanitizer the live heap instead, as
// its quarantine keeps freed memory resident on purpose.
qint64 residentBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile status(u"/proc/self/statm"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return status.readAll().split(' ').value(1).toLongLong() * 4096;
#endif
}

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

// Heap in use by this process (allocated and not freed), in bytes.
qint64 heapInUse()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#else
    return residentBytes();
#endif
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

    struct Device
    {
        QString name;
        QString email;
        QTemporaryDir dir;
        std::shared_ptr<MemoryVault::Entries> vault = std::make_shared<MemoryVault::Entries>();
        std::unique_ptr<FaultProxy> proxy;
        std::unique_ptr<MailStore> store;
        std::unique_ptr<QWidget> window;
        // Texts the screen said were saved, by draft as the screen knew it.
        QStringList saved;
    };

    ServiceProcess service{{u"--wait-seconds"_s, u"3"_s}};
    quint64 seed = 0;
    std::mt19937_64 random;
    std::unique_ptr<Device> first;  // with message windows
    std::unique_ptr<Device> second;
    std::unique_ptr<Device> friendDevice;
    QSet<QString> sent;       // markers whose send the screen acknowledged
    QSet<QString> scheduled;
    QSet<QString> sentAgainOnPurpose; // told it went out already, and sent again
    QHash<QString, int> actions;
    int markers = 0;
    // What the screen said at each send of a message, to explain a failure.
    QHash<QString, QStringList> journal;

    QString context() const { return u"seed %1 (replay with PELLMORA_FAULT_SEED=%1)"_s.arg(seed); }
    int pick(int n) { return int(random() % quint64(n)); }
    QString marker() { return u"M%1-%2"_s.arg(seed % 100000).arg(++markers); }
    QString words(int n)
    {
        static const QStringList pool{u"quick"_s, u"brown"_s, u"fox"_s, u"jumps"_s, u"över"_s, u"lazy"_s, u"dog"_s,
                                      u"Zürich"_s, u"señal"_s, u"mail"_s, u"again"_s, u"draft"_s};
        QString out;
        for (int i = 0; i < n; ++i)
            out += u' ' + pool[pick(int(pool.size()))];
        return out;
    }

    std::unique_ptr<Device> makeDevice(const QString &name, const QString &email, quint64 proxySeed, bool shared)
    {
        auto d = std::make_unique<Device>();
        d->name = name;
        d->email = email;
        d->proxy = std::make_unique<FaultProxy>(proxySeed);
        d->proxy->setUpstream(QUrl(service.origin()).port());
        d->proxy->setFaultRate(0.12);
        if (!d->proxy->listen())
            return nullptr;
        StoreOptions options;
        options.origins.development = d->proxy->origin();
        options.dataDirectory = d->dir.path();
        d->vault->insert(u"server"_s, d->proxy->origin());
        std::unique_ptr<Vault> vault = shared ? std::unique_ptr<Vault>(std::make_unique<SharedMemoryVault>(d->vault))
                                              : std::make_unique<MemoryVault>(d->vault);
        d->store = std::make_unique<MailStore>(std::move(vault), options);
        d->window = std::make_unique<QWidget>();
        d->window->resize(1100, 760);
        d->window->show();
        return d;
    }

    void signIn(Device &d)
    {
        if (d.store->token)
            return;
        for (int attempt = 0; attempt < 20 && !d.store->token; ++attempt) {
            finish(d.store->login(d.email, kPassword, d.proxy->origin()));
            if (!d.store->token)
                QTest::qWait(200);
        }
    }

    // --- the compose screen, as the user works it ------------------------

    static bool closed(const QPointer<Compose> &c) { return !c || !c->isVisible(); }

    // Types a few words at the end of the body and waits for the automatic
    // save to say it saved them; the text then counts as saved.
    bool typeAndWait(Device &d, const QPointer<Compose> &c, int chunks)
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
            if (c->statusText().startsWith(u"Draft saved at"_s))
                d.saved.append(c->plainBody());
        }
        return bool(c);
    }

    // Escape closes the screen; it saves first and stays open when it cannot.
    void closeScreen(Device &d, QPointer<Compose> c)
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
    bool inSent(Device &d, const QString &subject)
    {
        finish(d.store->sync());
        for (const Record &m : std::as_const(d.store->messages))
            if (MailStore::isSent(m) && m.text(u"subject") == subject)
                return true;
        return false;
    }

    // Send, or schedule; a failure is retried as a careful user would.
    void sendFrom(Device &d, QPointer<Compose> c, const QString &subject, bool later, bool evenIfSent = false)
    {
        for (int attempt = 0; attempt < 3 && c; ++attempt) {
            if (later)
                c->send(QDateTime::currentDateTime().addDays(1));
            else
                QTest::mouseClick(c->findChild<QPushButton *>(u"sendButton"_s), Qt::LeftButton);
            (void)QTest::qWaitFor([&] { return !c || !c->isSending(); }, 60000);
            if (!c || closed(c)) {
                journal[subject].append(d.name + (later ? u": scheduled"_s : u": sent"_s));
                (later ? scheduled : sent).insert(subject);
                return;
            }
            journal[subject].append(d.name + u": "_s + c->errorText() + u" / "_s + d.store->status);
            // Told it went out already, the user sends it again only on purpose.
            if (c->errorText().contains(u"already sent"_s)) {
                if (!evenIfSent)
                    break;
                sentAgainOnPurpose.insert(subject);
            }
            if (c->errorText() == kConnectionLost && inSent(d, subject)) {
                journal[subject].append(u"found in Sent"_s);
                break;
            }
        }
        closeScreen(d, c);
    }

    void composeNew(Device &d)
    {
        const QString subject = marker();
        QJsonObject preset{{u"recipient"_s, kFriend}, {u"subject"_s, subject}};
        QPointer<Compose> c = Compose::open(d.window.get(), d.store.get(), std::nullopt, preset);
        if (!typeAndWait(d, c, 1 + pick(3)))
            return closeScreen(d, c);
        switch (pick(5)) {
        case 0: case 1:
            return closeScreen(d, c);
        case 2: case 3:
            return sendFrom(d, c, subject, false);
        default:
            return sendFrom(d, c, subject, true);
        }
    }

    // The other device's draft, or an older one of this device, continued.
    // With `finishing`, the oldest one is sent, also when the screen says it
    // went out already (the user then means to send the text once more).
    void continueDraft(Device &d, bool finishing = false)
    {
        RecordList mine;
        for (const Record &draft : std::as_const(d.store->drafts))
            if (draft.text(u"subject").startsWith(u'M') && !draft.has(u"send_at"))
                mine.append(draft);
        if (mine.isEmpty())
            return composeNew(d);
        const Record draft = finishing ? mine.last() : mine[pick(int(mine.size()))];
        QPointer<Compose> c = Compose::open(d.window.get(), d.store.get(), draft.copy());
        if (!typeAndWait(d, c, 1 + pick(2)))
            return closeScreen(d, c);
        if (finishing || pick(3) == 0)
            return sendFrom(d, c, draft.text(u"subject"), false, finishing);
        closeScreen(d, c);
    }

    // A reply written in a message window: its store hands the draft to the
    // main window's store, whose cache and uploads keep it.
    void replyInWindow(Device &d)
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
        preset.insert(u"recipient"_s, kFriend);
        const QString subject = marker();
        preset.insert(u"subject"_s, subject);
        QPointer<Compose> c = Compose::open(window.get(), windowStore.get(), std::nullopt, preset);
        if (typeAndWait(d, c, 1 + pick(2)) && pick(2) == 0)
            sendFrom(d, c, subject, false);
        else
            closeScreen(d, c);
        window.reset();
        // Requests still running find the store gone rather than freed memory.
        windowStore->dispose();
        windowStore.release()->deleteLater();
    }

    void readSome(Device &d)
    {
        const RecordList visible = d.store->visible();
        if (!visible.isEmpty())
            finish(d.store->openMessage(*visible[pick(int(visible.size()))].id()));
    }

    void archiveSome(Device &d)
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

    void snoozeSome(Device &d)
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
    void friendWrites()
    {
        MailStore &f = *friendDevice->store;
        if (f.mailboxes.isEmpty())
            return;
        const QString to = pick(3) == 0 ? kWork : kUser;
        (void)finish(f.send(f.mailboxes.first().idText(), to, u"From the friend "_s + QString::number(++markers),
                            u"Hello"_s + words(6), {}, {}, {}, {}, std::nullopt, std::nullopt, std::nullopt));
    }

    // The user keeps the lists short, as people do: past a few dozen
    // messages the oldest goes to the archive, so a long run works on lists
    // of a steady size.
    void tidy(Device &d)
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

    void step()
    {
        Device &d = pick(3) == 0 ? *second : *first;
        signIn(d);
        signIn(*friendDevice);
        for (Device *each : {first.get(), second.get(), friendDevice.get()})
            tidy(*each);
        // Drafts do not pile up either: past a dozen and a half the oldest is sent.
        if (d.store->drafts.size() > kKeptDrafts) {
            ++actions[u"finish"_s];
            return continueDraft(d, true);
        }
        static const QStringList names{u"compose"_s, u"continue"_s, u"window"_s, u"read"_s, u"archive"_s,
                                       u"snooze"_s, u"friend"_s, u"refresh"_s};
        const int what = pick(int(names.size()));
        ++actions[names[what]];
        switch (what) {
        case 0: composeNew(d); break;
        case 1: continueDraft(d); break;
        case 2: replyInWindow(*first); break;
        case 3: readSome(d); break;
        case 4: archiveSome(d); break;
        case 5: snoozeSome(d); break;
        case 6: friendWrites(); break;
        default: finish(d.store->refreshIfReady());
        }
    }

    // --- the end -----------------------------------------------------------

    void settle(Device &d)
    {
        d.proxy->setFaultRate(0);
        d.proxy->dropConnections();
        for (int attempt = 0; attempt < 40; ++attempt) {
            signIn(d);
            finish(d.store->sync());
            finish(d.store->uploadDrafts());
            if (d.store->token && !d.store->offline && d.store->unsyncedDraftCount() == 0)
                return;
            QTest::qWait(250);
        }
        QFAIL(qPrintable(context() + u": "_s + d.name + u" did not settle: "_s + d.store->status));
    }

    // The service's own list of a kind, read past the proxy.
    QStringList serviceIds(Device &d, const QString &kind)
    {
        QStringList ids;
        QString before;
        for (int page = 0; page < 100; ++page) {
            const QString path = u"/api/native/%1/"_s.arg(kind)
                    + (before.isEmpty() ? QString() : u"?before="_s + QString::fromLatin1(QUrl::toPercentEncoding(before)));
            const QJsonObject body = service.call("GET", path, *d.store->token).value(u"body"_s).toObject();
            for (const QJsonValue &record : body.value(kind).toArray())
                ids.append(Record(record.toObject()).idText());
            before = body.value(u"next_before"_s).toString();
            if (before.isEmpty())
                break;
        }
        return ids;
    }

    static QStringList sortedIds(const RecordList &list)
    {
        QStringList ids = textIdsOf(list);
        ids.sort();
        return ids;
    }

    void checkLists(Device &d)
    {
        MailStore &s = *d.store;
        QStringList messages = serviceIds(d, u"messages"_s);
        messages.sort();
        QStringList drafts = serviceIds(d, u"drafts"_s);
        drafts.sort();
        QCOMPARE(sortedIds(s.messages), messages);
        QCOMPARE(sortedIds(s.drafts), drafts);
        QCOMPARE(QSet<QString>(messages.begin(), messages.end()).size(), messages.size());
        QStringList views{u"All inboxes"_s, u"Unread"_s, u"Sent"_s, u"Snoozed"_s};
        for (const Record &box : std::as_const(s.mailboxes))
            views.append(box.text(u"address"));
        for (const QString &view : views) {
            s.view = view;
            const QStringList shown = textIdsOf(s.visible());
            QVERIFY2(QSet<QString>(shown.begin(), shown.end()).size() == shown.size(),
                     qPrintable(context() + u": "_s + d.name + u" repeats a message in "_s + view));
        }
        s.view = u"All inboxes"_s;
        // What the next start reads is what the lists hold.
        finish(s.saveCache());
        QString why;
        const std::optional<RecordList> cached =
                cachedDrafts(s.cacheFile(), d.vault->value(u"cache_key"_s), &why);
        QVERIFY2(cached, qPrintable(context() + u": "_s + d.name + u" cache: "_s + why));
        QCOMPARE(sortedIds(*cached), sortedIds(s.drafts));
    }

private Q_SLOTS:
    void initTestCase()
    {
        seed = seedFromEnvironment();
        random.seed(seed);
        qInfo("fault seed %llu (replay with PELLMORA_FAULT_SEED=%llu)", seed, seed);
        pellmoraTheme(false);
        // Stalled answers end in a quarter of their time.
        setTimeLimitScaleForTests(0.25);
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        QVERIFY(service.createAccount(kUser, kPassword, QJsonArray{QJsonObject{{u"address"_s, kUser}},
                                                                   QJsonObject{{u"address"_s, kWork}}}) > 0);
        QVERIFY(service.createAccount(kFriend, kPassword) > 0);
        for (int i = 0; i < 12; ++i)
            service.deliver(i % 3 ? kUser : kWork, u"Ann <ann@pellmora.test>"_s, u"Welcome %1"_s.arg(i), u"Hello"_s);
        first = makeDevice(u"first device"_s, kUser, seed, true);
        second = makeDevice(u"second device"_s, kUser, seed + 1, false);
        friendDevice = makeDevice(u"friend"_s, kFriend, seed + 2, false);
        QVERIFY(first && second && friendDevice);
        listenToMessageWindows(first->store.get());
        for (Device *d : {first.get(), second.get(), friendDevice.get()}) {
            finish(d->store->init());
            signIn(*d);
            QVERIFY2(d->store->token, qPrintable(context() + u": could not sign in: "_s + d->store->status));
            finish(d->store->sync());
        }
    }

    void soak()
    {
        const int seconds = qEnvironmentVariableIntValue("PELLMORA_SOAK_SECONDS") > 0
                                    ? qEnvironmentVariableIntValue("PELLMORA_SOAK_SECONDS")
                                    : 120;
        // The long polls and the home screen's minute timer, for every device.
        QTimer minute;
        for (Device *d : {first.get(), second.get(), friendDevice.get()}) {
            d->store->watchForMail();
            connect(&minute, &QTimer::timeout, d->store.get(), [store = d->store.get()] { store->refreshIfReady(); });
        }
        minute.start(10000);

        QElapsedTimer clock;
        clock.start();
        // The first minute (or quarter) fills the caches a first use fills.
        const qint64 warmUp = std::max<qint64>(60000, qint64(seconds) * 1000 / 4);
        qint64 memoryAfterWarmUp = 0;
        int steps = 0;
        QStringList curve; // memory at each tenth of the run
        while (clock.elapsed() < qint64(seconds) * 1000) {
            step();
            ++steps;
            if (QTest::currentTestFailed())
                return;
            if (!memoryAfterWarmUp && clock.elapsed() >= warmUp)
                memoryAfterWarmUp = residentBytes();
            if (curve.size() < clock.elapsed() * 10 / (qint64(seconds) * 1000)) {
                qsizetype records = 0;
                for (Device *d : {first.get(), second.get(), friendDevice.get()})
                    records += d->store->messages.size() + d->store->drafts.size();
                curve.append(u"%1/%2/%3"_s.arg(residentBytes() / 1e6, 0, 'f', 1).arg(heapInUse() / 1e6, 0, 'f', 1).arg(records));
            }
        }
        qInfo("memory at each tenth (resident MB/heap MB/records): %s", qPrintable(curve.join(u' ')));
        minute.stop();
        const qint64 memoryAtEnd = residentBytes();

        for (Device *d : {first.get(), second.get(), friendDevice.get()})
            settle(*d);
        // Scheduled mail comes due, and every device sees the end state.
        QVERIFY(!service.control(u"/control/clock/"_s, {{u"advance"_s, 3 * 24 * 3600}}).isEmpty());
        for (Device *d : {first.get(), second.get(), friendDevice.get()})
            settle(*d);

        QString error;
        const ServiceHolds holds = readService(service.databasePath(), kUser, kFriend, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList everywhere = holds.draftBodies;
        for (const QString &body : holds.delivered)
            everywhere.append(body);
        for (auto it = holds.deliveries.cbegin(); it != holds.deliveries.cend(); ++it)
            QVERIFY2(it.value() == 1 || !it.key().startsWith(u'M')
                             || (it.value() == 2 && sentAgainOnPurpose.contains(it.key())),
                     qPrintable(context() + u": delivered "_s + QString::number(it.value()) + u" times: "_s + it.key()
                                + u"; the screen said: "_s + journal.value(it.key()).join(u" | "_s)));
        for (const QString &subject : std::as_const(sent))
            QVERIFY2(holds.deliveries.value(subject) == 1, qPrintable(context() + u": acknowledged send lost: "_s + subject));
        for (const QString &subject : std::as_const(scheduled))
            QVERIFY2(holds.deliveries.value(subject) == 1,
                     qPrintable(context() + u": acknowledged schedule not delivered once: "_s + subject));
        for (Device *d : {first.get(), second.get()})
            for (const QString &body : std::as_const(d->saved))
                QVERIFY2(heldSomewhere(body, everywhere),
                         qPrintable(context() + u": "_s + d->name + u" lost a saved text: "_s + body));
        for (Device *d : {first.get(), second.get(), friendDevice.get()}) {
            checkLists(*d);
            if (QTest::currentTestFailed())
                return;
        }

        QStringList done;
        for (auto it = actions.cbegin(); it != actions.cend(); ++it)
            done.append(it.key() + u' ' + QString::number(it.value()));
        done.sort();
        qInfo("%d steps in %lld s: %s; sends %d, schedules %d, saved texts %d", steps, clock.elapsed() / 1000,
              qPrintable(done.join(u", "_s)), int(sent.size()), int(scheduled.size()),
              int(first->saved.size() + second->saved.size()));
        for (Device *d : {first.get(), second.get(), friendDevice.get()})
            qInfo("%s proxy: %s", qPrintable(d->name), qPrintable(d->proxy->countsText()));
        const double growth = memoryAfterWarmUp ? double(memoryAtEnd - memoryAfterWarmUp) / double(memoryAfterWarmUp) : 0;
        qInfo("memory after warm-up %.1f MB, at the end %.1f MB (%+.1f %%)", memoryAfterWarmUp / 1e6,
              memoryAtEnd / 1e6, growth * 100);
        QVERIFY2(growth < 0.05, qPrintable(context() + u": memory grew by %1 %"_s.arg(growth * 100, 0, 'f', 1)));
    }

    void cleanupTestCase()
    {
        for (std::unique_ptr<Device> *d : {&first, &second, &friendDevice})
            if (*d)
                (*d)->store->dispose();
    }
};

int main(int argc, char **argv)
{
    // A long run outlasts QtTest's five minutes per test function.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qint64(qMax(qEnvironmentVariableIntValue("PELLMORA_SOAK_SECONDS"), 120) + 900) * 1000));
    QApplication app(argc, argv);
    TestSoak test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soak.moc"
