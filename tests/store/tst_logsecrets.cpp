// A whole session with every log category on: the log says what happened and
// holds none of the account's secrets nor any of the mail's text.
#include "awaittask.h"
#include "calllimits.h"
#include "logging.h"
#include "mainchannel.h"
#include "messagewindows.h"
#include "syncfixture.h"
#include "windowargs.h"

#include <QJsonDocument>
#include <QMutex>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Line
{
    QString category;
    QString text;
};

// A message handler runs on whichever thread logs, so appends to the list and the final take go
// through this lock.
QMutex capturedLock;
QList<Line> captured;
QtMessageHandler previousHandler = nullptr;

// Keeps messages of every category, Qt's own included, so a secret that slips into a library
// warning is caught too. Only names outside the "pellmora." prefix are passed on.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    {
        // The inner block ends the lock before the message is forwarded, so no other handler runs
        // while the mutex is held.
        QMutexLocker locker(&capturedLock);
        captured.append({category, message});
    }
    // QtTest's own output and Qt's warnings still reach the terminal.
    if (!category.startsWith(u"pellmora.") && previousHandler)
        previousHandler(type, context, message);
}

QList<Line> takeCaptured()
{
    QMutexLocker locker(&capturedLock);
    // Hands over the list and leaves an empty one behind in a single step under the lock.
    return std::exchange(captured, {});
}

// Builds a fault rule whose body is JSON text held as a string, not a nested object: an error of
// "full" gives the body {"error":"full"}.
QJsonObject fault(const QString &path, int status, const QString &error)
{
    QJsonObject error_;
    error_.insert(u"error"_s, error);
    return QJsonObject{{u"path"_s, path},
                       {u"count"_s, 1},
                       {u"status"_s, status},
                       {u"body"_s, QString::fromUtf8(QJsonDocument(error_).toJson(QJsonDocument::Compact))}};
}

} // namespace

class TestLogSecrets : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;

