// A device that tst_kills kills with SIGKILL at chosen moments and starts
// again on the same data. It runs the store's own steps (no screen: this is
// store logic, and it must start fast): it saves drafts as the compose
// screen's save queue does, sends and schedules, writes the cache and
// switches between the two profiles, by a script drawn from its seed. It
// prints a line when each step begins and one for everything the store
// acknowledged, so the test knows what must survive:
//   begin <save|send|cache|switch|sync>
//   saved <profile> <draft id> <body>     the save queue said it saved
//   uploaded <draft id> <body>            the service holds this version
//   sending <marker> / sent <marker> / scheduled <marker> / unsent <marker>
//   switched <profile>
//   done
// With "settle" it only syncs every profile until no draft is unsynced.
// Usage: killclient <data dir> <vault file> <origin> <production origin>
//                   <email> <password> <friend> <seed> <round> [settle]
#include "calllimits.h"
#include "draftsaver.h"
#include "filevault.h"
#include "mailstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <cstdio>
#include <random>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString profileOf(const MailStore &store)
{
    return store.productionProfile ? QStringLiteral("production") : QStringLiteral("legacy");
}

struct Script
{
    MailStore *store;
    QString address;
    QString password;
    QString friendAddress;
    QString round;
    std::mt19937_64 random;
    QSet<QString> uploaded; // "id body" already told

    int pick(int n) { return int(random() % quint64(n)); }

    DraftContent contentOf(const QString &body, const QString &subject) const
    {
        DraftContent content;
        if (!store->mailboxes.isEmpty())
            content.mailboxId = store->mailboxes.first().idText();
        content.to = friendAddress;
        content.subject = subject;
        content.body = body;
        return content;
    }

    QCoro::Task<void> signIn()
    {
        if (store->token)
            co_return;
        co_await store->login(address, password, store->server);
    }

    // What the service holds now, as far as this device knows.
    void tellUploaded()
    {
        for (const Record &draft : std::as_const(store->drafts)) {
            if (draft.isTrue(u"local") || !draft.text(u"body").startsWith(u'K'))
                continue;
            const QString line = draft.idText() + u' ' + draft.text(u"body");
            if (!uploaded.contains(line)) {
                uploaded.insert(line);
                say(QStringLiteral("uploaded ") + line);
            }
        }
    }

    // One to four saves of a draft, each adding words, as typing with the
    // automatic save does.
    QCoro::Task<void> save()
    {
        std::optional<Record> draft;
        QList<Record> mine;
        // Saving a scheduled draft again would take it off the schedule.
        for (const Record &d : std::as_const(store->drafts))
            if (d.text(u"body").startsWith(u'K') && !d.has(u"send_at"))
                mine.append(d);
        if (!mine.isEmpty() && pick(3) > 0)
            draft = mine[pick(int(mine.size()))];
        auto saver = std::make_shared<DraftSaver>(store, draft);
        QString body = draft ? draft->text(u"body")
                             : QStringLiteral("K%1-%2").arg(round).arg(random() % 100000);
        const int saves = 1 + pick(4);
        for (int i = 0; i < saves; ++i) {
            body += QStringLiteral(" w%1").arg(random() % 1000);
            say(QStringLiteral("begin save"));
            // Built before the co_await: temporaries of a braced list inside it trip GCC 12.
            const DraftContent content = contentOf(body, QStringLiteral("Draft"));
            const bool ok = co_await saver->save(content, pick(2) == 0);
            if (ok && saver->draft())
                say(QStringLiteral("saved %1 %2 %3").arg(profileOf(*store), saver->draft()->idText(), body));
            tellUploaded();
        }
    }

