/*
 * Runs the mail service as a separate process and checks its HTTP answers, and in places its
 * database file, from a client's side. Most tests share one running service; each makes new
 * accounts in it, so they meet no leftovers from earlier tests. A typical test prepares state
 * through the control paths, calls the native API with an account's token, then reads the state
 * back through lists to see what was really stored. Tests that stop the service, use up its login
 * allowance or need other start options launch a process of their own. The shared service must
 * start first, and its clock, once moved forward, stays moved for the tests that follow.
 */
#include "serviceprocess.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Shared by the accounts made here. It contains lower-case letters, which login_data() needs: its
// upper-case form must be a different password.
const QString kPassword = u"correct horse battery"_s;
// Expected for a missing, invented, logged-out and expired token alike, so a client needs to know
// one text for "sign in again".
const QString kExpired = u"Your session has expired. Sign in again."_s;

// Reads as 0 when the answer has no status. faultDropsConnection() relies on that to recognise a
// request that got no HTTP answer.
int status(const QJsonObject &answer)
{
    return answer.value(u"status"_s).toInt();
}

// Gives an empty object when the body is missing or is not a JSON object, so chained lookups fall
// back to defaults instead of failing. Where the default would match the expected value, the tests
// pass another one, as in toBool(true) for an expected false.
QJsonObject body(const QJsonObject &answer)
{
    return answer.value(u"body"_s).toObject();
}

// Empty when the answer carries no error text, so a comparison with a real message also proves
// that an error was given.
QString errorText(const QJsonObject &answer)
{
    return body(answer).value(u"error"_s).toString();
}

// A list path with its "before" cursor; cursors are opaque text and need full encoding.
QString pagePath(const QString &path, const QString &cursor)
{
    // An empty cursor asks for the first page. The "+" in the time offset is the reason for the
    // encoding: "2026-12-13T16:17:02+00:00|5" becomes "2026-12-13T16%3A17%3A02%2B00%3A00%7C5",
    // while a bare "+" would arrive as a space.
    return cursor.isEmpty() ? path : path + u"?before="_s + QString::fromLatin1(QUrl::toPercentEncoding(cursor));
}

// Keeps the order of the array, because callers compare the result with an exact sequence or check
// that it is sorted. A record without an id shows up as 0.
QList<qint64> ids(const QJsonArray &messages)
{
    QList<qint64> out;
    for (const QJsonValue &value : messages)
        out.append(value.toObject().value(u"id"_s).toInteger());
    return out;
}

