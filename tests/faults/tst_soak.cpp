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
#include "calllimits.h"
#include "evidence.h"
#include "mainchannel.h"
#include "serviceprocess.h"
#include "sharedmemoryvault.h"
#include "soakuser.h"
#include "syncfixture.h"
#include "theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QPixmapCache>
#include <QRandomGenerator>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own count (its header does not come with GCC here).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif


using namespace Qt::StringLiterals;

namespace {

const QString kUser = u"soak@pellmora.test"_s;
const QString kWork = u"work.soak@pellmora.test"_s;
const QString kFriend = u"friend@pellmora.test"_s;
const QString kPassword = u"soak password"_s;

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

    using Device = SoakDevice;

    ServiceProcess service{{u"--wait-seconds"_s, u"3"_s}};
    quint64 seed = 0;
    std::unique_ptr<Device> first; // with message windows
    std::unique_ptr<Device> second;
    std::unique_ptr<Device> friendDevice;
    SoakLedger ledger;

    QString context() const { return u"seed %1 (replay with PELLMORA_FAULT_SEED=%1)"_s.arg(seed); }

    std::unique_ptr<Device> makeDevice(const QString &name, const QString &email, quint64 proxySeed, bool shared)
    {
        auto d = std::make_unique<Device>();
        d->name = name;
        d->email = email;
        d->password = kPassword;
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

    // --- the end -----------------------------------------------------------

    void settle(Device &d)
    {
        d.proxy->setFaultRate(0);
        d.proxy->dropConnections();
        for (int attempt = 0; attempt < 40; ++attempt) {
            SoakUser::signIn(d);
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
        const std::optional<CachedLists> cached = cachedLists(s.cacheFile(), d.vault->value(u"cache_key"_s), &why);
        QVERIFY2(cached, qPrintable(context() + u": "_s + d.name + u" cache: "_s + why));
        QCOMPARE(sortedIds(cached->drafts), sortedIds(s.drafts));
        QCOMPARE(sortedIds(cached->messages), sortedIds(s.messages));
    }

private Q_SLOTS:
    void initTestCase()
    {
        seed = seedFromEnvironment();
        qInfo("fault seed %llu (replay with PELLMORA_FAULT_SEED=%llu)", seed, seed);
        pellmoraTheme(false);
        // Qt's pixmap cache (icons of every new screen) is a bounded LRU of
        // 10 MB, more than a short warm-up fills: at 1 MB it is full by then,
        // so the memory check sees growth that has no bound, not that cache.
        QPixmapCache::setCacheLimit(1024);
        // Stalled answers end in a quarter of their time.
        setTimeLimitScaleForTests(0.25);
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        QVERIFY(service.createAccount(kUser, kPassword, QJsonArray{QJsonObject{{u"address"_s, kUser}},
                                                                   QJsonObject{{u"address"_s, kWork}}}) > 0);
        QVERIFY(service.createAccount(kFriend, kPassword) > 0);
        // The lists start about as full as the user keeps them, so the run
        // works on lists of a steady size from its first minute on.
        for (int i = 0; i < 36; ++i) {
            service.deliver(i % 3 ? kUser : kWork, u"Ann <ann@pellmora.test>"_s, u"Welcome %1"_s.arg(i), u"Hello"_s);
            service.deliver(kFriend, u"Bob <bob@pellmora.test>"_s, u"Hi %1"_s.arg(i), u"Hello"_s);
        }
        const QString token = service.login(kUser, kPassword);
        // Send goes at once, as with "Undo send" off: what the screen says
        // when it closes is then the service's answer. The held and
        // scheduled sends of the undo delay have tests of their own.
        QCOMPARE(service.call("PATCH", u"/api/native/preferences/"_s, token, {{u"undo_send_seconds"_s, 0}})
                         .value(u"status"_s).toInt(),
                 200);
        for (int i = 0; i < 14; ++i) {
            const QJsonObject draft{{u"id"_s, u"start-%1"_s.arg(i)}, {u"version"_s, 0}, {u"recipient"_s, kFriend},
                                    {u"subject"_s, u"M0-%1"_s.arg(i)}, {u"body"_s, u"Started earlier"_s}};
            QCOMPARE(service.call("POST", u"/api/native/drafts/"_s, token, draft).value(u"status"_s).toInt(), 200);
        }
        first = makeDevice(u"first device"_s, kUser, seed, true);
        second = makeDevice(u"second device"_s, kUser, seed + 1, false);
        friendDevice = makeDevice(u"friend"_s, kFriend, seed + 2, false);
        QVERIFY(first && second && friendDevice);
        listenToMessageWindows(first->store.get());
        for (Device *d : {first.get(), second.get(), friendDevice.get()}) {
            finish(d->store->init());
            SoakUser::signIn(*d);
            QVERIFY2(d->store->token, qPrintable(context() + u": could not sign in: "_s + d->store->status));
            finish(d->store->sync());
        }
    }

    void soak()
    {
        const int seconds = qEnvironmentVariableIntValue("PELLMORA_SOAK_SECONDS") > 0
                                    ? qEnvironmentVariableIntValue("PELLMORA_SOAK_SECONDS")
                                    : 120;
        SoakUser user(seed, *first, *second, *friendDevice, {kUser, kWork}, ledger);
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
            user.step();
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
        const QStringList everywhere = holds.draftBodies + holds.deliveredBodies;
        // The same message (subject and body) never arrives twice. Two
        // versions of one draft kept after a conflict may both be sent: they
        // differ in their text.
        for (auto it = holds.copies.cbegin(); it != holds.copies.cend(); ++it)
            QVERIFY2(it.value() == 1 || !it.key().startsWith(u'M'),
                     qPrintable(context() + u": delivered "_s + QString::number(it.value()) + u" times: "_s
                                + it.key().section(u'\n', 0, 0) + u"; the screen said: "_s
                                + ledger.journal.value(it.key().section(u'\n', 0, 0)).join(u" | "_s)));
        for (const QString &subject : std::as_const(ledger.sent))
            QVERIFY2(holds.deliveries.value(subject) >= 1, qPrintable(context() + u": acknowledged send lost: "_s + subject));
        for (const QString &subject : std::as_const(ledger.scheduled))
            QVERIFY2(holds.deliveries.value(subject) >= 1,
                     qPrintable(context() + u": acknowledged schedule not delivered: "_s + subject));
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
        for (auto it = ledger.actions.cbegin(); it != ledger.actions.cend(); ++it)
            done.append(it.key() + u' ' + QString::number(it.value()));
        done.sort();
        qInfo("%d steps in %lld s: %s; sends %d, schedules %d, saved texts %d", steps, clock.elapsed() / 1000,
              qPrintable(done.join(u", "_s)), int(ledger.sent.size()), int(ledger.scheduled.size()),
              int(first->saved.size() + second->saved.size()));
        for (Device *d : {first.get(), second.get(), friendDevice.get()})
            qInfo("%s proxy: %s", qPrintable(d->name), qPrintable(d->proxy->countsText()));
        if (qEnvironmentVariableIsSet("SOAK_JOURNAL"))
            for (auto it = ledger.journal.cbegin(); it != ledger.journal.cend(); ++it)
                if (it.value().size() > 2)
                    qInfo("%s: %s", qPrintable(it.key()), qPrintable(it.value().join(u" | "_s).left(600)));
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