    // As the compose screen sends: the draft saved with its upload first.
    QCoro::Task<void> send()
    {
        if (store->mailboxes.isEmpty())
            co_return;
        const QString marker = QStringLiteral("S%1-%2").arg(round).arg(random() % 1000000);
        const bool later = pick(4) == 0;
        auto saver = std::make_shared<DraftSaver>(store, std::nullopt);
        const QString body = QStringLiteral("K%1 message").arg(marker);
        const QString mailbox = store->mailboxes.first().idText();
        say(QStringLiteral("begin send"));
        const DraftContent content = contentOf(body, marker);
        const bool saved = co_await saver->save(content, true);
        if (!saved)
            co_return;
        say(QStringLiteral("saved %1 %2 %3").arg(profileOf(*store), saver->draft()->idText(), body));
        say(QStringLiteral("sending ") + marker);
        std::optional<QDateTime> at;
        if (later)
            at = QDateTime::currentDateTimeUtc().addDays(1);
        const std::optional<QString> failure = co_await store->send(mailbox, friendAddress, marker, body, {}, {}, {},
                                                                    {}, saver->draft(), std::nullopt, at);
        say((failure ? QStringLiteral("unsent ") : later ? QStringLiteral("scheduled ") : QStringLiteral("sent "))
            + marker);
        tellUploaded();
    }

    QCoro::Task<void> cache()
    {
        if (!store->messages.isEmpty()) {
            Record message = store->messages[pick(int(store->messages.size()))];
            message.set(QStringLiteral("flagged"), !message.isTrue(u"flagged"));
        }
        say(QStringLiteral("begin cache"));
        try {
            co_await store->saveCache();
            say(QStringLiteral("cached"));
        } catch (...) {
        }
    }

    QCoro::Task<void> switchProfile()
    {
        say(QStringLiteral("begin switch"));
        if (store->productionProfile)
            co_await store->returnToSavedLegacyProfile();
        else
            co_await store->switchToProduction();
        say(QStringLiteral("switched ") + profileOf(*store));
        co_await signIn();
    }

    QCoro::Task<void> sync()
    {
        say(QStringLiteral("begin sync"));
        co_await store->sync();
        tellUploaded();
    }

    QCoro::Task<void> run(int steps)
    {
        co_await store->init();
        co_await signIn();
        tellUploaded();
        for (int i = 0; i < steps; ++i) {
            try {
                switch (pick(10)) {
                case 0: case 1: case 2: case 3:
                    co_await save();
                    break;
                case 4: case 5:
                    co_await send();
                    break;
                case 6:
                    co_await cache();
                    break;
                case 7:
                    co_await switchProfile();
                    break;
                default:
                    co_await sync();
                }
            } catch (...) {
                // A refused step (a save while switching) is the store's to refuse.
            }
            if (!store->token)
                co_await signIn();
        }
        say(QStringLiteral("done"));
    }

    // Both profiles synced until no draft waits: what was saved goes up.
    QCoro::Task<void> settle()
    {
        co_await store->init();
        for (int pass = 0; pass < 2; ++pass) {
            for (int attempt = 0; attempt < 20; ++attempt) {
                co_await signIn();
                co_await store->sync();
                co_await store->uploadDrafts();
                tellUploaded();
                if (store->token && store->unsyncedDraftCount() == 0 && !store->offline)
                    break;
                co_await QCoro::sleepFor(std::chrono::milliseconds(300));
            }
            say(QStringLiteral("settled %1 %2").arg(profileOf(*store)).arg(store->unsyncedDraftCount()));
            if (store->productionProfile)
                co_await store->returnToSavedLegacyProfile();
            else if (store->savedLegacyProfile || store->isLegacyServer())
                co_await store->switchToProduction();
        }
        say(QStringLiteral("done"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 10)
        return 2;
    // Stalled answers end in a fraction of their time, so a round stays short.
    setTimeLimitScaleForTests(0.1);
    StoreOptions options;
    options.dataDirectory = args[1];
    options.origins.development = args[3];
    options.origins.production = args[4];
    // A first start signs in to the loopback service, as the development build does.
    if (!FileVault::entries(args[2]).contains(QStringLiteral("server")))
        FileVault(args[2]).write(QStringLiteral("server"), args[3]);
    MailStore store(std::make_unique<FileVault>(args[2]), options);
    Script script{&store, args[5], args[6], args[7], args[9],
                  std::mt19937_64(args[8].toULongLong() * 1000003 + args[9].toULongLong())};
    const bool settle = args.size() > 10 && args[10] == u"settle";
    QTimer::singleShot(0, &app, [&] {
        [](Script *s, bool settling, QCoreApplication *application) -> QCoro::Task<void> {
            if (settling)
                co_await s->settle();
            else
                co_await s->run(12);
            application->quit();
        }(&script, settle, &app);
    });
    return app.exec();
}