// Builds a draft as a client that has never saved it would: version 0 and a client-made id. A
// mailboxId of 0 or less becomes JSON null, meaning that no mailbox is chosen yet; such a draft
// can be saved but not sent. The fixed old updated_at lets draftVersioning() see that the service
// puts in its own time.
QJsonObject newDraft(qint64 mailboxId, const QString &to, const QString &subject)
{
    // Each call makes a new id, so two calls give two drafts. To update a stored draft, reuse the
    // same object or overwrite its id, as draftListPaging() does.
    return {{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {u"version"_s, 0},
            {u"mailbox_id"_s, mailboxId > 0 ? QJsonValue(mailboxId) : QJsonValue(QJsonValue::Null)},
            {u"recipient"_s, to},
            {u"cc"_s, QString()},
            {u"bcc"_s, QString()},
            {u"reply_to_id"_s, QJsonValue::Null},
            {u"subject"_s, subject},
            {u"body"_s, u"Body of "_s + subject},
            {u"html"_s, QString()},
            {u"updated_at"_s, u"2020-01-01T00:00:00Z"_s}};
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and calls a slot once per row
// when one with the same name plus "_data" exists. The helpers therefore stand in ordinary private
// sections. QVERIFY and QCOMPARE leave the running function at the first failure, so the lines
// after them may rely on what they checked.
class TestService : public QObject
{
    Q_OBJECT

private:
    // The shared service. It holds a waiting request for 3 seconds, and the time limits in the
    // wait tests are chosen around that number: an answer well below it means the request was
    // woken or never held.
    ServiceProcess m_service{{u"--wait-seconds"_s, u"3"_s}};
    // Counts the accounts made by makeAccount() and fixture(), for whichever service. It is never
    // reset, so addresses stay different within a run. Some tests also read it to form a unique
    // second address.
    int m_accounts = 0;

    // A signed-in account. When creation fails the whole struct stays empty, so an empty token or
    // an empty mailbox list shows the failure.
    struct Account
    {
        QString email;
        QString token;
        // Mailbox ids in the order of the bootstrap answer. Tests call first() on it, which needs
        // at least one entry.
        QList<qint64> mailboxes;
    };

    // A fresh account with its own mailboxes (default: one hosted box named like the account).
    Account makeAccount(ServiceProcess &service, const QStringList &extraAddresses = {})
    {
        Account account;
        // The counter separates accounts within a run and the process id separates runs: the third
        // account of process 4242 is user3.4242. The whole address is in lower case already, so it
        // can be compared with what the service returns.
        account.email = u"user%1.%2@pellmora.test"_s.arg(++m_accounts).arg(QCoreApplication::applicationPid());
        QJsonArray boxes{QJsonObject{{u"address"_s, account.email}, {u"provider"_s, u"pellmora"_s}}};
        // Extra addresses become further mailboxes of the same account, with another provider.
        // Tests use them to see that lists and deliveries cover more than one mailbox.
        for (const QString &address : extraAddresses)
            boxes.append(QJsonObject{{u"address"_s, address}, {u"provider"_s, u"imap"_s}, {u"label"_s, u"Other"_s}});
        // A result above 0 means the account was created. QVERIFY returns without a value and so
        // cannot be used in a function that returns one; the empty Account passes the failure to
        // the caller.
        if (service.createAccount(account.email, kPassword, boxes) <= 0)
            return {};
        account.token = service.login(account.email, kPassword);
        // Creating the account does not give the ids of its mailboxes here, so they are read with
        // the new token from the bootstrap answer.
        const QJsonObject boot = service.call("GET", u"/api/native/bootstrap/"_s, account.token);
        for (const QJsonValue &box : body(boot).value(u"mailboxes"_s).toArray())
            account.mailboxes.append(box.toObject().value(u"id"_s).toInteger());
        return account;
    }
    // A separate overload is needed because a default argument cannot name a member such as
    // m_service.
    Account makeAccount(const QStringList &extraAddresses = {}) { return makeAccount(m_service, extraAddresses); }

    // Collects the whole message list by following next_before from page to page until it is null,
    // in the order served. A status other than 200 gives an empty array, dropping the pages
    // already read, so tests that expect mail check the size or the content and not just that the
    // call returned.
    QJsonArray recentList(ServiceProcess &service, const QString &token)
    {
        QJsonArray all;
        QString cursor;
        // The bound stops the loop if the cursor never became null. With pages of up to 500
        // messages, 1000 rounds are far more than any list here needs.
        for (int page = 0; page < 1000; ++page) {
            const QJsonObject answer = service.call("GET", pagePath(u"/api/native/messages/"_s, cursor), token);
            if (status(answer) != 200)
                return {};
            for (const QJsonValue &m : body(answer).value(u"messages"_s).toArray())
                all.append(m);
            const QJsonValue next = body(answer).value(u"next_before"_s);
            // Null marks the last page. The cursor is passed on exactly as received; pagePath()
            // does the encoding.
            if (next.isNull())
                break;
            cursor = next.toString();
        }
        return all;
    }

private slots:
    // Qt Test calls this before the other tests and runs none of them when it fails, so they can
    // take a running m_service for granted.
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // The socket tests later split this origin into host and port, so it must carry an
        // explicit port.
        QVERIFY(m_service.origin().startsWith(u"http://127.0.0.1:"_s));
    }

    // In these rows a null QString means that the field is left out of the request, which is not
    // the same as sending empty text.
    void login_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<QString>("expectedError");

        QTest::newRow("exact") << u"login@pellmora.test"_s << kPassword << 200 << QString();
        // The address is matched without regard to case or surrounding spaces; login() also
        // expects the answer to carry it trimmed and in lower case.
        QTest::newRow("mixed case and spaces") << u"  LogIn@Pellmora.TEST "_s << kPassword << 200 << QString();
        QTest::newRow("wrong password") << u"login@pellmora.test"_s << u"nope"_s << 400
                                        << u"Incorrect email or password."_s;
        // Unlike the address, the password must match in case.
        QTest::newRow("password differs in case") << u"login@pellmora.test"_s << kPassword.toUpper() << 400
                                                  << u"Incorrect email or password."_s;
        // The same status and text as for a wrong password, so the answer does not reveal which
        // addresses have an account.
        QTest::newRow("unknown email") << u"nobody@pellmora.test"_s << kPassword << 400
                                       << u"Incorrect email or password."_s;
        QTest::newRow("missing password") << u"login@pellmora.test"_s << QString() << 400
                                          << u"Enter your email and password."_s;
        QTest::newRow("missing email") << QString() << kPassword << 400 << u"Enter your email and password."_s;
    }

    // Posts one login per row. A success must give a token that works at once; a failure must give
    // the expected text and no token at all.
    void login()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, expectedStatus);
        QFETCH(QString, expectedError);

        // This function runs once per row, and the static flag lets the first row create the
        // account for the others. It stays false if creation fails, so the check below then fails
        // in each row. The address is created with a capital letter to show that its case does not
        // matter at creation either.
        static bool created = false;
        if (!created)
            created = m_service.createAccount(u"Login@pellmora.test"_s, kPassword) > 0;
        QVERIFY(created);

        QJsonObject request;
        // isNull() and not isEmpty(): only a null value from the row leaves the key out.
        if (!email.isNull())
            request.insert(u"email"_s, email);
        if (!password.isNull())
            request.insert(u"password"_s, password);
        request.insert(u"device"_s, u"test"_s);
        const QJsonObject answer = m_service.call("POST", u"/api/native/login/"_s, {}, request);
        QCOMPARE(status(answer), expectedStatus);
        // Checked before the branch because errors must be JSON too, or clients could not read
        // their text.
        QVERIFY(answer.value(u"content_type"_s).toString().startsWith(u"application/json"_s));
        if (expectedStatus == 200) {
            QCOMPARE(body(answer).value(u"email"_s).toString(), u"login@pellmora.test"_s);
            const QString token = body(answer).value(u"token"_s).toString();
            QVERIFY(token.size() >= 40);
            // Uses the token in a real request, since its length alone would not show that the
            // service accepts it.
            QCOMPARE(status(m_service.call("GET", u"/api/native/bootstrap/"_s, token)), 200);
        } else {
            QCOMPARE(errorText(answer), expectedError);
            // The key itself must be absent. An empty token would satisfy a check of the value but
            // could confuse a client that only looks for the key.
            QVERIFY(!body(answer).contains(u"token"_s));
        }
    }

    // Each kind is a way of having no valid session; unauthorized() turns the word into a token or
    // an action.
    void unauthorized_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no token") << u"none"_s;
        QTest::newRow("made-up token") << u"garbage"_s;
        QTest::newRow("after logout") << u"revoked"_s;
        QTest::newRow("expired by the service") << u"expired"_s;
    }

    // Sets up three sessions: the one under test, a second one of the same account, and one of
    // another account. After the session under test is made invalid, the other two show how far
    // the effect reaches.
    void unauthorized()
    {
        QFETCH(QString, kind);
        const Account account = makeAccount();
        const Account bystander = makeAccount();
        QVERIFY(!account.token.isEmpty() && !bystander.token.isEmpty());
        // A second login gives a second, independent session and leaves the first one valid.
        const QString otherSession = m_service.login(account.email, kPassword);

        QString token = account.token;
        if (kind == u"none"_s) {
            token.clear();
        } else if (kind == u"garbage"_s) {
            token = u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"_s;
        } else if (kind == u"revoked"_s) {
            // The logout call must itself succeed with this token; from then on the same token is
            // refused.
            QCOMPARE(status(m_service.call("POST", u"/api/native/logout/"_s, token)), 200);
        } else {
            QVERIFY(m_service.expire(account.email));
        }

        // The unknown path is in the list on purpose: without a session it must answer 401 and not
        // 404, so the session is checked before the path is looked up. The wait path must likewise
        // refuse instead of holding the request.
        const QStringList paths{u"/api/native/bootstrap/"_s, u"/api/native/messages/"_s,
                                u"/api/native/wait/?after=0"_s, u"/api/native/no-such-path/"_s};
        for (const QString &path : paths) {
            const QJsonObject answer = m_service.call("GET", path, token);
            QCOMPARE(status(answer), 401);
            QCOMPARE(errorText(answer), kExpired);
            QVERIFY(answer.value(u"content_type"_s).toString().startsWith(u"application/json"_s));
        }
        // Writing needs a session as much as reading does. The draft is otherwise acceptable, so
        // the refusal can only come from the token.
        const QJsonObject post = m_service.call("POST", u"/api/native/drafts/"_s, token,
                                                newDraft(0, {}, u"x"_s));
        QCOMPARE(status(post), 401);

        // Logout ends only that session; expiry ends every session of that account only.
        const int expectedOther = kind == u"expired"_s ? 401 : 200;
        QCOMPARE(status(m_service.call("GET", u"/api/native/bootstrap/"_s, otherSession)), expectedOther);
        QCOMPARE(status(m_service.call("GET", u"/api/native/bootstrap/"_s, bystander.token)), 200);
    }

    // Creates an account, signs in, then reads every cell of every table that the database lists
    // and looks for the password and the token. The last checks prove that the search saw real
    // data, so it cannot pass on an empty or wrong file.
    void secretsNotStoredInClear()
    {
        // The process id and the unusual words make a chance match in other data very unlikely.
        // The non-ASCII letters are why the search below works on UTF-8 bytes.
        const QString password = u"Zebra-Quartz-%1-Ünïcode"_s.arg(QCoreApplication::applicationPid());
        const QString email = u"secret-holder@pellmora.test"_s;
        QVERIFY(m_service.createAccount(email, password) > 0);
        const QString token = m_service.login(email, password);
        QVERIFY(!token.isEmpty());

        const QByteArray passwordBytes = password.toUtf8();
        const QByteArray tokenBytes = token.toUtf8();
        // This value is expected in the database in place of the token, either as raw bytes or as
        // hex text.
        const QByteArray tokenHash = QCryptographicHash::hash(tokenBytes, QCryptographicHash::Sha256);
        bool sawTokenHash = false;
        int cells = 0;
        {
            // The inner block ends the life of db and of the queries before removeDatabase(). Qt
            // warns and leaves queries unusable when a connection is removed while still in use.
            auto db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"inspect"_s);
            db.setDatabaseName(m_service.databasePath());
            // The service has the same file open while this runs; a read-only connection cannot
            // change anything under it.
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            QVERIFY(db.open());
            const QStringList tables = db.tables();
            // SQLite opens a file without tables quite happily, so the expected tables are checked
            // before the scan.
            QVERIFY(tables.contains(u"accounts"_s) && tables.contains(u"tokens"_s));
            for (const QString &table : tables) {
                QSqlQuery query(db);
                // A table name cannot be bound as a query parameter, so it is put into the text as
                // a quoted identifier.
                QVERIFY(query.exec(u"SELECT * FROM \"%1\""_s.arg(table)));
                while (query.next()) {
                    for (int column = 0; column < query.record().count(); ++column) {
                        const QVariant value = query.value(column);
                        // Binary cells are compared as they are. Turning them into text first
                        // could change bytes and hide a match.
                        const QByteArray bytes = value.typeId() == QMetaType::QByteArray
                                                         ? value.toByteArray()
                                                         : value.toString().toUtf8();
                        ++cells;
                        // contains() and not equality: the secret could also sit inside a longer
                        // text such as a stored JSON document.
                        QVERIFY2(!bytes.contains(passwordBytes), qPrintable(table));
                        QVERIFY2(!bytes.contains(tokenBytes), qPrintable(table));
                        // Here the whole cell must equal the hash. One match anywhere is enough,
                        // so the flag keeps its value through the remaining cells.
                        sawTokenHash = sawTokenHash || bytes == tokenHash || bytes == tokenHash.toHex();
                    }
                }
            }
        }
        QSqlDatabase::removeDatabase(u"inspect"_s);
        // Without this check the scan would also pass if it had read no cell.
        QVERIFY(cells > 0);
        QVERIFY2(sawTokenHash, "the token should be kept as its SHA-256 hash");
    }

    // Fills the list to 1102 messages and walks it page by page: 1100 in the account's own inbox
    // plus one inbox and one sent message in its second mailbox. Mail in three other folders and
    // in another account is added as well and must not appear.
    void messagePaging()
    {
        // Read before makeAccount() raises the counter. The address differs from the account's own
        // because its form is different, so only its uniqueness among the second addresses
        // matters.
        const QString second = u"paging-other%1@imap.example"_s.arg(m_accounts);
        const Account account = makeAccount({second});
        const Account stranger = makeAccount();
        QCOMPARE(account.mailboxes.size(), 2);
        const QString inbox = account.email;

        const QJsonObject bulk = m_service.control(u"/control/bulk/"_s, {{u"to"_s, inbox}, {u"count"_s, 1100}});
        // The ids of a bulk delivery are consecutive: 1100 messages span a difference of 1099.
        QVERIFY(bulk.value(u"last_id"_s).toInteger() - bulk.value(u"first_id"_s).toInteger() == 1099);
        int expected = 1100;
        for (const QString &folder : {u"inbox"_s, u"sent"_s}) {
            // These two go to the second mailbox, which proves that the list joins mailboxes. The
            // HTML body is there so that the check for a missing html field below has something to
            // detect.
            QVERIFY(m_service.control(u"/control/deliver/"_s, {{u"to"_s, second}, {u"subject"_s, folder},
                                                               {u"folder"_s, folder}, {u"html"_s, u"<b>x</b>"_s}})
                            .contains(u"id"_s));
            ++expected;
        }
        // Archive, junk and trash lie outside the default list, so these do not raise the expected
        // count.
        for (const QString &folder : {u"archive"_s, u"junk"_s, u"trash"_s}) {
            QVERIFY(m_service.control(u"/control/deliver/"_s, {{u"to"_s, inbox}, {u"subject"_s, folder},
                                                               {u"folder"_s, folder}})
                            .contains(u"id"_s));
        }
        // Mail of another account in the same database, to show that the list is limited to the
        // account of the token.
        QVERIFY(m_service.deliver(stranger.email, u"x@example.com"_s, u"not yours"_s, u"-"_s) > 0);

        QList<int> pageSizes;
        QList<qint64> seen;
        QString cursor;
        // Three pages are expected. The bound of ten only keeps a cursor that never ends from
        // hanging the test.
        for (int guard = 0; guard < 10; ++guard) {
            const QJsonObject answer = m_service.call("GET", pagePath(u"/api/native/messages/"_s, cursor), account.token);
            QCOMPARE(status(answer), 200);
            const QJsonArray page = body(answer).value(u"messages"_s).toArray();
            pageSizes.append(int(page.size()));
            for (const QJsonValue &value : page) {
                const QJsonObject m = value.toObject();
                // List records leave the HTML body out, which keeps pages small; messageDetail()
                // shows where it is served.
                QVERIFY(!m.contains(u"html"_s));
                const QString folder = m.value(u"folder"_s).toString();
                QVERIFY2(folder == u"inbox"_s || folder == u"sent"_s, qPrintable(folder));
                QVERIFY(account.mailboxes.contains(m.value(u"mailbox_id"_s).toInteger()));
            }
            seen += ids(page);
            const QJsonValue next = body(answer).value(u"next_before"_s);
            if (next.isNull())
                break;
            // The expected cursor is built from the last record of the page: its received_at loses
            // the final "Z" and gains "+00:00|" and the id. A time of 2026-12-13T16:17:02Z with id
            // 5 gives "2026-12-13T16:17:02+00:00|5".
            QVERIFY(next.isString());
            // Opaque like a real service's: the last record's time with an offset, and its position.
            QCOMPARE(next.toString(), page.last().toObject().value(u"received_at"_s).toString().chopped(1)
                                              + u"+00:00|"_s + QString::number(seen.last()));
            cursor = next.toString();
        }
        // Full pages hold 500 messages, so 1102 split into 500, 500 and 102.
        QCOMPARE(pageSizes, (QList<int>{500, 500, expected - 1000}));
        QCOMPARE(seen.size(), expected);
        // A set drops duplicates, so an equal size means that no message was served twice where
        // two pages meet.
        QCOMPARE(QSet<qint64>(seen.cbegin(), seen.cend()).size(), expected);
        // Walking the ids backwards must give rising values, which means that the list itself runs
        // from newest to oldest.
        QVERIFY(std::is_sorted(seen.crbegin(), seen.crend()));

        // An unreadable cursor is an error. Falling back to the first page would send a client
        // round in circles.
        QCOMPARE(status(m_service.call("GET", u"/api/native/messages/?before=abc"_s, account.token)), 400);
        // A "+" left unencoded reads as a space, as on any web server: not a cursor.
        QCOMPARE(status(m_service.call("GET", u"/api/native/messages/?before=2026-12-13T16:17:02+00:00|5"_s,
                                       account.token)),
                 400);
    }

    // Reads changes the other way round from the message list: oldest first, after a given id, 100
    // at a time. There is no cursor field; the client continues from the last id it saw and stops
    // at an empty page.
    void changesPaging()
    {
        const Account account = makeAccount();
        const QJsonObject bulk = m_service.control(u"/control/bulk/"_s, {{u"to"_s, account.email}, {u"count"_s, 250}});
        const qint64 first = bulk.value(u"first_id"_s).toInteger();
        QVERIFY(first > 0);
        // Delivered after the bulk messages, so it would come last if changes included the trash.
        // The comparison with last_id at the end shows that it does not.
        QVERIFY(m_service.control(u"/control/deliver/"_s, {{u"to"_s, account.email}, {u"folder"_s, u"trash"_s}})
                        .contains(u"id"_s));

        QList<qint64> seen;
        QList<int> sizes;
        // The bound is exclusive: starting one below the first id makes that message the first one
        // returned.
        qint64 after = first - 1;
        for (int guard = 0; guard < 10; ++guard) {
            const QJsonObject answer =
                    m_service.call("GET", u"/api/native/changes/?after=%1"_s.arg(after), account.token);
            QCOMPARE(status(answer), 200);
            const QList<qint64> page = ids(body(answer).value(u"messages"_s).toArray());
            // With 250 messages, the first three requests return 100, 100 and 50, and the fourth
            // returns none.
            if (page.isEmpty())
                break;
            sizes.append(int(page.size()));
            seen += page;
            after = page.last();
        }
        QCOMPARE(sizes, (QList<int>{100, 100, 50}));
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
        QCOMPARE(seen.first(), first);
        QCOMPARE(seen.last(), bulk.value(u"last_id"_s).toInteger());
    }

    // Reads one message back in full and compares it with what was delivered, including text
    // outside ASCII, then asks for the same id from another account.
    void messageDetail()
    {
        const Account owner = makeAccount();
        const Account other = makeAccount();
        const qint64 id = m_service.control(u"/control/deliver/"_s,
                                            {{u"to"_s, owner.email},
                                             {u"from"_s, u"Jürgen Weiß <j@example.com>"_s},
                                             {u"subject"_s, u"مساءُ الخير — اجتماع الأسبوع"_s},
                                             {u"body"_s, u"  Line one\n\n  line   two  "_s},
                                             {u"html"_s, u"<p>Line one</p>"_s}})
                                  .value(u"id"_s)
                                  .toInteger();
        QVERIFY(id > 0);

        const QJsonObject answer = m_service.call("GET", u"/api/native/messages/%1/"_s.arg(id), owner.token);
        QCOMPARE(status(answer), 200);
        const QJsonObject m = body(answer).value(u"message"_s).toObject();
        QCOMPARE(m.value(u"id"_s).toInteger(), id);
        QCOMPARE(m.value(u"subject"_s).toString(), u"مساءُ الخير — اجتماع الأسبوع"_s);
        QCOMPARE(m.value(u"sender"_s).toString(), u"Jürgen Weiß <j@example.com>"_s);
        QCOMPARE(m.value(u"address"_s).toString(), owner.email);
        QCOMPARE(m.value(u"html"_s).toString(), u"<p>Line one</p>"_s);
        QCOMPARE(m.value(u"has_html"_s).toBool(), true);
        // The preview comes from the plain body with outer spaces removed and each run of spaces
        // and line breaks reduced to one space: "  Line one\n\n  line   two  " becomes "Line one
        // line two".
        QCOMPARE(m.value(u"preview"_s).toString(), u"Line one line two"_s);
        QCOMPARE(m.value(u"is_read"_s).toBool(), false);
        QVERIFY(m.value(u"snoozed_until"_s).isNull());
        // Qt::ISODate reads the final "Z" as UTC, so the comparison below does not depend on the
        // local time zone.
        const QDateTime received = QDateTime::fromString(m.value(u"received_at"_s).toString(), Qt::ISODate);
        QVERIFY(m.value(u"received_at"_s).toString().endsWith(u'Z'));
        // Allows a minute in either direction, enough for a slow run but too little for a time
        // stored in the wrong zone, which would be off by much more.
        QVERIFY(qAbs(received.secsTo(QDateTime::currentDateTimeUtc())) < 60);

        // Another account gets 404, as for a message that does not exist, so the answer does not
        // confirm that the id is in use.
        const QJsonObject foreign = m_service.call("GET", u"/api/native/messages/%1/"_s.arg(id), other.token);
        QCOMPARE(status(foreign), 404);
        QCOMPARE(errorText(foreign), u"Message not found."_s);
    }

    // With after set one below the delivered id, the message already counts as newer when the
    // request arrives. The answer must then come well before the 3 second hold ends.
    void waitAnswersAtOnceWhenNewerMailExists()
    {
        const Account account = makeAccount();
        const qint64 id = m_service.deliver(account.email, u"a@example.com"_s, u"s"_s, u"b"_s);
        QElapsedTimer timer;
        timer.start();
        const QJsonObject answer = m_service.call("GET", u"/api/native/wait/?after=%1"_s.arg(id - 1), account.token);
        QCOMPARE(status(answer), 200);
        QCOMPARE(body(answer).value(u"new"_s).toBool(), true);
        QVERIFY(timer.elapsed() < 1500);
    }

    // Keeps one waiting request open and checks three things in turn: other requests are still
    // answered, unrelated mail does not end the wait, and the right mail ends it quickly. The
    // steps before the last delivery must fit into the 3 second hold, or the wait would end by
    // itself.
    void waitWakesOnDeliveryWhileOtherRequestsProceed()
    {
        const Account account = makeAccount();
        const Account other = makeAccount();
        const qint64 last = m_service.deliver(account.email, u"a@example.com"_s, u"first"_s, u"b"_s);
        QVERIFY(last > 0);

        // send() returns without waiting for the answer, so the request stays open while the test
        // goes on. The pointer owns the reply and deletes it on any early return.
        std::unique_ptr<QNetworkReply> waiting(
                m_service.send("GET", u"/api/native/wait/?after=%1"_s.arg(last), account.token));
        // The held poll must not block other requests, including from the same account.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(status(m_service.call("GET", u"/api/native/bootstrap/"_s, account.token)), 200);
        QCOMPARE(status(m_service.call("GET", u"/api/native/messages/"_s, account.token)), 200);
        QVERIFY(timer.elapsed() < 2500); // a blocked loop would take the whole 3 s poll
        // Shows that the request is really being held; otherwise the wake-up checks below would
        // prove nothing.
        QVERIFY(!waiting->isFinished());

        // Mail for someone else does not wake it; mail in a folder outside the list neither.
        QVERIFY(m_service.deliver(other.email, u"a@example.com"_s, u"other"_s, u"b"_s) > 0);
        QVERIFY(m_service.control(u"/control/deliver/"_s, {{u"to"_s, account.email}, {u"folder"_s, u"junk"_s}})
                        .contains(u"id"_s));
        // waitFor() gives false when the reply has not finished in time. The 300 ms give a wrong
        // wake-up a chance to arrive.
        QVERIFY(!ServiceProcess::waitFor(waiting.get(), 300));

        // Restarted so that the limit below measures the time from this delivery and not from the
        // start of the wait.
        timer.restart();
        QVERIFY(m_service.deliver(account.email, u"a@example.com"_s, u"second"_s, u"b"_s) > last);
        QVERIFY(ServiceProcess::waitFor(waiting.get(), 1500));
        QVERIFY(timer.elapsed() < 1500);
        const QJsonObject answer = ServiceProcess::result(waiting.get());
        QCOMPARE(status(answer), 200);
        // A wait that runs out also answers 200, but with new set to false. This field tells a
        // wake-up from a timeout.
        QCOMPARE(body(answer).value(u"new"_s).toBool(), true);
    }

    // The account has no mail, so even after=0 finds nothing newer and the request is held for its
    // full time.
    void waitTimesOutWithoutMail()
    {
        const Account account = makeAccount();
        QElapsedTimer timer;
        timer.start();
        const QJsonObject answer = m_service.call("GET", u"/api/native/wait/?after=0"_s, account.token, {}, 10000);
        QCOMPARE(status(answer), 200);
        // The default of true makes a missing field fail here instead of passing as the expected
        // false.
        QCOMPARE(body(answer).value(u"new"_s).toBool(true), false);
        // The lower limit proves that the request was held, the upper one that it ended near 3
        // seconds; the gaps leave room for timer precision and a busy machine. On failure the
        // measured time is printed.
        QVERIFY2(timer.elapsed() >= 2500 && timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
    }

    // Follows one draft through its life: first save, update, conflict, the same id in another
    // account, and a refused mailbox. The rule throughout is that a save must name the version now
    // stored, and the service answers with the next one.
    void draftVersioning()
    {
        const Account account = makeAccount();
        const Account other = makeAccount();
        QJsonObject draft = newDraft(account.mailboxes.first(), u"someone@example.com"_s, u"Plans"_s);
        // A version sent for a draft that the service does not know has no effect: the first save
        // is stored as version 1, not 7 or 8.
        draft.insert(u"version"_s, 7);
        // "local" holds state of one device and must not come back from the service, while an
        // unknown field such as client_extra is kept, so a newer client loses nothing.
        draft.insert(u"local"_s, QJsonObject{{u"dirty"_s, true}});
        draft.insert(u"client_extra"_s, u"kept"_s);

        QJsonObject answer = m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft);
        QCOMPARE(status(answer), 200);
        QJsonObject stored = body(answer).value(u"draft"_s).toObject();
        QCOMPARE(stored.value(u"version"_s).toInt(), 1);
        QVERIFY(!stored.contains(u"local"_s));
        QCOMPARE(stored.value(u"client_extra"_s).toString(), u"kept"_s);
        QCOMPARE(stored.value(u"id"_s).toString(), draft.value(u"id"_s).toString());
        // The time sent by the client is replaced by the service's own.
        QVERIFY(stored.value(u"updated_at"_s).toString() != u"2020-01-01T00:00:00Z"_s);
        QVERIFY(stored.value(u"updated_at"_s).toString().endsWith(u'Z'));

        // Names the version now stored, so the save is accepted and the version goes from 1 to 2.
        draft.insert(u"version"_s, 1);
        draft.insert(u"subject"_s, u"Plans v2"_s);
        answer = m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft);
        QCOMPARE(status(answer), 200);
        QCOMPARE(body(answer).value(u"draft"_s).toObject().value(u"version"_s).toInt(), 2);

        // A second device still on version 1 loses and is shown the current copy.
        draft.insert(u"subject"_s, u"stale edit"_s);
        // The object still says version 1 while 2 is stored. The service refuses to overwrite and
        // returns its copy under "current", from which a client can settle the conflict without
        // another request.
        answer = m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft);
        QCOMPARE(status(answer), 409);
        QCOMPARE(errorText(answer), u"This draft changed on another device."_s);
        const QJsonObject current = body(answer).value(u"current"_s).toObject();
        QCOMPARE(current.value(u"version"_s).toInt(), 2);
        QCOMPARE(current.value(u"subject"_s).toString(), u"Plans v2"_s);

        // Same client id from another account is a different draft.
        QJsonObject foreign = draft;
        foreign.insert(u"mailbox_id"_s, other.mailboxes.first());
        // It sends version 1 for an id that this account has never saved, and gets a first save
        // with version 1 rather than a conflict. Draft ids therefore count per account.
        answer = m_service.call("POST", u"/api/native/drafts/"_s, other.token, foreign);
        QCOMPARE(status(answer), 200);
        QCOMPARE(body(answer).value(u"draft"_s).toObject().value(u"version"_s).toInt(), 1);

        // Sending from a mailbox of another account is refused.
        QJsonObject wrongBox = newDraft(other.mailboxes.first(), u"x@example.com"_s, u"wrong box"_s);
        answer = m_service.call("POST", u"/api/native/drafts/"_s, account.token, wrongBox);
        QCOMPARE(status(answer), 400);
        QCOMPARE(errorText(answer), u"Choose a mailbox to send from."_s);

        const QJsonObject list = m_service.call("GET", u"/api/native/drafts/"_s, account.token);
        const QJsonArray drafts = body(list).value(u"drafts"_s).toArray();
        // One draft remains: neither the stale edit nor the draft with the foreign mailbox left
        // anything behind.
        QCOMPARE(drafts.size(), 1);
        QCOMPARE(drafts.first().toObject().value(u"subject"_s).toString(), u"Plans v2"_s);
        QVERIFY(!drafts.first().toObject().contains(u"local"_s));
        // A list that fits on one page carries no cursor.
        QVERIFY(body(list).value(u"next_before"_s).isNull());
    }

    // Saves 205 drafts, edits the oldest, and expects pages of 200 and 5 in exact order, most
    // recently changed first.
    void draftListPaging()
    {
        const Account account = makeAccount();
        // The expected list order, newest first, which is why each new id is put at the front.
        QStringList order;
        for (int i = 0; i < 205; ++i) {
            const QJsonObject draft = newDraft(0, {}, u"draft %1"_s.arg(i));
            QCOMPARE(status(m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft)), 200);
            order.prepend(draft.value(u"id"_s).toString());
        }
        // Updating the oldest draft moves it to the front.
        QJsonObject oldest = newDraft(0, {}, u"draft 0 edited"_s);
        // order.last() is the first draft made. With its id and its current version 1, this save
        // is an update and not a new draft.
        oldest.insert(u"id"_s, order.last());
        oldest.insert(u"version"_s, 1);
        QCOMPARE(status(m_service.call("POST", u"/api/native/drafts/"_s, account.token, oldest)), 200);
        order.move(order.size() - 1, 0);

        QStringList seen;
        QList<int> sizes;
        QString cursor;
        for (int guard = 0; guard < 5; ++guard) {
            const QJsonObject answer = m_service.call("GET", pagePath(u"/api/native/drafts/"_s, cursor), account.token);
            QCOMPARE(status(answer), 200);
            const QJsonArray page = body(answer).value(u"drafts"_s).toArray();
            sizes.append(int(page.size()));
            for (const QJsonValue &d : page)
                seen.append(d.toObject().value(u"id"_s).toString());
            if (body(answer).value(u"next_before"_s).isNull())
                break;
            cursor = body(answer).value(u"next_before"_s).toString();
        }
        QCOMPARE(sizes, (QList<int>{200, 5}));
        // Comparing the complete sequence also shows that no draft was skipped or repeated between
        // the two pages.
        QCOMPARE(seen, order);
    }

    // The first column is a key word that sendRejects() turns into one defect in an otherwise
    // valid request. An empty expected error means that the exact text is not checked, only that
    // there is one.
    void sendRejects_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<QString>("expectedError");
        QTest::newRow("unknown draft") << u"unknown"_s << 404 << u"Draft not found."_s;
        QTest::newRow("stale version") << u"version"_s << 409 << u"This draft changed on another device."_s;
        QTest::newRow("no mailbox") << u"mailbox"_s << 400 << u"Choose a mailbox to send from."_s;
        QTest::newRow("no recipients") << u"recipients"_s << 400 << u"Add at least one recipient."_s;
        // A name without an address counts as no recipient, so the text is the same as for an
        // empty field.
        QTest::newRow("only a name, no address") << u"name-only"_s << 400 << u"Add at least one recipient."_s;
        QTest::newRow("bad attachment") << u"base64"_s << 400 << QString();
        // A schedule or file list that cannot be read is refused, never sent at once.
        QTest::newRow("send_at not a time") << u"send_at text"_s << 400 << u"The send time is not valid."_s;
        QTest::newRow("send_at without a zone") << u"send_at local"_s << 400 << u"The send time is not valid."_s;
        QTest::newRow("send_at a number") << u"send_at number"_s << 400 << u"The send time is not valid."_s;
        QTest::newRow("attachments not a list") << u"attachments object"_s << 400 << u"Attachments must be a list."_s;
        QTest::newRow("attachment not an object") << u"attachment text"_s << 400 << u"An attachment could not be read."_s;
        QTest::newRow("too many attachments") << u"attachment count"_s << 400 << u"Attach at most 20 files."_s;
        // Two files of 13 MiB each make 26 MiB, over the limit together though not singly. As
        // base64 they take about 36.4 million bytes, still below the 40 MiB limit for a whole
        // request, so this row reaches the attachment check.
        QTest::newRow("attachments too large") << u"attachment size"_s << 400 << u"Attachments may be 25 MB at most."_s;
        QTest::newRow("too many recipients") << u"recipient count"_s << 400 << u"Send to at most 500 recipients."_s;
    }

    // Saves a draft, tries to send it with the one defect named by the row, and checks that the
    // refusal changed nothing: no message was made and the draft is still listed.
    void sendRejects()
    {
        QFETCH(QString, problem);
        QFETCH(int, expectedStatus);
        QFETCH(QString, expectedError);
        const Account account = makeAccount();

        QStringList many;
        // The loop includes 500 and so makes 501 addresses, one more than allowed. Joined they
        // take 8906 characters, well below the limit for the recipient field, so the draft itself
        // can still be saved.
        for (int i = 0; i <= 500; ++i)
            many.append(u"r%1@example.com"_s.arg(i));
        QJsonObject draft = newDraft(problem == u"mailbox"_s ? 0 : account.mailboxes.first(),
                                     problem == u"recipients"_s        ? QString()
                                     : problem == u"name-only"_s       ? u"Just A Name"_s
                                     : problem == u"recipient count"_s ? many.join(u", "_s)
                                                                       : account.email,
                                     u"to send"_s);
        // Saving succeeds even without a mailbox or recipients. These are required when sending,
        // not while a draft is being written.
        QCOMPARE(status(m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft)), 200);

        // The draft has just been saved as version 1, so 1 is right and 5 is out of date or from
        // nowhere; the service treats both mismatches as a conflict.
        QJsonObject send{{u"id"_s, problem == u"unknown"_s ? u"no-such-draft"_s : draft.value(u"id"_s).toString()},
                         {u"version"_s, problem == u"version"_s ? 5 : 1}};
        // Makes a valid attachment, so that in the rows using it only the number, the size or the
        // surrounding structure is wrong.
        auto file = [](const QByteArray &data) {
            return QJsonObject{{u"name"_s, u"a.txt"_s}, {u"type"_s, u"text/plain"_s},
                               {u"data"_s, QString::fromLatin1(data.toBase64())}};
        };
        if (problem == u"base64"_s)
            send.insert(u"attachments"_s,
                        QJsonArray{QJsonObject{{u"name"_s, u"a.txt"_s}, {u"type"_s, u"text/plain"_s},
                                               {u"data"_s, u"@@not base64@@"_s}}});
        else if (problem == u"send_at text"_s)
            send.insert(u"send_at"_s, u"tomorrow at noon"_s);
        else if (problem == u"send_at local"_s)
            send.insert(u"send_at"_s, u"2030-01-01T10:00:00"_s);
        else if (problem == u"send_at number"_s)
            send.insert(u"send_at"_s, 1893456000);
        else if (problem == u"attachments object"_s)
            send.insert(u"attachments"_s, file("x"));
        else if (problem == u"attachment text"_s)
            send.insert(u"attachments"_s, QJsonArray{u"a.txt"_s});
        else if (problem == u"attachment count"_s) {
            // 21 small files exceed the limit of 20 by one while their total size stays tiny, so
            // the count alone causes the refusal.
            QJsonArray files;
            for (int i = 0; i < 21; ++i)
                files.append(file("x"));
            send.insert(u"attachments"_s, files);
        }
        else if (problem == u"attachment size"_s)
            send.insert(u"attachments"_s, QJsonArray{file(QByteArray(13 << 20, 'a')), file(QByteArray(13 << 20, 'b'))});
        const QJsonObject answer = m_service.call("POST", u"/api/native/send/"_s, account.token, send);
        QCOMPARE(status(answer), expectedStatus);
        if (!expectedError.isEmpty())
            QCOMPARE(errorText(answer), expectedError);
        // Applies to each row, including the one whose exact text is left open: a refusal must
        // always give the user something to read.
        QVERIFY(!errorText(answer).isEmpty());
        // Nothing was sent, the draft is still there.
        QCOMPARE(recentList(m_service, account.token).size(), 0);
        QCOMPARE(body(m_service.call("GET", u"/api/native/drafts/"_s, account.token)).value(u"drafts"_s).toArray().size(),
                 1);
    }

    // Sends one message with an attachment to several kinds of recipient and follows it
    // everywhere: two waiting clients wake, the sender gets a sent copy, each recipient mailbox
    // gets an inbox copy, and the draft disappears.
    void sendDeliversAcrossAccountsAndWakesWaiter()
    {
        const Account sender = makeAccount();
        // The next makeAccount() call raises the counter by one, so this address carries the
        // recipient's own number: if the sender is number 7, both the recipient account and its
        // second box use 8.
        const QString recipientSecond = u"second-box%1@imap.example"_s.arg(m_accounts + 1);
        const Account recipient = makeAccount({recipientSecond});
        const Account hidden = makeAccount();
        QCOMPARE(recipient.mailboxes.size(), 2);

        // Both accounts are still empty, so after=0 keeps these requests open until the message
        // arrives.
        std::unique_ptr<QNetworkReply> waiting(
                m_service.send("GET", u"/api/native/wait/?after=0"_s, recipient.token));
        std::unique_ptr<QNetworkReply> hiddenWaiting(
                m_service.send("GET", u"/api/native/wait/?after=0"_s, hidden.token));

        // The comma inside the quoted name must not split the entry in two, and the upper-case
        // address must still find its mailbox. The outsider has no mailbox here; its presence must
        // not stop the delivery to the others.
        QJsonObject draft = newDraft(sender.mailboxes.first(),
                                     u"\"Doe, Jane\" <%1>, outsider@example.com"_s.arg(recipient.email.toUpper()),
                                     u"Hello there ✉️"_s);
        draft.insert(u"cc"_s, u"Second <%1>"_s.arg(recipientSecond));
        // The Bcc recipient is a separate account, so its wake-up and its single message can be
        // observed on their own.
        draft.insert(u"bcc"_s, hidden.email);
        QCOMPARE(status(m_service.call("POST", u"/api/native/drafts/"_s, sender.token, draft)), 200);

        const QByteArray fileData("col1,col2\n1,2\n");
        const QJsonObject answer = m_service.call(
                "POST", u"/api/native/send/"_s, sender.token,
                {{u"id"_s, draft.value(u"id"_s)},
                 {u"version"_s, 1},
                 {u"attachments"_s, QJsonArray{QJsonObject{{u"name"_s, u"data.csv"_s},
                                                           {u"type"_s, u"text/csv"_s},
                                                           {u"data"_s, QString::fromLatin1(fileData.toBase64())}}}}});
        QCOMPARE(status(answer), 200);
        // The default of true makes a missing field fail. Without send_at the message goes out at
        // once.
        QCOMPARE(body(answer).value(u"scheduled"_s).toBool(true), false);

        QVERIFY(ServiceProcess::waitFor(waiting.get(), 1500));
        QCOMPARE(body(ServiceProcess::result(waiting.get())).value(u"new"_s).toBool(), true);
        QVERIFY(ServiceProcess::waitFor(hiddenWaiting.get(), 1500));
        QCOMPARE(body(ServiceProcess::result(hiddenWaiting.get())).value(u"new"_s).toBool(), true);

        const QJsonArray sent = recentList(m_service, sender.token);
        // One sent copy, however many recipients there are.
        QCOMPARE(sent.size(), 1);
        const QJsonObject sentCopy = sent.first().toObject();
        QCOMPARE(sentCopy.value(u"folder"_s).toString(), u"sent"_s);
        QCOMPARE(sentCopy.value(u"is_read"_s).toBool(), true);
        QCOMPARE(sentCopy.value(u"has_attachments"_s).toBool(), true);
        QCOMPARE(sentCopy.value(u"subject"_s).toString(), u"Hello there ✉️"_s);

        // One inbox copy per recipient mailbox, To and Cc both reached.
        const QJsonArray received = recentList(m_service, recipient.token);
        // The recipient owns both the To and the Cc address, and each of the two mailboxes gets
        // its own copy.
        QCOMPARE(received.size(), 2);
        QSet<qint64> boxes;
        for (const QJsonValue &value : received) {
            const QJsonObject m = value.toObject();
            QCOMPARE(m.value(u"folder"_s).toString(), u"inbox"_s);
            QCOMPARE(m.value(u"is_read"_s).toBool(), false);
            QCOMPARE(m.value(u"has_attachments"_s).toBool(), true);
            QCOMPARE(m.value(u"subject"_s).toString(), u"Hello there ✉️"_s);
            // The sent copy is stored before the inbox copies, so it has the lowest id.
            QVERIFY(m.value(u"id"_s).toInteger() > sentCopy.value(u"id"_s).toInteger());
            boxes.insert(m.value(u"mailbox_id"_s).toInteger());
        }
        // Comparing sets shows that the two copies lie in different mailboxes, whatever their
        // order in the list.
        QCOMPARE(boxes, QSet<qint64>(recipient.mailboxes.cbegin(), recipient.mailboxes.cend()));
        QCOMPARE(recentList(m_service, hidden.token).size(), 1);

        // The draft is gone, so sending it again fails.
        QCOMPARE(body(m_service.call("GET", u"/api/native/drafts/"_s, sender.token)).value(u"drafts"_s).toArray().size(),
                 0);
        // The request repeats the id and version that worked before. Sending removes the draft, so
        // a repeated request cannot deliver the message twice.
        QCOMPARE(status(m_service.call("POST", u"/api/native/send/"_s, sender.token,
                                       {{u"id"_s, draft.value(u"id"_s)}, {u"version"_s, 1}})),
                 404);
    }

    // Uses a service of its own because it stops and restarts it, which would disturb the accounts
    // and requests of the shared one. The first message falls due while the service runs, the
    // second while it is down.
    void scheduledSendDeliversOnTimeAndAfterRestart()
    {
        ServiceProcess service;
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        const Account sender = makeAccount(service);
        const Account recipient = makeAccount(service);
        QVERIFY(!sender.token.isEmpty() && !recipient.token.isEmpty());

        // Saves a draft and sends it with a time in the future. It returns that time, or an
        // invalid QDateTime if any step fails, because the checking macros cannot be used in a
        // lambda that returns a value; callers test isValid().
        auto schedule = [&](const QString &subject, qint64 delayMs) -> QDateTime {
            const QJsonObject draft = newDraft(sender.mailboxes.first(), recipient.email, subject);
            if (status(service.call("POST", u"/api/native/drafts/"_s, sender.token, draft)) != 200)
                return {};
            // Taken in UTC, so the text ends in "Z". A send time without a zone would be refused,
            // as sendRejects() shows.
            const QDateTime at = QDateTime::currentDateTimeUtc().addMSecs(delayMs);
            const QJsonObject answer = service.call(
                    "POST", u"/api/native/send/"_s, sender.token,
                    {{u"id"_s, draft.value(u"id"_s)}, {u"version"_s, 1},
                     {u"send_at"_s, at.toString(Qt::ISODateWithMs)}});
            const QJsonObject copy = body(answer).value(u"draft"_s).toObject();
            // The answer must say that the message is scheduled and return the draft with its
            // send_at, from which a client can show the pending time.
            if (status(answer) != 200 || !body(answer).value(u"scheduled"_s).toBool()
                || copy.value(u"send_at"_s).toString().isEmpty())
                return {};
            return at;
        };
        // Subjects of the recipient's current list, read anew on each call so that it can be used
        // in a repeated check.
        auto subjects = [&]() {
            QStringList out;
            for (const QJsonValue &m : recentList(service, recipient.token))
                out.append(m.toObject().value(u"subject"_s).toString());
            return out;
        };

        // While running: nothing before send_at, delivered soon after.
        const QDateTime first = schedule(u"while running"_s, 1500);
        QVERIFY(first.isValid());
        QVERIFY(subjects().isEmpty());
        // Until it is due, a scheduled message stays among the sender's drafts.
        QCOMPARE(body(service.call("GET", u"/api/native/drafts/"_s, sender.token)).value(u"drafts"_s).toArray().size(), 1);
        // Repeats the check for up to 5 seconds, so the test goes on as soon as the message
        // arrives instead of sleeping for a fixed time.
        QTRY_VERIFY_WITH_TIMEOUT(subjects().contains(u"while running"_s), 5000);
        // Together with the check above this brackets the delivery: it has happened, and not
        // before the agreed time.
        QVERIFY(QDateTime::currentDateTimeUtc() >= first);
        QCOMPARE(body(service.call("GET", u"/api/native/drafts/"_s, sender.token)).value(u"drafts"_s).toArray().size(), 0);

        // Falls due while the service is down: delivered as soon as it is back.
        const QDateTime second = schedule(u"while stopped"_s, 800);
        QVERIFY(second.isValid());
        // Must come within the 800 ms, so that the message is still unsent when the process ends.
        service.stop();
        // Lets the send time pass while no service is running. Restarting sooner would only repeat
        // the first case.
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTimeUtc() > second, 5000);
        QVERIFY(service.restart());
        // Checked once, without waiting: the overdue message must already be in the first list
        // read after the restart.
        QVERIFY(subjects().contains(u"while stopped"_s));
        // The first message was not delivered again after the restart.
        QCOMPARE(subjects().size(), 2);
    }

    // Each size is one above the limit of its field, so draftFieldLimits() can also test the limit
    // itself with size - 1. The last row has no limit of its own for the field; it makes the whole
    // draft too large and gets 413 instead of 400.
    void draftFieldLimits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<QString>("expectedError");
        QTest::newRow("subject") << u"subject"_s << 2001 << 400 << u"The subject is too long."_s;
        QTest::newRow("recipients") << u"recipient"_s << 20001 << 400 << u"The recipient list is too long."_s;
        QTest::newRow("bcc") << u"bcc"_s << 20001 << 400 << u"The recipient list is too long."_s;
        QTest::newRow("body") << u"body"_s << 1000001 << 400 << u"The message is too long."_s;
        QTest::newRow("html") << u"html"_s << 4000001 << 400 << u"The message is too long."_s;
        QTest::newRow("whole draft") << u"client_extra"_s << 9 * 1024 * 1024 << 413 << u"This draft is too large."_s;
    }

    // First saves the draft with the oversized field and expects nothing stored, then saves the
    // same draft with the largest allowed size.
    void draftFieldLimits()
    {
        QFETCH(QString, field);
        QFETCH(int, size);
        QFETCH(int, expectedStatus);
        QFETCH(QString, expectedError);
        const Account account = makeAccount();
        QJsonObject draft = newDraft(account.mailboxes.first(), account.email, u"big"_s);
        // insert() replaces the value that newDraft() set, or adds the field if it was not there.
        draft.insert(field, QString(size, u'x'));
        const QJsonObject answer = m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft);
        QCOMPARE(status(answer), expectedStatus);
        QCOMPARE(errorText(answer), expectedError);
        QCOMPARE(body(m_service.call("GET", u"/api/native/drafts/"_s, account.token)).value(u"drafts"_s).toArray().size(),
                 0);
        // At the limit it is stored.
        draft.insert(field, QString(field == u"client_extra"_s ? 1000 : size - 1, u'x'));
        // For the subject this is 2000 characters after 2001 were refused. Version 0 is still
        // right, because the refused save stored nothing.
        QCOMPARE(status(m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft)), 200);
    }

    // Refused from the headers alone: the body is never sent here, yet the answer comes.
    void oversizedRequestRefusedFromHeaders_data()
    {
        // The framing is the header that describes the length of the body; the rest of the request
        // is the same in each row.
        QTest::addColumn<QByteArray>("framing");
        QTest::addColumn<QByteArray>("expectedStatusLine");
        QTest::addColumn<QString>("expectedError");
        // 40 MiB are 41943040 bytes, so this is the smallest length that is too large.
        QTest::newRow("declared length over 40 MiB")
                << QByteArray("Content-Length: 41943041\r\n") << QByteArray("HTTP/1.1 413 ") << u"Request too large."_s;
        // This is 2 to the power of 40. Cut to 32 bits it would become 0 and look like an empty
        // body, so the row also shows that the length is read in full.
        QTest::newRow("declared length of a terabyte")
                << QByteArray("Content-Length: 1099511627776\r\n") << QByteArray("HTTP/1.1 413 ") << u"Request too large."_s;
        // Without a declared length the size cannot be judged from the headers, so the service
        // asks for one with status 411.
        QTest::newRow("no length, chunked") << QByteArray("Transfer-Encoding: chunked\r\n") << QByteArray("HTTP/1.1 411 ")
                                            << u"Send the request with a Content-Length."_s;
    }

    // Writes the request by hand on a plain socket, since a normal HTTP client sets the length
    // itself and sends the whole body.
    void oversizedRequestRefusedFromHeaders()
    {
        QFETCH(QByteArray, framing);
        QFETCH(QByteArray, expectedStatusLine);
        QFETCH(QString, expectedError);
        const Account account = makeAccount();
        QTcpSocket socket;
        const QUrl origin(m_service.origin());
        socket.connectToHost(origin.host(), quint16(origin.port()));
        QVERIFY(socket.waitForConnected(5000));
        // The empty line ends the headers, and only the first few bytes of a body follow. A
        // service that waited for the rest would never answer, and the next check would run out of
        // time.
        socket.write("POST /api/native/drafts/ HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                     "Authorization: Bearer " + account.token.toLatin1() + "\r\n" + framing + "\r\n{\"id\":");
        QByteArray answer;
        // The condition is evaluated again and again, and each pass adds the bytes that have
        // arrived since. Waiting for the brace after the empty line makes sure that the headers
        // are complete.
        QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("\r\n\r\n{"), 5000);
        QVERIFY2(answer.startsWith(expectedStatusLine), answer.constData());
        // The announced body is not read, so the service could not tell where a next request on
        // this connection begins. It has to close.
        QVERIFY(answer.contains("Connection: close"));
        // The JSON may arrive in several pieces; its closing brace marks the end.
        QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).endsWith('}'), 5000);
        // The 4 skips the two line ends that separate headers and body.
        const QByteArray json = answer.mid(answer.indexOf("\r\n\r\n") + 4);
        QCOMPARE(QJsonDocument::fromJson(json).object().value(u"error"_s).toString(), expectedError);
        // The service carries on.
        QCOMPARE(status(m_service.call("GET", u"/api/native/drafts/"_s, account.token)), 200);
    }

    // Pages are limited by size as well as by count. Ten items of 900 000 characters make 9 MB,
    // far fewer items than a page may hold, yet they must be split so that each page stays below 6
    // MB.
    void listPagesAreBoundedInSize()
    {
        const Account account = makeAccount();
        // Below the limit of 1 000 000 characters for a draft body, so saving works.
        const QString big(900 * 1000, u'x');
        for (int i = 0; i < 10; ++i) {
            QVERIFY(m_service.deliver(account.email, u"a@example.com"_s, u"big %1"_s.arg(i), big) > 0);
            QJsonObject draft = newDraft(0, {}, u"big draft %1"_s.arg(i));
            draft.insert(u"body"_s, big);
            QCOMPARE(status(m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft)), 200);
        }
        for (const QString &kind : {u"messages"_s, u"drafts"_s}) {
            QList<int> sizes;
            QString cursor;
            for (int guard = 0; guard < 20; ++guard) {
                const QJsonObject answer = m_service.call("GET", pagePath(u"/api/native/%1/"_s.arg(kind), cursor),
                                                          account.token);
                QCOMPARE(status(answer), 200);
                // The parsed body is written out again in compact form to measure it. The filler
                // is plain ASCII, so one character is one byte.
                const QByteArray bytes = QJsonDocument(body(answer)).toJson(QJsonDocument::Compact);
                QVERIFY2(bytes.size() < 6 * 1000 * 1000, qPrintable(kind));
                sizes.append(int(body(answer).value(kind).toArray().size()));
                if (body(answer).value(u"next_before"_s).isNull())
                    break;
                cursor = body(answer).value(u"next_before"_s).toString();
            }
            QVERIFY2(sizes.size() >= 2, qPrintable(kind));
            // The page sizes must add up to the ten items, so the split loses and repeats nothing.
            QCOMPARE(std::accumulate(sizes.cbegin(), sizes.cend(), 0), 10);
        }
    }

    // Locks the database from outside, tries to save and to send, and expects a plain error each
    // time while the service goes on. After the lock is gone, the unchanged data and a successful
    // send show that the failures left no partial work.
    void storageFailureIsAnErrorNotACrash()
    {
        const Account account = makeAccount();
        QJsonObject draft = newDraft(account.mailboxes.first(), account.email, u"kept"_s);
        QCOMPARE(status(m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft)), 200);
        // Prepared before the failed save raises any question of versions. The same request is
        // used again at the end, which works only if the stored draft is still version 1.
        const QJsonObject send{{u"id"_s, draft.value(u"id"_s)}, {u"version"_s, 1}};
        {
            // Another writer holds the database: every write of the service fails.
            auto locker = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"locker"_s);
            locker.setDatabaseName(m_service.databasePath());
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            // An exclusive transaction keeps other connections from writing until it ends. In
            // SQLite's WAL mode they can still read, and the draft list is read below while the
            // lock is held.
            QVERIFY(lock.exec(u"BEGIN EXCLUSIVE"_s));

            draft.insert(u"version"_s, 1);
            draft.insert(u"subject"_s, u"lost"_s);
            // Saving and sending both need to write, so both must report the failure in the same
            // way.
            for (const auto &[path, request] : {std::pair{u"/api/native/drafts/"_s, draft},
                                                std::pair{u"/api/native/send/"_s, send}}) {
                const QJsonObject answer = m_service.call("POST", path, account.token, request);
                QCOMPARE(status(answer), 500);
                QCOMPARE(errorText(answer), u"The service could not store this. Try again."_s);
            }
            QVERIFY(m_service.isRunning());
            const QJsonArray drafts =
                    body(m_service.call("GET", u"/api/native/drafts/"_s, account.token)).value(u"drafts"_s).toArray();
            QCOMPARE(drafts.size(), 1);
            // The old subject shows that the refused save did not change the stored draft.
            QCOMPARE(drafts.first().toObject().value(u"subject"_s).toString(), u"kept"_s);
            // Releases the lock. Without it the send at the end would fail like the ones above.
            QVERIFY(lock.exec(u"ROLLBACK"_s));
        }
        // The connection and its query have left their block by now, as removeDatabase() requires.
        QSqlDatabase::removeDatabase(u"locker"_s);
        // The failed send must not have left a copy in the sent folder or the inbox.
        QCOMPARE(recentList(m_service, account.token).size(), 0);
        QCOMPARE(status(m_service.call("POST", u"/api/native/send/"_s, account.token, send)), 200);
        QCOMPARE(recentList(m_service, account.token).size(), 2); // the sent copy and the inbox copy
    }

    // After a draft has been sent, its id stays used up. A device that still holds the draft must
    // learn that it was sent, and must not bring it back by saving.
    void sentDraftCannotComeBack()
    {
        const Account account = makeAccount();
        QJsonObject draft = newDraft(account.mailboxes.first(), u"x@example.com"_s, u"sent once"_s);
        QCOMPARE(status(m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft)), 200);
        QCOMPARE(status(m_service.call("POST", u"/api/native/send/"_s, account.token,
                                       {{u"id"_s, draft.value(u"id"_s)}, {u"version"_s, 1}})),
                 200);
        // Stale saves from a device that had version 1, or had never synced it.
        for (const int version : {1, 0}) {
            // Version 0 normally means a first save that creates a draft. For an id that was
            // already sent it must conflict as well.
            draft.insert(u"version"_s, version);
            draft.insert(u"subject"_s, u"edited elsewhere"_s);
            const QJsonObject answer = m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft);
            QCOMPARE(status(answer), 409);
            // Compares the whole object: "current" carries no draft content, just the id, the
            // version that was sent and the mark that it is sent. The answer is the same for both
            // stale versions.
            QCOMPARE(body(answer).value(u"current"_s).toObject(),
                     (QJsonObject{{u"id"_s, draft.value(u"id"_s)}, {u"version"_s, 1}, {u"sent"_s, true}}));
        }
        // Neither of the stale saves made a new draft.
        QCOMPARE(body(m_service.call("GET", u"/api/native/drafts/"_s, account.token)).value(u"drafts"_s).toArray().size(),
                 0);
    }

    // Two limits apply side by side: 10 failures for one address and 50 for one client over any
    // addresses.
    void loginIsThrottled_data()
    {
        QTest::addColumn<bool>("sameAddress");
        QTest::addColumn<int>("allowedFailures");
        QTest::newRow("per address") << true << 10;
        QTest::newRow("per client") << false << 50;
    }

    // Runs on its own service, because a blocked client would also block the logins of the tests
    // that share m_service.
    void loginIsThrottled()
    {
        QFETCH(bool, sameAddress);
        QFETCH(int, allowedFailures);
        ServiceProcess service;
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        QVERIFY(service.createAccount(u"target@pellmora.test"_s, kPassword) > 0);
        QVERIFY(service.createAccount(u"bystander@pellmora.test"_s, kPassword) > 0);
        auto attempt = [&](const QString &email, const QString &password) {
            return service.call("POST", u"/api/native/login/"_s, {}, {{u"email"_s, email}, {u"password"_s, password}});
        };
        // In the first row all guesses name one address. In the second each names another address,
        // so no single one gets near 10 and just the limit per client can be reached. Up to the
        // limit each guess still gets the ordinary answer.
        for (int i = 0; i < allowedFailures; ++i) {
            const QString email = sameAddress ? u"target@pellmora.test"_s : u"guess%1@pellmora.test"_s.arg(i);
            QCOMPARE(status(attempt(email, u"guess %1"_s.arg(i))), 400);
        }
        // Now even the right password is refused, before any hashing.
        const QJsonObject refused = attempt(u"target@pellmora.test"_s, kPassword);
        // Uses the right password on purpose. Were it still accepted, guessing could simply go on
        // past the limit.
        QCOMPARE(status(refused), 429);
        QCOMPARE(errorText(refused), u"Too many sign-in attempts. Try again in a few minutes."_s);
        // Per address: other accounts are unaffected. Per client: this client is held back entirely.
        QCOMPARE(status(attempt(u"bystander@pellmora.test"_s, kPassword)), sameAddress ? 200 : 429);
    }

    // Starts a slow login and asks for other things meanwhile. The high iteration count makes the
    // password check long enough to observe the overlap.
    void loginHashesOffTheEventLoop()
    {
        // Today's cost for a password: each check takes about a second here.
        ServiceProcess service({u"--pbkdf2-iterations"_s, u"2000000"_s});
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        QVERIFY(service.createAccount(u"slow@pellmora.test"_s, kPassword) > 0);
        // Sent without waiting, so that the login is in progress during the requests below.
        std::unique_ptr<QNetworkReply> login(service.send(
                "POST", u"/api/native/login/"_s, {}, {{u"email"_s, u"slow@pellmora.test"_s}, {u"password"_s, kPassword}}));
        // Other requests are answered while the password is being checked.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(status(service.call("GET", u"/api/native/bootstrap/"_s)), 401);
        // The three answers came while the login was still open. Had it blocked the service, it
        // would have finished before them.
        QVERIFY(!login->isFinished());
        // A generous limit, since the time for the hash depends on the machine.
        QVERIFY(ServiceProcess::waitFor(login.get(), 20000));
        QCOMPARE(status(ServiceProcess::result(login.get())), 200);
    }

    // The control paths accept JSON requests alone. The types refused here are those that a web
    // page can post to another origin without the browser asking first.
    void controlNeedsJson()
    {
        // Goes directly through the network manager, because the test has to choose the
        // Content-Type itself. An empty object stands for no answer in time, which then fails as
        // status 0.
        auto post = [&](const QByteArray &type, const QString &email) {
            QNetworkRequest request(m_service.url(u"/control/account/"_s));
            request.setHeader(QNetworkRequest::ContentTypeHeader, type);
            std::unique_ptr<QNetworkReply> reply(m_service.network()->post(
                    request, QJsonDocument(QJsonObject{{u"email"_s, email}, {u"password"_s, kPassword}}).toJson()));
            return ServiceProcess::waitFor(reply.get(), 10000) ? ServiceProcess::result(reply.get()) : QJsonObject();
        };
        for (const QByteArray type : {"text/plain", "application/x-www-form-urlencoded", "multipart/form-data"}) {
            const QJsonObject answer = post(type, u"form-post@pellmora.test"_s);
            QCOMPARE(status(answer), 415);
            QCOMPARE(errorText(answer), u"Send the request as application/json."_s);
        }
        // A failed login for this address shows that the refused requests did not create the
        // account before the type was checked.
        QVERIFY(m_service.login(u"form-post@pellmora.test"_s, kPassword).isEmpty());
        // The type is matched without regard to case, and a charset parameter does not matter.
        QCOMPARE(status(post("Application/JSON; charset=utf-8", u"json-post@pellmora.test"_s)), 200);
    }

    // Each row describes a fault that the service should inject and what the client then sees. A
    // minimumMs of 900 for a stall of one second leaves a little room for timer precision.
    void faults_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<QString>("expectedContentType");
        QTest::addColumn<int>("minimumMs");
        QTest::addColumn<QString>("expectedError");

        QTest::newRow("status with body")
                << QJsonObject{{u"status"_s, 503}, {u"body"_s, u"{\"error\":\"Down for maintenance.\"}"_s}}
                << 503 << u"application/json"_s << 0 << u"Down for maintenance."_s;
        QTest::newRow("status with other content type")
                << QJsonObject{{u"status"_s, 502}, {u"body"_s, u"<html>bad gateway</html>"_s},
                               {u"content_type"_s, u"text/html"_s}}
                << 502 << u"text/html"_s << 0 << QString();
        // A stall without a status only delays the request; the normal answer follows.
        QTest::newRow("stall then normal") << QJsonObject{{u"stall"_s, 1}} << 200 << u"application/json"_s << 900 << QString();
        // With a status but no body, the service supplies a JSON error text of its own.
        QTest::newRow("stall then status")
                << QJsonObject{{u"stall"_s, 1}, {u"status"_s, 500}} << 500 << u"application/json"_s << 900
                << u"Injected failure."_s;
    }

    // Sets the fault for the next two requests to one path, checks both, and then checks that the
    // third is normal again.
    void faults()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(int, expectedStatus);
        QFETCH(QString, expectedContentType);
        QFETCH(int, minimumMs);
        QFETCH(QString, expectedError);
        const Account account = makeAccount();
        const QString path = u"/api/native/bootstrap/"_s;

        // The rows leave out path and count because they are the same for all of them.
        fault.insert(u"path"_s, path);
        fault.insert(u"count"_s, 2);
        QVERIFY(m_service.fault(fault));

        for (int i = 0; i < 2; ++i) {
            QElapsedTimer timer;
            timer.start();
            // Query strings do not stop a fault from matching.
            const QJsonObject answer = m_service.call("GET", path + u"?attempt=%1"_s.arg(i), account.token);
            QCOMPARE(status(answer), expectedStatus);
            // startsWith, because a parameter such as a charset may follow the type.
            QVERIFY(answer.value(u"content_type"_s).toString().startsWith(expectedContentType));
            QVERIFY(timer.elapsed() >= minimumMs);
            if (!expectedError.isEmpty())
                QCOMPARE(errorText(answer), expectedError);
            // A stalled request must still bring the real data, not merely the right status.
            if (expectedStatus == 200)
                QVERIFY(body(answer).contains(u"mailboxes"_s));
            // Other paths are unaffected meanwhile.
            QCOMPARE(status(m_service.call("GET", u"/api/native/drafts/"_s, account.token)), 200);
        }
        // The count of two is used up, so the fault has ended by itself without clearFaults().
        QJsonObject after = m_service.call("GET", path, account.token);
        QCOMPARE(status(after), 200);
        QVERIFY(body(after).contains(u"mailboxes"_s));
    }

    // Checks a dropped connection twice: on a bare socket, where the missing bytes can be seen,
    // and through the normal client, which reports a network error.
    void faultDropsConnection()
    {
        const Account account = makeAccount();
        const QString path = u"/api/native/messages/"_s;
        QVERIFY(m_service.fault({{u"path"_s, path}, {u"count"_s, 1}, {u"drop"_s, true}}));

        // A bare socket sends the request exactly once. The network manager may repeat a request
        // whose connection was lost and so get a normal answer.
        QTcpSocket socket;
        const QUrl origin(m_service.origin());
        socket.connectToHost(origin.host(), quint16(origin.port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET " + path.toLatin1() + " HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer "
                     + account.token.toLatin1() + "\r\n\r\n");
        // Created after the write but before events are processed again. The socket reports the
        // disconnect from the event loop that wait() runs, so the signal is not missed.
        QSignalSpy closed(&socket, &QTcpSocket::disconnected);
        QVERIFY(closed.wait(5000));
        // Not even a status line may arrive before the connection ends.
        QCOMPARE(socket.readAll(), QByteArray());

        // A drop of several attempts defeats the client's automatic retry too.
        QVERIFY(m_service.fault({{u"path"_s, path}, {u"count"_s, 5}, {u"drop"_s, true}}));
        const QJsonObject answer = m_service.call("GET", path, account.token);
        // There was no HTTP answer, so the status reads as 0, and network_error below says that
        // something went wrong.
        QCOMPARE(status(answer), 0);
        QVERIFY(answer.value(u"network_error"_s).toInt() != int(QNetworkReply::NoError));
        // Some of the five drops may be left over. They have to go, or they would hit the next
        // request to this path, here or in a later test.
        QVERIFY(m_service.clearFaults());
        QCOMPARE(status(m_service.call("GET", path, account.token)), 200);
    }

    // Sends a body that is really over the limit through the normal client, where
    // oversizedRequestRefusedFromHeaders() only announces one. The client must be able to read the
    // 413 answer instead of seeing a broken connection.
    void requestTooLarge()
    {
        const Account account = makeAccount();
        QJsonObject draft = newDraft(account.mailboxes.first(), account.email, u"huge"_s);
        // 41 MiB of text alone exceed the 40 MiB allowed for a request, whatever the rest of the
        // JSON adds.
        draft.insert(u"body"_s, QString(41 * 1024 * 1024, u'x'));
        const QJsonObject answer = m_service.call("POST", u"/api/native/drafts/"_s, account.token, draft);
        QCOMPARE(status(answer), 413);
        QCOMPARE(errorText(answer), u"Request too large."_s);
        QCOMPARE(body(m_service.call("GET", u"/api/native/drafts/"_s, account.token)).value(u"drafts"_s).toArray().size(),
                 0);
    }

    // Starts a service without test control. The control paths must then look as if they did not
    // exist, while the normal API still works.
    void controlNeedsTheFlag()
    {
        ServiceProcess plain;
        // Has to come before start(), since it decides how the process is launched.
        plain.setTestControl(false);
        QVERIFY2(plain.start(), qPrintable(plain.errorString()));
        const QStringList paths{u"/control/account/"_s, u"/control/deliver/"_s, u"/control/fault/"_s,
                                u"/control/expire/"_s, u"/control/bulk/"_s, u"/control/clear/"_s};
        for (const QString &path : paths) {
            const QJsonObject answer = plain.call("POST", path, {},
                                                  {{u"email"_s, u"x@pellmora.test"_s}, {u"password"_s, u"x"_s}});
            QCOMPARE(status(answer), 404);
        }
        // 400 is the normal answer to unknown credentials. It shows that the 404 answers above
        // come from the paths and not from a service that answers nothing.
        QCOMPARE(status(plain.call("POST", u"/api/native/login/"_s, {},
                                   {{u"email"_s, u"x@pellmora.test"_s}, {u"password"_s, u"x"_s}})),
                 400);
    }

    // Refused at start on an address beyond loopback: test control, and
    // demo accounts with the well-known password.
    void refusedBeyondLoopback_data()
    {
        // Each option is harmless on a loopback address but refused on others; the second column
        // is part of the message that explains why.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("test control") << u"--test-control"_s << QByteArray("only allowed on a loopback host");
        QTest::newRow("demo password") << u"--demo"_s << QByteArray("needs a password of its own");
    }

    // Starts the program directly with QProcess, because here a failed start is the expected
    // result and its exit code and error output are what count.
    void refusedBeyondLoopback()
    {
        QFETCH(QString, option);
        QFETCH(QByteArray, error);
        QTemporaryDir dir;
        QProcess process;
        process.start(ServiceProcess::binaryPath(), {u"--data"_s, dir.path(), u"--port"_s, u"0"_s, u"--host"_s,
                                                     u"0.0.0.0"_s, option});
        // The program must end by itself. If it kept running, this wait would fail after 10
        // seconds.
        QVERIFY(process.waitForFinished(10000));
        QVERIFY(process.exitCode() != 0);
        // The refusal must come before the port is opened, not shortly after.
        QVERIFY(!process.readAllStandardOutput().contains("listening on"));
        QVERIFY(process.readAllStandardError().contains(error));
    }

    // A demo password of one's own can come from the environment, out of the process list.
    void demoPasswordFromEnvironment()
    {
        // A child process gets a copy of the environment when it starts, so the variable has to be
        // set before start().
        qputenv("PELLMORA_SERVICE_DEMO_PASSWORD", "lantern quarry 42");
        ServiceProcess demo({u"--demo"_s});
        const bool started = demo.start();
        // Removed before the result is checked, because a failed QVERIFY leaves the function. A
        // variable left behind would change the password that demoSeed() expects.
        qunsetenv("PELLMORA_SERVICE_DEMO_PASSWORD");
        QVERIFY2(started, qPrintable(demo.errorString()));
        QVERIFY(!demo.login(u"demo@pellmora.test"_s, u"lantern quarry 42"_s).isEmpty());
        // The password from the environment replaces the built-in one instead of being accepted
        // next to it.
        QVERIFY(demo.login(u"demo@pellmora.test"_s, u"pellmora-demo"_s).isEmpty());
    }

private:
    // A message of a fresh account whose mailbox has two folders for moving.
    struct Fixture
    {
        Account account;
        // Stays 0 when the account could not be made.
        qint64 message = 0;
        // Records with id and name, as the service lists them. Empty for a mailbox without manage
        // rights, because the service refuses the folder list for it.
        QJsonArray folders;
    };
    // Like makeAccount(), but with control over the rights and folders of the mailbox and with one
    // unread message in the inbox. It works on the shared service only. With canModify false the
    // account starts in the state that withoutManageRightsUntilReconnected() needs.
    Fixture fixture(bool canModify = true)
    {
        Fixture f;
        // Shares the counter with makeAccount(); the different prefix keeps the two kinds of
        // account apart.
        f.account.email = u"actor%1.%2@pellmora.test"_s.arg(++m_accounts).arg(QCoreApplication::applicationPid());
        const QJsonArray boxes{QJsonObject{{u"address"_s, f.account.email},
                                           {u"provider"_s, u"google"_s},
                                           {u"can_modify"_s, canModify},
                                           {u"folders"_s, QJsonArray{u"Receipts"_s, u"Travel/Japan"_s}}}};
        if (m_service.createAccount(f.account.email, kPassword, boxes) <= 0)
            return {};
        f.account.token = m_service.login(f.account.email, kPassword);
        const QJsonObject boot = m_service.call("GET", u"/api/native/bootstrap/"_s, f.account.token);
        for (const QJsonValue &box : body(boot).value(u"mailboxes"_s).toArray())
            f.account.mailboxes.append(box.toObject().value(u"id"_s).toInteger());
        f.message = m_service.deliver(f.account.email, u"shop@example.com"_s, u"Your receipt"_s, u"Thanks"_s);
        // value(0) gives 0 for an empty list where first() would be invalid, so a failed login
        // leads to a refused request and empty folders and not to a crash.
        if (canModify)
            f.folders = body(m_service.call("GET", u"/api/native/mailboxes/%1/folders/"_s.arg(f.account.mailboxes.value(0)),
                                            f.account.token))
                                .value(u"folders"_s)
                                .toArray();
        return f;
    }
    QString messagePath(qint64 id, const QString &sub = {})
    {
        // Adds the closing slash in both cases: id 5 gives "/api/native/messages/5/", and with
        // "undo" it gives "/api/native/messages/5/undo/".
        return u"/api/native/messages/%1/"_s.arg(id) + (sub.isEmpty() ? QString() : sub + u'/');
    }
    // Moves the service's own clock forward and returns its answer, which holds the new time under
    // "now". Steps add up, and nothing here turns the clock back, so tests that need the service's
    // time ask for it with advanceClock(0) instead of using the computer's clock.
    QJsonObject advanceClock(double seconds)
    {
        return m_service.control(u"/control/clock/"_s, {{u"advance"_s, seconds}});
    }
    // Opens an address as a browser would, without a session token, since the addresses handed out
    // by the service must work on their own. The caller owns the reply.
    QNetworkReply *fetch(const QString &url)
    {
        return m_service.network()->get(QNetworkRequest(QUrl(url)));
    }

private slots:
    // The folder list has the given order and keeps a slash inside a name. Another account's
    // mailbox answers 404, while a mailbox without folders of its own gives an empty list and not
    // an error.
    void foldersForMoving()
    {
        const Fixture f = fixture();
        QCOMPARE(f.folders.size(), 2);
        QCOMPARE(f.folders.at(1).toObject().value(u"name"_s).toString(), u"Travel/Japan"_s);
        QVERIFY(!f.folders.at(0).toObject().value(u"id"_s).toString().isEmpty());

        const Account other = makeAccount();
        QCOMPARE(status(m_service.call("GET", u"/api/native/mailboxes/%1/folders/"_s.arg(f.account.mailboxes.first()),
                                       other.token)),
                 404);
        QCOMPARE(body(m_service.call("GET", u"/api/native/mailboxes/%1/folders/"_s.arg(other.mailboxes.first()),
                                     other.token))
                         .value(u"folders"_s)
                         .toArray()
                         .size(),
                 0);
    }

    // inArchiveList tells whether the message must appear under folder=archive after the action.
    // All three actions take it out of the recent list.
    void moveAndUndo_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<bool>("inArchiveList");
        QTest::newRow("archive") << u"archive"_s << false << true;
        QTest::newRow("delete") << u"delete"_s << false << false;
        QTest::newRow("move") << u"move"_s << true << false;
    }
    // Moves the message away, looks for it in both lists, and undoes the move. The id must stay
    // the same throughout, so that a client can keep using the one it knows.
    void moveAndUndo()
    {
        QFETCH(QString, action);
        QFETCH(bool, withFolder);
        QFETCH(bool, inArchiveList);
        const Fixture f = fixture();
        QJsonObject request{{u"action"_s, action}};
        if (withFolder)
            request.insert(u"folder"_s, f.folders.first().toObject().value(u"id"_s));

        const QJsonObject moved = m_service.call("POST", messagePath(f.message, u"action"_s), f.account.token, request);
        QCOMPARE(status(moved), 200);
        // Tells the client that it may offer an undo for this action.
        QCOMPARE(body(moved).value(u"undo"_s).toBool(), true);
        QVERIFY(recentList(m_service, f.account.token).isEmpty());
        const QJsonArray archive = body(m_service.call("GET", u"/api/native/messages/?folder=archive"_s, f.account.token))
                                           .value(u"messages"_s)
                                           .toArray();
        // For delete and move the archive must stay empty, which shows that the message did not
        // simply land there in each case.
        QCOMPARE(ids(archive), inArchiveList ? QList<qint64>{f.message} : QList<qint64>{});
        // The body stays readable wherever the message went.
        QCOMPARE(status(m_service.call("GET", messagePath(f.message), f.account.token)), 200);

        // The undo request names no target folder: the service has to remember where the message
        // came from.
        const QJsonObject undone = m_service.call("POST", messagePath(f.message, u"undo"_s), f.account.token);
        QCOMPARE(status(undone), 200);
        const QJsonObject record = body(undone).value(u"message"_s).toObject();
        QCOMPARE(record.value(u"id"_s).toInteger(), f.message);
        QCOMPARE(record.value(u"folder"_s).toString(), u"inbox"_s);
        QCOMPARE(record.value(u"subject"_s).toString(), u"Your receipt"_s);
        QCOMPARE(ids(recentList(m_service, f.account.token)), QList<qint64>{f.message});

        // Back in the inbox already: an inbox action moves nothing and offers no undo.
        const QJsonObject again =
                m_service.call("POST", messagePath(f.message, u"action"_s), f.account.token, {{u"action"_s, u"inbox"_s}});
        QCOMPARE(status(again), 200);
        // The default of true makes a missing field fail. Offering an undo here would be wrong, as
        // there is no move to take back.
        QCOMPARE(body(again).value(u"undo"_s).toBool(true), false);
    }

    // The message was delivered straight into the archive, so the service knows no earlier folder.
    // An undo must then bring it to the inbox.
    void unarchiveWithoutRecordedMove()
    {
        const Fixture f = fixture();
        const qint64 archived = m_service.control(u"/control/deliver/"_s, {{u"to"_s, f.account.email},
                                                                          {u"subject"_s, u"Old"_s},
                                                                          {u"folder"_s, u"archive"_s}})
                                        .value(u"id"_s)
                                        .toInteger();
        const QJsonObject undone = m_service.call("POST", messagePath(archived, u"undo"_s), f.account.token);
        QCOMPARE(status(undone), 200);
        QCOMPARE(body(undone).value(u"message"_s).toObject().value(u"folder"_s).toString(), u"inbox"_s);
        QVERIFY(ids(recentList(m_service, f.account.token)).contains(archived));
    }

    // Each request must be refused with a text that tells an unknown action from an unusable
    // folder.
    void actionRejects_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QString>("error");
        const QString unknown = u"Unknown action."_s;
        const QString noFolder = u"That folder does not exist in this mailbox."_s;
        QTest::newRow("no action") << QJsonObject{} << unknown;
        QTest::newRow("unknown action") << QJsonObject{{u"action"_s, u"explode"_s}} << unknown;
        QTest::newRow("action not text") << QJsonObject{{u"action"_s, 1}} << unknown;
        QTest::newRow("move without folder") << QJsonObject{{u"action"_s, u"move"_s}} << noFolder;
        // System folders have actions of their own; as the target of a move, just the mailbox's
        // listed folders count.
        QTest::newRow("move to a system folder") << QJsonObject{{u"action"_s, u"move"_s}, {u"folder"_s, u"sent"_s}}
                                                 << noFolder;
        QTest::newRow("move to a missing folder")
                << QJsonObject{{u"action"_s, u"move"_s}, {u"folder"_s, u"f999999999"_s}} << noFolder;
        // The id must match as a whole. Reading only the leading "f1" would move the message to a
        // folder the client did not name properly.
        QTest::newRow("move to a folder id with junk")
                << QJsonObject{{u"action"_s, u"move"_s}, {u"folder"_s, u"f1 OR 1=1"_s}} << noFolder;
    }
    void actionRejects()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QString, error);
        const Fixture f = fixture();
        const QJsonObject answer = m_service.call("POST", messagePath(f.message, u"action"_s), f.account.token, request);
        QCOMPARE(status(answer), 400);
        QCOMPARE(errorText(answer), error);
        // The message is still in the inbox after the refusal.
        QCOMPARE(ids(recentList(m_service, f.account.token)), QList<qint64>{f.message});
    }

    // The folder id is real but belongs to a mailbox of another account. It is not enough that a
    // folder exists; it has to belong to the message's own mailbox.
    void moveToAnotherMailboxFolderRefused()
    {
        const Fixture mine = fixture();
        const Fixture theirs = fixture();
        const QJsonObject answer = m_service.call(
                "POST", messagePath(mine.message, u"action"_s), mine.account.token,
                {{u"action"_s, u"move"_s}, {u"folder"_s, theirs.folders.first().toObject().value(u"id"_s)}});
        QCOMPARE(status(answer), 400);
    }

    // Covers the calls that take a message id. Each request is well formed, so the owner of the
    // message is the only reason left for refusing it.
    void anotherAccountsMessageRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QJsonObject>("request");
        QTest::newRow("body") << QByteArray("GET") << QString() << QJsonObject{};
        QTest::newRow("action") << QByteArray("POST") << u"action"_s << QJsonObject{{u"action"_s, u"archive"_s}};
        QTest::newRow("undo") << QByteArray("POST") << u"undo"_s << QJsonObject{};
        QTest::newRow("state") << QByteArray("POST") << u"state"_s << QJsonObject{{u"is_read"_s, true}};
        QTest::newRow("snooze") << QByteArray("POST") << u"snooze"_s
                                << QJsonObject{{u"until"_s, u"2030-01-01T08:00:00.000Z"_s}};
        QTest::newRow("attachments") << QByteArray("GET") << u"attachments"_s << QJsonObject{};
    }
    void anotherAccountsMessageRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, sub);
        QFETCH(QJsonObject, request);
        const Fixture f = fixture();
        const Account other = makeAccount();
        const QJsonObject answer = m_service.call(method, messagePath(f.message, sub), other.token, request);
        QCOMPARE(status(answer), 404);
        QCOMPARE(errorText(answer), u"Message not found."_s);
        // Read back with the owner's token: a refused call must not have moved, marked or snoozed
        // the message before the check.
        const QJsonObject record =
                body(m_service.call("GET", messagePath(f.message), f.account.token)).value(u"message"_s).toObject();
        QCOMPARE(record.value(u"folder"_s).toString(), u"inbox"_s);
        QCOMPARE(record.value(u"is_read"_s).toBool(), false);
        QVERIFY(record.value(u"snoozed_until"_s).isNull());
    }

    // The last two columns are the state expected afterwards. The message starts unread and
    // unflagged, so a refused request must leave both false.
    void state_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("read") << QJsonObject{{u"is_read"_s, true}} << 200 << true << false;
        QTest::newRow("flag") << QJsonObject{{u"flagged"_s, true}} << 200 << false << true;
        QTest::newRow("both") << QJsonObject{{u"is_read"_s, true}, {u"flagged"_s, true}} << 200 << true << true;
        QTest::newRow("nothing") << QJsonObject{} << 400 << false << false;
        // The text "true" is not a boolean, and the service does not convert it.
        QTest::newRow("text for a boolean") << QJsonObject{{u"is_read"_s, u"true"_s}} << 400 << false << false;
        // One bad value refuses the whole request: is_read is valid here and must still not be
        // applied.
        QTest::newRow("one good, one bad") << QJsonObject{{u"is_read"_s, true}, {u"flagged"_s, 1}} << 400 << false
                                           << false;
    }
    void state()
    {
        QFETCH(QJsonObject, request);
        QFETCH(int, expected);
        QFETCH(bool, isRead);
        QFETCH(bool, flagged);
        const Fixture f = fixture();
        const QJsonObject answer = m_service.call("POST", messagePath(f.message, u"state"_s), f.account.token, request);
        QCOMPARE(status(answer), expected);
        // "ok" says that the change also reached the mail provider; the next test shows the other
        // case.
        if (expected == 200)
            QCOMPARE(body(answer).value(u"provider"_s).toString(), u"ok"_s);
        // The fixture's message is the only one in the account, so the first record is the right
        // one.
        const QJsonObject record = recentList(m_service, f.account.token).first().toObject();
        QCOMPARE(record.value(u"is_read"_s).toBool(), isRead);
        QCOMPARE(record.value(u"flagged"_s).toBool(), flagged);
    }

    // Starts with a mailbox that the service may read but not manage. Moves are refused and flags
    // are kept by the service alone, until opening the address from the reconnect call grants the
    // rights. The order matters: the refused attempts must come first, since the rights stay once
    // they are given.
    void withoutManageRightsUntilReconnected()
    {
        const Fixture f = fixture(false);
        const qint64 box = f.account.mailboxes.first();
        const QString reconnect = u"Allow Pellmora to manage mail in %1 to do this."_s.arg(f.account.email);

        const QJsonObject action = m_service.call("POST", messagePath(f.message, u"action"_s), f.account.token,
                                                  {{u"action"_s, u"archive"_s}});
        QCOMPARE(status(action), 409);
        // Names the mailbox, so that a client with several of them knows which one to reconnect.
        QCOMPARE(body(action).value(u"mailbox_id"_s).toInteger(), box);
        QCOMPARE(errorText(action), reconnect);
        // Undo moves mail too, and needs the same rights as the action.
        QCOMPARE(status(m_service.call("POST", messagePath(f.message, u"undo"_s), f.account.token)), 409);
        const QJsonObject folders = m_service.call("GET", u"/api/native/mailboxes/%1/folders/"_s.arg(box), f.account.token);
        QCOMPARE(status(folders), 409);
        QCOMPARE(errorText(folders), reconnect);

        // The service keeps the change though the provider refused it.
        const QJsonObject state = m_service.call("POST", messagePath(f.message, u"state"_s), f.account.token,
                                                 {{u"flagged"_s, true}});
        QCOMPARE(status(state), 200);
        // The answer is still a success. This field tells the client that the provider does not
        // know of the change and that reconnecting would help.
        QCOMPARE(body(state).value(u"provider"_s).toString(), u"reconnect"_s);
        QCOMPARE(recentList(m_service, f.account.token).first().toObject().value(u"flagged"_s).toBool(), true);

        // Reconnection: only known providers and only this account's mailbox.
        const QString start = u"/api/native/oauth/google/start/?login_hint="_s
                              + QString::fromLatin1(QUrl::toPercentEncoding(f.account.email.toUpper()));
        // This mailbox type has no such sign-in, so the request itself is wrong: 400, whatever the
        // address. "%40" is the encoded "@".
        QCOMPARE(status(m_service.call("POST", u"/api/native/oauth/imap/start/?login_hint=a%40b.c"_s, f.account.token)),
                 400);
        // Here the provider is known, but the account has no mailbox with this address at it,
        // hence 404.
        QCOMPARE(status(m_service.call("POST", u"/api/native/oauth/microsoft/start/?login_hint="_s + f.account.email,
                                       f.account.token)),
                 404);
        // The same request that succeeds next, sent with another account's token.
        QCOMPARE(status(m_service.call("POST", start, makeAccount().token)), 404);
        // The login hint was put in upper case above, so this also shows that the address is
        // matched without regard to case.
        const QJsonObject started = m_service.call("POST", start, f.account.token);
        QCOMPARE(status(started), 200);
        const QString url = body(started).value(u"url"_s).toString();
        QVERIFY2(url.startsWith(m_service.origin() + u'/'), qPrintable(url));

        // One added letter must make the address invalid. It is tried before the real one, and the
        // archive attempt that follows shows that it granted nothing.
        std::unique_ptr<QNetworkReply> tampered(fetch(url + u'x'));
        QVERIFY(ServiceProcess::waitFor(tampered.get(), 5000));
        QCOMPARE(tampered->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        QCOMPARE(status(action), 409); // still refused
        QCOMPARE(status(m_service.call("POST", messagePath(f.message, u"action"_s), f.account.token,
                                       {{u"action"_s, u"archive"_s}})),
                 409);

        std::unique_ptr<QNetworkReply> page(fetch(url));
        QVERIFY(ServiceProcess::waitFor(page.get(), 5000));
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(page->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(u"text/html"_s));
        // The page names the mailbox, so the user can see which one is being connected.
        QVERIFY(QString::fromUtf8(page->readAll()).contains(f.account.email));

        const QJsonObject boot = m_service.call("GET", u"/api/native/bootstrap/"_s, f.account.token);
        QCOMPARE(body(boot).value(u"mailboxes"_s).toArray().first().toObject().value(u"can_modify"_s).toBool(), true);
        // The same call that reported "reconnect" before now reaches the provider.
        QCOMPARE(body(m_service.call("POST", messagePath(f.message, u"state"_s), f.account.token, {{u"flagged"_s, false}}))
                         .value(u"provider"_s)
                         .toString(),
                 u"ok"_s);
        QCOMPARE(status(m_service.call("POST", messagePath(f.message, u"action"_s), f.account.token,
                                       {{u"action"_s, u"archive"_s}})),
                 200);
        // The page works once.
        std::unique_ptr<QNetworkReply> reused(fetch(url));
        // The address was used up by the first visit; a second one finds nothing, though the
        // address is unchanged.
        QVERIFY(ServiceProcess::waitFor(reused.get(), 5000));
        QCOMPARE(reused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    }

    // None of these values names one definite moment. Undefined stands for leaving the field out,
    // since null has a meaning of its own: it ends a snooze.
    void snoozeRejects_data()
    {
        QTest::addColumn<QJsonValue>("until");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no zone") << QJsonValue(u"2030-03-08T08:00:00"_s);
        QTest::newRow("words") << QJsonValue(u"tomorrow morning"_s);
        QTest::newRow("number") << QJsonValue(1893456000);
        QTest::newRow("bad month") << QJsonValue(u"2030-13-08T08:00:00Z"_s);
        // Begins like a valid time and ends in "Z", but has 100 000 more digits. It must be
        // refused as a normal bad value.
        QTest::newRow("huge") << QJsonValue(u"2030-03-08T08:00:00"_s + QString(100000, u'0') + u'Z');
    }
    void snoozeRejects()
    {
        QFETCH(QJsonValue, until);
        const Fixture f = fixture();
        QJsonObject request;
        if (!until.isUndefined())
            request.insert(u"until"_s, until);
        const QJsonObject answer = m_service.call("POST", messagePath(f.message, u"snooze"_s), f.account.token, request);
        QCOMPARE(status(answer), 400);
        // The refused value must not have been stored, not even in part.
        QVERIFY(recentList(m_service, f.account.token).first().toObject().value(u"snoozed_until"_s).isNull());
    }

    // Snoozes a message from one session and watches it from another, moving the service's clock
    // instead of waiting. The first half lets the snooze come due; the second ends one early and
    // shows that it then has no effect.
    void snoozeComesDueForEveryDevice()
    {
        const Fixture f = fixture();
        // Marked as read first, because coming due makes a message unread again; without this the
        // change could not be seen.
        QVERIFY(status(m_service.call("POST", messagePath(f.message, u"state"_s), f.account.token, {{u"is_read"_s, true}}))
                == 200);
        const QString secondDevice = m_service.login(f.account.email, kPassword);
        // Earlier tests may have moved the service's clock, so the test counts from the service's
        // time.
        const QDateTime now = QDateTime::fromString(advanceClock(0).value(u"now"_s).toString(), Qt::ISODate);
        QVERIFY(now.isValid());
        // Another zone than UTC: the service keeps the moment, written in UTC.
        const QDateTime until = now.addSecs(3 * 3600).toOffsetFromUtc(2 * 3600);
        QCOMPARE(status(m_service.call("POST", messagePath(f.message, u"snooze"_s), f.account.token,
                                       {{u"until"_s, until.toString(Qt::ISODateWithMs)}})),
                 200);
        QJsonObject record = recentList(m_service, secondDevice).first().toObject();
        const QString stored = record.value(u"snoozed_until"_s).toString();
        QVERIFY2(stored.endsWith(u'Z'), qPrintable(stored));
        // QDateTime compares moments and not their written form: if now is 10:00 UTC, the request
        // says 15:00+02:00 and the service stores 13:00 in UTC.
        QCOMPARE(QDateTime::fromString(stored, Qt::ISODateWithMs), until);
        QCOMPARE(record.value(u"is_read"_s).toBool(), true);

        advanceClock(2 * 3600);
        // Two of the three hours have passed, so the message must still be read.
        QCOMPARE(recentList(m_service, secondDevice).first().toObject().value(u"is_read"_s).toBool(), true);

        // Waiting after the newest id means that no message counts as newer. The request can then
        // only be ended by the return of the snoozed one, which keeps its old id.
        const qint64 cursor = recentList(m_service, secondDevice).first().toObject().value(u"id"_s).toInteger();
        std::unique_ptr<QNetworkReply> waiting(
                m_service.send("GET", u"/api/native/wait/?after=%1"_s.arg(cursor), secondDevice));
        // Together with the two hours before, the clock is now one second past the end of the
        // snooze.
        advanceClock(3600 + 1);
        QVERIFY(ServiceProcess::waitFor(waiting.get(), 2000));
        QCOMPARE(body(ServiceProcess::result(waiting.get())).value(u"new"_s).toBool(), true);

        record = recentList(m_service, secondDevice).first().toObject();
        QCOMPARE(record.value(u"is_read"_s).toBool(), false);
        QCOMPARE(record.value(u"snoozed_until"_s).toString(), stored); // orders it by its return
        QCOMPARE(record.value(u"folder"_s).toString(), u"inbox"_s);

        // Unsnoozing clears it; a snooze cleared before it is due never wakes.
        QCOMPARE(status(m_service.call("POST", messagePath(f.message, u"snooze"_s), f.account.token,
                                       {{u"until"_s, now.addDays(30).toString(Qt::ISODateWithMs)}})),
                 200);
        // Read again, so that a wrong wake-up later would show as unread.
        QCOMPARE(status(m_service.call("POST", messagePath(f.message, u"state"_s), f.account.token, {{u"is_read"_s, true}})),
                 200);
        // An explicit null ends the snooze, unlike a missing field, which is refused.
        QCOMPARE(status(m_service.call("POST", messagePath(f.message, u"snooze"_s), f.account.token,
                                       {{u"until"_s, QJsonValue::Null}})),
                 200);
        // Passes the 30 days of the snooze that was taken back.
        advanceClock(31 * 24 * 3600);
        record = recentList(m_service, secondDevice).first().toObject();
        QVERIFY(record.value(u"snoozed_until"_s).isNull());
        QCOMPARE(record.value(u"is_read"_s).toBool(), true);
    }

    // name and type go into the delivery; the other two columns are the headers expected on
    // download. The service has to turn any name into a header value that stays on one line.
    void attachmentDownloads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("servedType");
        QTest::addColumn<QByteArray>("disposition");
        QTest::newRow("plain") << u"report.pdf"_s << u"application/pdf"_s << QByteArray("application/pdf")
                               << QByteArray("attachment; filename=\"report.pdf\"");
        // Dots and slashes of the path, quotes and line breaks are all dropped, and what remains
        // is joined. Without the line break the text after it cannot become a header of its own.
        QTest::newRow("path and quotes") << u"../..\\etc/\"pass\"wd\r\nX-Evil: 1.txt"_s << u"text/plain"_s
                                         << QByteArray("text/plain")
                                         << QByteArray("attachment; filename=\"etcpasswdX-Evil: 1.txt\"");
        // The plain filename replaces each non-ASCII character by "_" for old clients, and
        // filename* carries the real name as percent-encoded UTF-8, where the first letter becomes
        // %C3%9C.
        QTest::newRow("non-ASCII") << u"Übersicht 東京.csv"_s << u"text/csv"_s << QByteArray("text/csv")
                                   << QByteArray("attachment; filename=\"_bersicht __.csv\"; "
                                                 "filename*=UTF-8''%C3%9Cbersicht%20%E6%9D%B1%E4%BA%AC.csv");
        // The emoji takes two UTF-16 units and so becomes two underscores. The direction override,
        // which could make the name display in another order, is missing from both forms. The type
        // is served in lower case.
        QTest::newRow("emoji and direction override")
                << u"📄 notes\u202Etxt.exe"_s << u"TEXT/Plain"_s << QByteArray("text/plain")
                << QByteArray("attachment; filename=\"__ notestxt.exe\"; filename*=UTF-8''%F0%9F%93%84%20notestxt.exe");
        // A type that contains a line break is not passed on; the neutral binary type takes its
        // place. An empty name becomes "attachment".
        QTest::newRow("hostile type") << u""_s << u"text/html\r\nSet-Cookie: a=b"_s
                                      << QByteArray("application/octet-stream")
                                      << QByteArray("attachment; filename=\"attachment\"");
    }
    // Delivers a file, finds it in the attachment list and downloads it from the listed address
    // without a token.
    void attachmentDownloads()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QByteArray, servedType);
        QFETCH(QByteArray, disposition);
        const Fixture f = fixture();
        QByteArray data(70000, Qt::Uninitialized);
        // 7 and 256 have no common factor, so any 256 bytes in a row contain each byte value once.
        // Zero bytes and line ends must all survive storage and transfer.
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char(i * 7);
        const qint64 id = m_service.control(u"/control/deliver/"_s,
                                            {{u"to"_s, f.account.email},
                                             {u"subject"_s, u"Files"_s},
                                             {u"attachments"_s, QJsonArray{QJsonObject{
                                                                        {u"name"_s, name},
                                                                        {u"type"_s, type},
                                                                        {u"data"_s, QString::fromLatin1(data.toBase64())}}}}})
                                  .value(u"id"_s)
                                  .toInteger();
        const QJsonObject answer = m_service.call("GET", messagePath(id, u"attachments"_s), f.account.token);
        QCOMPARE(status(answer), 200);
        const QJsonArray list = body(answer).value(u"attachments"_s).toArray();
        QCOMPARE(list.size(), 1);
        const QJsonObject file = list.first().toObject();
        // The list gives the name as it was delivered. Only the download header uses the changed
        // form.
        QCOMPARE(file.value(u"name"_s).toString(), name);
        QCOMPARE(file.value(u"size"_s).toInteger(), data.size());
        QCOMPARE(file.value(u"inline"_s).toBool(true), false);
        const QString url = file.value(u"url"_s).toString();
        QVERIFY2(url.startsWith(m_service.origin() + u'/'), qPrintable(url));

        std::unique_ptr<QNetworkReply> got(fetch(url));
        QVERIFY(ServiceProcess::waitFor(got.get(), 5000));
        QCOMPARE(got->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(got->rawHeader("Content-Type"), servedType);
        QCOMPARE(got->rawHeader("Content-Disposition"), disposition);
        // Tells browsers to keep to the declared type and not to guess another from the content.
        QCOMPARE(got->rawHeader("X-Content-Type-Options"), QByteArray("nosniff"));
        // Matters for the row whose type contains a line break followed by this header name.
        QVERIFY(!got->hasRawHeader("Set-Cookie"));
        QCOMPARE(got->readAll(), data);
    }

    // Sends a message with two files and takes the address of each. Changing one part of an
    // address must give 403, even when the new value comes from the other valid address; an
    // unchanged address that has grown too old gives 410.
    void signedAddressesRefusedWhenChangedOrOld()
    {
        const Account sender = makeAccount();
        const Fixture f = fixture();
        QJsonObject draft = newDraft(sender.mailboxes.first(), f.account.email, u"Sent with a file"_s);
        QCOMPARE(status(m_service.call("POST", u"/api/native/drafts/"_s, sender.token, draft)), 200);
        // Two files are needed so that there is a second valid address to borrow values from.
        QCOMPARE(status(m_service.call(
                         "POST", u"/api/native/send/"_s, sender.token,
                         {{u"id"_s, draft.value(u"id"_s)},
                          {u"version"_s, 1},
                          {u"attachments"_s, QJsonArray{QJsonObject{{u"name"_s, u"a.txt"_s},
                                                                    {u"type"_s, u"text/plain"_s},
                                                                    {u"data"_s, QString::fromLatin1(QByteArray("one").toBase64())}},
                                                        QJsonObject{{u"name"_s, u"b.txt"_s},
                                                                    {u"type"_s, u"text/plain"_s},
                                                                    {u"data"_s, QString::fromLatin1(QByteArray("two").toBase64())}}}}})),
                 200);
        // Sent mail keeps its files too.
        const qint64 sent = recentList(m_service, sender.token).first().toObject().value(u"id"_s).toInteger();
        const QJsonArray files =
                body(m_service.call("GET", messagePath(sent, u"attachments"_s), sender.token)).value(u"attachments"_s).toArray();
        QCOMPARE(files.size(), 2);
        const QUrl first(files.at(0).toObject().value(u"url"_s).toString());
        const QUrl second(files.at(1).toObject().value(u"url"_s).toString());

        // Gives the HTTP status, or -1 when no answer came in time, which matches none of the
        // expected values.
        auto statusOf = [this](const QUrl &url) {
            std::unique_ptr<QNetworkReply> reply(m_service.network()->get(QNetworkRequest(url)));
            return ServiceProcess::waitFor(reply.get(), 5000)
                           ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                           : -1;
        };
        // Works on a copy of the address, so the original stays valid for the next check. The old
        // item is removed first, because adding one with the same key would leave both in the
        // query.
        auto withItem = [](QUrl url, const QString &key, const QString &value) {
            QUrlQuery query(url);
            query.removeQueryItem(key);
            query.addQueryItem(key, value);
            url.setQuery(query);
            return url;
        };
        const QUrlQuery secondQuery(second);
        QCOMPARE(statusOf(first), 200);
        QCOMPARE(statusOf(withItem(first, u"a"_s, secondQuery.queryItemValue(u"a"_s))), 403);
        // 3600 is added to the number in the address; the service must notice that it is no longer
        // the one it handed out.
        QCOMPARE(statusOf(withItem(first, u"e"_s, QString::number(QUrlQuery(first).queryItemValue(u"e"_s).toLongLong() + 3600))),
                 403);
        QCOMPARE(statusOf(withItem(first, u"s"_s, secondQuery.queryItemValue(u"s"_s))), 403);
        QCOMPARE(statusOf(withItem(first, u"s"_s, QString())), 403);

        // Eleven minutes are enough to make the address too old. The answer differs from that for
        // a changed one, so a client knows that asking for a new list will help.
        advanceClock(11 * 60);
        QCOMPARE(statusOf(first), 410);
        // A fresh list gives working addresses again.
        const QJsonArray fresh =
                body(m_service.call("GET", messagePath(sent, u"attachments"_s), sender.token)).value(u"attachments"_s).toArray();
        QCOMPARE(statusOf(QUrl(fresh.at(1).toObject().value(u"url"_s).toString())), 200);
    }

    // Starts a service with the demo data and checks what a person trying it out depends on:
    // accounts, mailboxes, a varied message list, drafts, folders, pictures and attachments. It
    // ends with a restart to see that the data is not added again.
    void demoSeed()
    {
        ServiceProcess demo({u"--demo"_s});
        QVERIFY2(demo.start(), qPrintable(demo.errorString()));
        const QString token = demo.login(u"Demo@Pellmora.test"_s, u"pellmora-demo"_s);
        QVERIFY(!token.isEmpty());
        QVERIFY(!demo.login(u"friend@pellmora.test"_s, u"pellmora-demo"_s).isEmpty());

        const QJsonArray boxes = body(demo.call("GET", u"/api/native/bootstrap/"_s, token)).value(u"mailboxes"_s).toArray();
        QStringList described;
        for (const QJsonValue &box : boxes) {
            const QJsonObject b = box.toObject();
            // Joins three fields into one text, so that a single comparison covers order and
            // content and a failure prints them together.
            described.append(b.value(u"address"_s).toString() + u'|' + b.value(u"provider"_s).toString() + u'|'
                             + b.value(u"label"_s).toString());
        }
        QCOMPARE(described, (QStringList{u"demo@pellmora.test|pellmora|Pellmora"_s,
                                         u"demo.pellmora@gmail.com|google|Gmail"_s,
                                         u"demo@fastmail.example|imap|Fastmail"_s}));

        const QJsonArray messages = recentList(demo, token);
        QVERIFY2(messages.size() >= 200, qPrintable(QString::number(messages.size())));
        QSet<QString> subjects;
        QSet<qint64> boxesUsed;
        int unread = 0, sent = 0, html = 0, attachments = 0;
        for (const QJsonValue &value : messages) {
            const QJsonObject m = value.toObject();
            subjects.insert(m.value(u"subject"_s).toString());
            boxesUsed.insert(m.value(u"mailbox_id"_s).toInteger());
            unread += m.value(u"is_read"_s).toBool() ? 0 : 1;
            sent += m.value(u"folder"_s).toString() == u"sent"_s ? 1 : 0;
            html += m.value(u"has_html"_s).toBool() ? 1 : 0;
            attachments += m.value(u"has_attachments"_s).toBool() ? 1 : 0;
            // No demo message may lie in the future, since it would stay on top of newly arriving
            // mail.
            QVERIFY(QDateTime::fromString(m.value(u"received_at"_s).toString(), Qt::ISODate)
                    <= QDateTime::currentDateTimeUtc());
        }
        QCOMPARE(boxesUsed.size(), 3);
        QVERIFY(subjects.contains(u"مساءُ الخير — اجتماع الأسبوع"_s));
        QVERIFY(subjects.contains(u"إعلان: تحديث النظام"_s));
        // Keeps the number of unread messages believable: with 200 messages, between 21 and 65.
        QVERIFY(unread > messages.size() / 10 && unread < messages.size() / 3);
        QVERIFY(sent > 0 && html > 0 && attachments > 0);

        const QJsonArray drafts = body(demo.call("GET", u"/api/native/drafts/"_s, token)).value(u"drafts"_s).toArray();
        QCOMPARE(drafts.size(), 2);

        // One mailbox lacks manage rights; the others offer folders for moving.
        QCOMPARE(boxes.at(1).toObject().value(u"can_modify"_s).toBool(true), false);
        // The default of toBool() is false, so this also fails if the field is missing.
        QCOMPARE(boxes.at(0).toObject().value(u"can_modify"_s).toBool(), true);
        auto folderPath = [&](int box) {
            return u"/api/native/mailboxes/%1/folders/"_s.arg(boxes.at(box).toObject().value(u"id"_s).toInteger());
        };
        QVERIFY(body(demo.call("GET", folderPath(0), token)).value(u"folders"_s).toArray().size() >= 3);
        // The mailbox without manage rights refuses its folder list, as in
        // withoutManageRightsUntilReconnected().
        QCOMPARE(status(demo.call("GET", folderPath(1), token)), 409);

        // Mail that looks like real mail: pictures served here, a body over 2 MB, a PDF receipt.
        qint64 big = 0, pictures = 0, receipt = 0;
        // Finds the three messages by the start of their subject. An id that stays 0 means not
        // found, which the check after the loop catches.
        for (const QJsonValue &value : messages) {
            const QJsonObject m = value.toObject();
            const QString subject = m.value(u"subject"_s).toString();
            if (subject.startsWith(u"Annual digest 2026"_s))
                big = m.value(u"id"_s).toInteger();
            else if (subject.startsWith(u"The Weekend Edition"_s))
                pictures = m.value(u"id"_s).toInteger();
            else if (subject.startsWith(u"Your receipt for order 48213"_s))
                receipt = m.value(u"id"_s).toInteger();
        }
        QVERIFY(big > 0 && pictures > 0 && receipt > 0);
        // Measured in UTF-8 bytes, because a QString counts UTF-16 units and would give a smaller
        // number for much non-ASCII text.
        QVERIFY(body(demo.call("GET", u"/api/native/messages/%1/"_s.arg(big), token))
                        .value(u"message"_s).toObject().value(u"html"_s).toString().toUtf8().size()
                > 2 * 1024 * 1024);
        const QString newsletter = body(demo.call("GET", u"/api/native/messages/%1/"_s.arg(pictures), token))
                                     .value(u"message"_s).toObject().value(u"html"_s).toString();
        const QString imagePrefix = u"<img src=\"http://127.0.0.1:8877/demo-images/"_s;
        const qsizetype at = newsletter.indexOf(imagePrefix);
        // indexOf() gives -1 when the picture is missing, and the positions computed below would
        // then be meaningless.
        QVERIFY(at > 0);
        QVERIFY(newsletter.contains(u"<table"_s));
        // Takes just the path of the picture, from "/demo-images/" up to the closing quote.
        // demo.url() then puts it on the address of this process, which runs on a port of its own.
        const qsizetype pathStart = newsletter.indexOf(u"/demo-images/"_s, at);
        const QString image = newsletter.mid(pathStart, newsletter.indexOf(u'"', pathStart) - pathStart);
        std::unique_ptr<QNetworkReply> picture(demo.network()->get(QNetworkRequest(demo.url(image))));
        QVERIFY(ServiceProcess::waitFor(picture.get(), 5000));
        QCOMPARE(picture->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(picture->rawHeader("Content-Type"), QByteArray("image/svg+xml"));
        // Looks at the content as well as the type, since an error page could carry the right
        // header.
        QVERIFY(picture->readAll().startsWith("<svg"));

        const QJsonArray files = body(demo.call("GET", u"/api/native/messages/%1/attachments/"_s.arg(receipt), token))
                                         .value(u"attachments"_s).toArray();
        QCOMPARE(files.size(), 1);
        std::unique_ptr<QNetworkReply> pdf(
                demo.network()->get(QNetworkRequest(QUrl(files.first().toObject().value(u"url"_s).toString()))));
        QVERIFY(ServiceProcess::waitFor(pdf.get(), 5000));
        QCOMPARE(pdf->rawHeader("Content-Type"), QByteArray("application/pdf"));
        // A PDF file begins with this signature, so the attachment is a real document in form and
        // not just in name.
        QVERIFY(pdf->readAll().startsWith("%PDF-1.4"));

        // Seeding happens once: a restart with --demo keeps the same data.
        QVERIFY(demo.restart());
        // Signs in again after the restart, which also shows that the demo account and its
        // password are still there.
        const QString again = demo.login(u"demo@pellmora.test"_s, u"pellmora-demo"_s);
        QCOMPARE(recentList(demo, again).size(), messages.size());
    }
};

// Supplies main() with a QCoreApplication, whose event loop the network classes need, but without
// any GUI. The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be
// included after it.
QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