private Q_SLOTS:
    // Runs once, before the other tests. A failure here makes QtTest skip them, so they can count
    // on a started service.
    void initTestCase()
    {
        setTimeLimitScaleForTests(0.1);
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    // Runs after each test and each data row, also when a failed check has returned early, so
    // faults, the capturing handler and filter rules do not carry over into the next one.
    void cleanup()
    {
        fixture.service.clearFaults();
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
    }

    // Filter rules hold for the whole process, and QtTest runs slots in declaration order. This
    // test therefore comes first and checks the defaults before it turns the verbose output on.
    void categoriesAreOffByDefault()
    {
        // Categories cannot be copied, so the list holds references to them.
        for (const QLoggingCategory &category : {std::cref(lcService()), std::cref(lcSession()), std::cref(lcSync()),
                                                 std::cref(lcCache()), std::cref(lcBody()), std::cref(lcDrafts()),
                                                 std::cref(lcWindows()), std::cref(lcHost())}) {
            QVERIFY2(!category.isDebugEnabled(), category.categoryName());
            QVERIFY2(!category.isInfoEnabled(), category.categoryName());
        }
        Logging::enableVerbose();
        QVERIFY(lcSync().isDebugEnabled());
        QVERIFY(lcHost().isDebugEnabled());
    }

    // The rows fix what may stay in a logged path: plain words, numeric ids and ordinary query
    // keys. Scheme, host and port go, and each query value becomes "…", as does a segment or key
    // with an escaped address or space in it.
    void loggablePath_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("logged");
        QTest::newRow("ids") << u"http://127.0.0.1:1/api/native/messages/42/action/"_s
                             << u"/api/native/messages/42/action/"_s;
        QTest::newRow("query values") << u"http://h/api/native/search/?q=from%3Adora%40example.org&page=2"_s
                                      << u"/api/native/search/?q=…&page=…"_s;
        QTest::newRow("signed file") << u"http://h/files/?a=7&e=99&s=c2lnbmF0dXJl"_s << u"/files/?a=…&e=…&s=…"_s;
        QTest::newRow("text in a segment") << u"http://h/api/native/x/dora%40example.org/Tokyo%202026/"_s
                                           << u"/api/native/x/…/…/"_s;
        QTest::newRow("odd key") << u"http://h/p/?dora%40example.org=1"_s << u"/p/?…=…"_s;
    }

    void loggablePath()
    {
        QFETCH(QString, url);
        QFETCH(QString, logged);
        // Strict parsing makes a mistyped row an invalid URL instead of a quietly corrected one.
        QCOMPARE(Logging::loggablePath(QUrl(url, QUrl::StrictMode)), logged);
    }

    void fullSessionLogsNoSecret()
    {
        captured.clear();
        // Installed before the account exists, so sign-in and everything after it is captured.
        previousHandler = qInstallMessageHandler(capture);
        QLoggingCategory::setFilterRules(u"pellmora.*=true"_s);

        const QString email = fixture.newAccount();
        // The steps below pick these phrases by index, so add new ones at the end. Entry 14
        // contains the address in entry 13, and the first two are spelled out again in the sender
        // field.
        const QStringList mailText = {
            u"Dora Hidden"_s, u"dora.hidden@example.org"_s, u"Quarterly figures Zephyrine"_s,
            u"The vault combination is four eight fifteen"_s, u"Tangerine lagoon report"_s,
            u"Lunch with Ignatius"_s, u"ernest.private@example.net"_s, u"Draft about the orchard merger"_s,
            u"Meet me by the lighthouse"_s, u"Window draft on the pelican invoice"_s, u"fiona.quiet@example.com"_s,
            u"Marmalade shipment"_s, u"Cobblestone delivery notes"_s, u"gideon.leak@example.com"_s,
            u"Mailbox of gideon.leak@example.com is full"_s,
        };
        QJsonObject html;
        html.insert(u"from"_s, u"Dora Hidden <dora.hidden@example.org>"_s);
        html.insert(u"body"_s, mailText[3]);
        html.insert(u"html"_s, u"<p>"_s + mailText[4] + u"</p>"_s);
        const qint64 htmlId = fixture.deliver(email, mailText[2], html);
        QVERIFY(htmlId > 0);
        QVERIFY(fixture.deliver(email, mailText[5]) > 0);

        Device device(fixture.service.origin());
        // Sign in (a full sync follows), then read the HTML body.
        awaitTask(device->login(email, fixture.password, fixture.service.origin()));
        QVERIFY2(device->token, qPrintable(device->status));
        // Copied now because logout clears the token, and the search at the end still needs its
        // value.
        const QString token = *device->token;
        QCOMPARE(device->messages.size(), 2);
        awaitTask(device->loadBody(htmlId));
        QVERIFY(device->message(htmlId)->text(u"html").contains(mailText[4]));
        const QString mailboxId = device->mailboxes.first().idText();

        // A draft saved and uploaded; a message window opens on the message
        // and hands its own draft to the main window.
        const Record draft = finish(device->saveLocalDraft(mailboxId, mailText[6], QString(), QString(), mailText[7],
                                                           mailText[8], QString(), std::nullopt, std::nullopt, true));
        QVERIFY(!draft.isTrue(u"local"));
        StoreOptions options;
        options.origins.development = fixture.service.origin();
        options.dataDirectory = device.dir.path();
        MailStore window(std::make_unique<MemoryVault>(device.vault), options);
        window.cacheEnabled = false;
        window.handsDraftsToMain = true;
        // The main store has to be listening before the window saves, or the draft would be handed
        // over with nobody to receive it.
        listenToMessageWindows(device.store.get());
        finish(MessageWindows::loadWindowStore(&window, {device->message(htmlId)->json(), std::nullopt}));
        finish(window.saveLocalDraft(mailboxId, mailText[6], QString(), QString(), mailText[9], mailText[8],
                                     QString(), std::nullopt, std::nullopt, true));
        // The window's own save can finish before the main store has taken the draft in, so this
        // polls for its subject for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(device->drafts.begin(), device->drafts.end(),
                                             [&](const Record &d) { return d.text(u"subject") == mailText[9]; }),
                                 10000);

        // Sending, a refusal whose text names an address, and a sync without an answer.
        QCOMPARE(finish(device->send(mailboxId, mailText[10], mailText[11], mailText[12], {}, QString(), QString(),
                                     QString(), std::nullopt, std::nullopt, std::nullopt)),
                 std::optional<QString>());
        // Set only after the first send has gone through. The refusal text must come back to the
        // caller in full, yet stay out of the log.
        QVERIFY(fixture.service.fault(fault(u"/api/native/send/"_s, 400, mailText[14])));
        QCOMPARE(finish(device->send(mailboxId, mailText[13], mailText[11], mailText[12], {}, QString(), QString(),
                                     QString(), std::nullopt, std::nullopt, std::nullopt)),
                 std::optional<QString>(mailText[14]));
        QJsonObject drop{{u"path"_s, u"/api/native/bootstrap/"_s}, {u"count"_s, 3}, {u"drop"_s, true}};
        QVERIFY(fixture.service.fault(drop));
        finish(device->sync());
        QVERIFY(device->offline);
        fixture.service.clearFaults();

        // Read before logout. The size check also guards the search below: an empty key would turn
        // into empty strings, which every line contains.
        const QByteArray cacheKey = device.cacheKey();
        QCOMPARE(cacheKey.size(), 32);
        finish(device->logout(true));
        QVERIFY(!device->token);

        // Capture stops before the list is taken, so the checks below cannot add lines to it.
        qInstallMessageHandler(previousHandler);
        const QList<Line> lines = takeCaptured();

        QStringList secrets = mailText;
        // The key is sought in each form a log might show it in: 32 bytes make 44 Base64
        // characters ending in "=", which percent-encoding turns into "%3D", or 64 hex digits.
        secrets << email << fixture.password << token << QString::fromLatin1(cacheKey.toBase64())
                << QString::fromLatin1(cacheKey.toHex())
                << QString::fromLatin1(cacheKey.toBase64().toPercentEncoding());
        QSet<QString> categories;
        for (const Line &line : lines) {
            categories.insert(line.category);
            // Case is ignored, so a lowercased address or uppercase hex still counts as a hit.
            for (const QString &secret : std::as_const(secrets))
                QVERIFY2(!line.text.contains(secret, Qt::CaseInsensitive),
                         qPrintable(line.category + u": "_s + line.text + u" holds "_s + secret));
        }
        // So that it cannot pass by logging nothing: each part said something.
        for (const char *name : {"pellmora.service", "pellmora.session", "pellmora.sync", "pellmora.cache",
                                 "pellmora.body", "pellmora.drafts", "pellmora.windows"})
            QVERIFY2(categories.contains(QString::fromLatin1(name)), name);
        // One line from each category would satisfy the loop above, so the total must also reach
        // at least 21.
        QVERIFY(lines.size() > 20);
    }
};

// Runs on a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestLogSecrets)
#include "tst_logsecrets.moc"
