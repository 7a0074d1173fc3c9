/*
 * Tests browsing and searching provider folders through a running service. Mailboxes are set up
 * with a provider and extra folders, filled through the control addresses and then read over the
 * same API a client uses. A listed message is known by its folder and its ref, and the tests carry
 * that pair from a listing or a search result into opening, attachments and actions. Long lists
 * are followed by handing each answer's cursor back to the service. Apart from the demo test,
 * which starts its own, all share one process, so accounts and addresses are numbered.
 */
#include "serviceprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"correct horse battery"_s;

// A missing status reads as 0, which is in none of the ranges the tests accept.
int status(const QJsonObject &answer)
{
    return answer.value(u"status"_s).toInt();
}

// Anything but an object gives an empty one, so lookups on a failed answer yield defaults.
QJsonObject body(const QJsonObject &answer)
{
    return answer.value(u"body"_s).toObject();
}

// Everything but letters, digits and - . _ ~ is escaped as UTF-8, so "Q1+Q2" becomes "Q1%2BQ2".
// Without it a plus, an ampersand or a percent sign in a folder id would change the query.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The result is sorted, so comparisons do not depend on the order of the answer. Expected lists
// have to be written in sorted order too.
QStringList subjects(const QJsonArray &messages)
{
    QStringList out;
    for (const QJsonValue &value : messages)
        out.append(value.toObject().value(u"subject"_s).toString());
    out.sort();
    return out;
}

// Newest first by "received_at".
bool newestFirst(const QJsonArray &messages)
{
    // The times are compared as text, which follows their order only while they all share one
    // format and time zone. Equal neighbours are fine, and a list of none or one passes.
    for (qsizetype i = 1; i < messages.size(); ++i) {
        if (messages[i - 1].toObject().value(u"received_at"_s).toString()
            < messages[i].toObject().value(u"received_at"_s).toString())
            return false;
    }
    return true;
}

} // namespace

class TestServiceLive : public QObject
{
    Q_OBJECT

private:
    ServiceProcess m_service;
    // Goes into the account's address and into its mailbox addresses, which keeps both unique
    // within the shared process.
    int m_accounts = 0;

    struct Account
    {
        QString email;
        QString token;
        // The same index in both lists means the same mailbox. The tests count on the bootstrap
        // listing mailboxes in the order they were given to makeAccount().
        QList<qint64> mailboxes;
        QStringList addresses;
    };

    // A fresh account; each mailbox is {address, provider, can_modify, provider_folders}.
    Account makeAccount(const QJsonArray &boxes)
    {
        Account account;
        account.email = u"live%1@pellmora.test"_s.arg(++m_accounts);
        QJsonArray withAddresses;
        for (const QJsonValue &value : boxes) {
            QJsonObject box = value.toObject();
            box.insert(u"address"_s, box.value(u"address"_s).toString() + QString::number(m_accounts) + u"@live.example"_s);
            withAddresses.append(box);
        }
        // On failure the Account stays empty, with no token and no mailboxes to index.
        if (m_service.createAccount(account.email, kPassword, withAddresses) <= 0)
            return {};
        account.token = m_service.login(account.email, kPassword);
        // The service assigns the mailbox ids, so they are read back from the bootstrap.
        const QJsonObject boot = m_service.call("GET", u"/api/native/bootstrap/"_s, account.token);
        for (const QJsonValue &box : body(boot).value(u"mailboxes"_s).toArray()) {
            account.mailboxes.append(box.toObject().value(u"id"_s).toInteger());
            account.addresses.append(box.toObject().value(u"address"_s).toString());
        }
        return account;
    }

    // Describes one mailbox for makeAccount(). The folders given here are added to those the
    // provider has anyway.
    static QJsonObject box(const QString &address, const QString &provider, const QJsonArray &folders = {},
                           bool canModify = true)
    {
        return {{u"address"_s, address}, {u"provider"_s, provider}, {u"can_modify"_s, canModify},
                {u"provider_folders"_s, folders}};
    }

    // An empty sub addresses the folder list itself. Mailbox 5 with "message", folder "Trash" and
    // ref "12" gives /api/native/mailboxes/5/browse/message/?folder=Trash&ref=12. Only values are
    // encoded, so keys have to be plain.
    QString browsePath(qint64 mailbox, const QString &sub, const QList<std::pair<QString, QString>> &query = {})
    {
        QString path = u"/api/native/mailboxes/%1/browse/"_s.arg(mailbox) + (sub.isEmpty() ? QString() : sub + u'/');
        QChar separator = u'?';
        for (const auto &[key, value] : query) {
            path += separator + key + u'=' + encoded(value);
            separator = u'&';
        }
        return path;
    }

    // The box is an index into the account's mailboxes, not an id. Without a cursor the parameter
    // is left out, which asks for the first page.
    QJsonObject page(const Account &a, int box, const QString &folder, const QString &cursor = {})
    {
        QList<std::pair<QString, QString>> query{{u"folder"_s, folder}};
        if (!cursor.isEmpty())
            query.append({u"page"_s, cursor});
        return m_service.call("GET", browsePath(a.mailboxes[box], u"messages"_s, query), a.token);
    }

    // The extra fields are inserted last and can replace the defaults. The id in the answer is the
    // service's own and is not the ref that browsing uses.
    QJsonObject deliver(const QString &to, const QString &folder, const QString &subject, const QJsonObject &extra = {})
    {
        QJsonObject message{{u"to"_s, to}, {u"folder"_s, folder}, {u"subject"_s, subject},
                            {u"body"_s, u"Body of "_s + subject}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            message.insert(it.key(), it.value());
        return m_service.control(u"/control/deliver/"_s, message);
    }

    // The folder has to go along with the ref, because a ref counts only within its folder.
    QJsonObject act(const Account &a, int box, const QString &folder, const QString &ref, const QString &action)
    {
        return m_service.call("POST", browsePath(a.mailboxes[box], u"action"_s), a.token,
                              {{u"folder"_s, folder}, {u"ref"_s, ref}, {u"action"_s, action}});
    }

    QJsonArray search(const Account &a, const QString &q)
    {
        // A failed search also ends in an empty array, so it is logged with its query to tell it
        // from a search without matches.
        const QJsonObject answer = m_service.call("GET", u"/api/native/search/?q="_s + encoded(q), a.token);
        if (status(answer) != 200)
            qWarning() << "search" << q << answer;
        return body(answer).value(u"results"_s).toArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void folderPagingWithProviderIds_data()
    {
        QTest::addColumn<QString>("folder");
        // The ids hold slashes, brackets, Cyrillic letters, an ampersand, a plus and a percent
        // sign, each of which goes wrong if an id is not encoded and decoded exactly once.
        QTest::newRow("gmail system folder") << u"[Gmail]/All Mail"_s;
        QTest::newRow("nested") << u"Archiv/2025"_s;
        QTest::newRow("cyrillic") << u"Входящие"_s;
        QTest::newRow("ampersand and spaces") << u"Clients & Partners"_s;
        QTest::newRow("plus and percent") << u"[Work]/Q1+Q2 100%"_s;
    }

    void folderPagingWithProviderIds()
    {
        QFETCH(QString, folder);
        // "[Gmail]/All Mail" is not among these, so that row depends on the folders a google
        // mailbox has by itself. The last entry has a name unlike its id, and only the id may be
        // used for browsing.
        const QJsonArray custom{QJsonObject{{u"id"_s, u"Archiv/2025"_s}},
                                QJsonObject{{u"id"_s, u"Входящие"_s}},
                                QJsonObject{{u"id"_s, u"Clients & Partners"_s}},
                                QJsonObject{{u"id"_s, u"[Work]/Q1+Q2 100%"_s}, {u"name"_s, u"Q1+Q2"_s}}};
        const Account a = makeAccount({box(u"paging"_s, u"google"_s, custom)});
        QVERIFY(!a.token.isEmpty());

        // An empty sub asks for the list of folders.
        const QJsonArray folders = body(m_service.call("GET", browsePath(a.mailboxes[0], {}), a.token))
                                           .value(u"folders"_s)
                                           .toArray();
        QStringList folderIds;
        for (const QJsonValue &f : folders)
            folderIds.append(f.toObject().value(u"id"_s).toString());
        QVERIFY2(folderIds.contains(folder), qPrintable(folderIds.join(u" | "_s)));
        QVERIFY(folderIds.contains(u"[Gmail]/Spam"_s));

        constexpr int kCount = 65; // three pages
        QCOMPARE(m_service.control(u"/control/bulk/"_s, {{u"to"_s, a.addresses[0]}, {u"count"_s, kCount},
                                                         {u"folder"_s, folder}})
                         .contains(u"last_id"_s),
                 true);
        // Mail of other folders stays out.
        deliver(a.addresses[0], u"inbox"_s, u"Not in the folder"_s);

        // A set beside the full list: if both reach 65, no message was given twice across the
        // pages.
        QSet<QString> refs;
        QJsonArray all;
        QString cursor;
        int pages = 0;
        // The counter goes up only when a cursor is followed. The third answer has none, so the
        // condition stops before the increment and three requests leave it at 2. The limit of 10
        // ends a cursor that never runs out.
        do {
            const QJsonObject answer = page(a, 0, folder, cursor);
            QCOMPARE(status(answer), 200);
            QCOMPARE(body(answer).value(u"folder"_s).toString(), folder);
            const QJsonArray messages = body(answer).value(u"messages"_s).toArray();
            for (const QJsonValue &value : messages) {
                const QJsonObject m = value.toObject();
                refs.insert(m.value(u"ref"_s).toString());
                // Browsed messages have no service id; from here on they are addressed by ref.
                QVERIFY(!m.contains(u"id"_s));
                QVERIFY(!m.contains(u"body"_s)); // fetched when opened
                QCOMPARE(m.value(u"folder"_s).toString(), folder);
                all.append(m);
            }
            cursor = body(answer).value(u"next"_s).toString();
        } while (!cursor.isEmpty() && ++pages < 10);
        QCOMPARE(pages, 2);
        QCOMPARE(all.size(), kCount);
        QCOMPARE(refs.size(), kCount);
        // The pages were joined first, so the order is checked across their borders too.
        QVERIFY(newestFirst(all));
    }

    // The path patterns stay linear: 50,000-character paths are refused, not matched slowly.
    void hugePathsAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        // The three shapes strain different parts of a pattern: one endless number, one repeated
        // segment and nothing but separators.
        QTest::newRow("digits") << u"/api/native/mailboxes/"_s + u"1"_s.repeated(50000) + u"/browse/"_s;
        QTest::newRow("segments") << u"/api/native/mailboxes/1/browse/"_s + u"messages/"_s.repeated(6000);
        QTest::newRow("slashes") << u"/api/native/mailboxes/"_s + u"/"_s.repeated(50000);
    }
    void hugePathsAreRefused()
    {
        QFETCH(QString, path);
        const Account a = makeAccount(QJsonArray{QJsonObject{{u"address"_s, u"box"_s}}});
        // A status in the 400s passes. A request without an answer reads as 0 and fails.
        const int answer = status(m_service.call("GET", path, a.token, {}, 10000));
        QVERIFY2(answer >= 400 && answer < 500, qPrintable(QString::number(answer)));
    }

    void sentinelsAnswerTheRealFolder_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("sentinel");
        QTest::addColumn<QString>("folder");
        // The two sentinels stand for a folder whose real id depends on the provider: junk is
        // "[Gmail]/Spam" for google and "Junk Email" for microsoft.
        QTest::newRow("gmail junk") << u"google"_s << u"__JUNK__"_s << u"[Gmail]/Spam"_s;
        QTest::newRow("gmail trash") << u"google"_s << u"__TRASH__"_s << u"[Gmail]/Trash"_s;
        QTest::newRow("outlook junk") << u"microsoft"_s << u"__JUNK__"_s << u"Junk Email"_s;
        QTest::newRow("imap trash") << u"imap"_s << u"__TRASH__"_s << u"Trash"_s;
    }

    void sentinelsAnswerTheRealFolder()
    {
        QFETCH(QString, provider);
        QFETCH(QString, sentinel);
        QFETCH(QString, folder);
        const Account a = makeAccount({box(u"sentinel"_s, provider)});
        // The control address takes the plain names "junk" and "trash" and files the message in
        // the matching folder of the provider.
        deliver(a.addresses[0], sentinel == u"__JUNK__"_s ? u"junk"_s : u"trash"_s, u"Kept aside"_s);
        deliver(a.addresses[0], u"inbox"_s, u"In the inbox"_s);

        const QJsonObject answer = page(a, 0, sentinel);
        QCOMPARE(status(answer), 200);
        // The answer names the real folder, not the sentinel that was asked for, so a client can
        // use that id from then on.
        QCOMPARE(body(answer).value(u"folder"_s).toString(), folder);
        const QJsonArray messages = body(answer).value(u"messages"_s).toArray();
        QCOMPARE(subjects(messages), QStringList{u"Kept aside"_s});
        // The real id reaches the same mail, and so does the message's ref.
        QCOMPARE(body(page(a, 0, folder)).value(u"messages"_s).toArray().size(), 1);
        // The ref comes from the sentinel's listing and is used with the real id, which shows that
        // both name the same folder.
        const QString ref = messages[0].toObject().value(u"ref"_s).toString();
        QCOMPARE(status(m_service.call("GET", browsePath(a.mailboxes[0], u"message"_s, {{u"folder"_s, folder},
                                                                                        {u"ref"_s, ref}}),
                                       a.token)),
                 200);
    }

    void actionsChangeTheProviderFolder()
    {
        const Account a = makeAccount({box(u"actions"_s, u"imap"_s,
                                           {QJsonObject{{u"id"_s, u"Archiv/2025"_s}}})});
        const QString folder = u"Archiv/2025"_s;
        deliver(a.addresses[0], folder, u"Contract renewal"_s,
                {{u"cc"_s, u"Legal <legal@example.org>"_s}, {u"html"_s, u"<p>Renewal</p>"_s},
                 {u"attachments"_s, QJsonArray{QJsonObject{{u"name"_s, u"terms.txt"_s}, {u"type"_s, u"text/plain"_s},
                                                           {u"data"_s, QString::fromLatin1(QByteArray("terms").toBase64())}}}}});
        // Reads the folder again on each call, so the checks see the service's state and not an
        // old copy. An empty folder gives an empty object.
        auto item = [&](const QString &in) {
            const QJsonArray list = body(page(a, 0, in)).value(u"messages"_s).toArray();
            return list.isEmpty() ? QJsonObject() : list[0].toObject();
        };
        QJsonObject message = item(folder);
        const QString ref = message.value(u"ref"_s).toString();
        QVERIFY(!ref.isEmpty());
        // The folder was set up without a name, so its id is shown instead.
        QCOMPARE(message.value(u"folder_name"_s).toString(), folder);

        const QJsonObject opened = body(m_service.call(
                "GET", browsePath(a.mailboxes[0], u"message"_s, {{u"folder"_s, folder}, {u"ref"_s, ref}}), a.token));
        QCOMPARE(opened.value(u"message"_s).toObject().value(u"body"_s).toString(), u"Body of Contract renewal"_s);
        QCOMPARE(opened.value(u"message"_s).toObject().value(u"html"_s).toString(), u"<p>Renewal</p>"_s);
        QCOMPARE(opened.value(u"message"_s).toObject().value(u"cc"_s).toString(), u"Legal <legal@example.org>"_s);

        const QJsonArray files = body(m_service.call("GET", browsePath(a.mailboxes[0], u"attachments"_s,
                                                                       {{u"folder"_s, folder}, {u"ref"_s, ref}}),
                                                     a.token))
                                         .value(u"attachments"_s)
                                         .toArray();
        QCOMPARE(files.size(), 1);
        // The url is fetched without a token, as it came from the attachment list.
        QNetworkReply *download = m_service.network()->get(QNetworkRequest(QUrl(files[0].toObject().value(u"url"_s).toString())));
        QVERIFY(ServiceProcess::waitFor(download, 10000));
        QCOMPARE(download->readAll(), QByteArray("terms"));
        delete download;

        // An action together with the two flags the message must show after it.
        struct Step
        {
            QString action;
            bool read;
            bool flagged;
        };
        // The order matters, as each step starts from the state the last one left. "flag" must
        // keep the message read and "unread" must keep it flagged, so neither action may touch the
        // other's flag.
        for (const Step &step : {Step{u"read"_s, true, false}, Step{u"flag"_s, true, true},
                                 Step{u"unread"_s, false, true}, Step{u"unflag"_s, false, false}}) {
            QCOMPARE(status(act(a, 0, folder, ref, step.action)), 200);
            message = item(folder);
            QCOMPARE(message.value(u"is_read"_s).toBool(), step.read);
            QCOMPARE(message.value(u"flagged"_s).toBool(), step.flagged);
        }
        // An action unknown here is refused with 400 and leaves the message where it is; the
        // delete that follows still finds it under the same ref.
        QCOMPARE(status(act(a, 0, folder, ref, u"archive"_s)), 400);

        // Delete moves to the trash, under another ref; deleting there removes it.
        QCOMPARE(status(act(a, 0, folder, ref, u"delete"_s)), 200);
        QVERIFY(item(folder).isEmpty());
        const QJsonObject trashed = item(u"Trash"_s);
        QCOMPARE(trashed.value(u"subject"_s).toString(), u"Contract renewal"_s);
        QVERIFY(trashed.value(u"ref"_s).toString() != ref);
        QCOMPARE(status(act(a, 0, folder, ref, u"read"_s)), 404); // no longer there

        // Back to the inbox: new to every device's next refresh, as a provider's new uid.
        const qint64 newest = m_service.deliver(a.addresses[0], u"x@example.org"_s, u"Newest so far"_s, u"."_s);
        QCOMPARE(status(act(a, 0, u"Trash"_s, trashed.value(u"ref"_s).toString(), u"inbox"_s)), 200);
        const QJsonArray changes = body(m_service.call("GET", u"/api/native/changes/?after=%1"_s.arg(newest), a.token))
                                           .value(u"messages"_s)
                                           .toArray();
        // The list starts after the mark, so "Newest so far" is not in it. The moved message is,
        // although it was delivered earlier, because the move gave it a higher id.
        QCOMPARE(subjects(changes), QStringList{u"Contract renewal"_s});
        // The attachment has to survive both moves.
        QCOMPARE(changes[0].toObject().value(u"has_attachments"_s).toBool(), true);
        QVERIFY(item(u"Trash"_s).isEmpty());

        deliver(a.addresses[0], u"trash"_s, u"Old newsletter"_s);
        // The sentinel works for actions as well, here with a ref listed under the real folder id.
        QCOMPARE(status(act(a, 0, u"__TRASH__"_s, item(u"Trash"_s).value(u"ref"_s).toString(), u"delete"_s)), 200);
        QVERIFY(item(u"Trash"_s).isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("ref"); // "good": a valid ref of Archiv/2025, "other": one of INBOX
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("expected");
        QTest::newRow("unknown folder") << u"messages"_s << u"Nope"_s << QString() << QString() << 404;
        // Folder ids are compared exactly, so "archiv/2025" is another folder and an unknown one.
        QTest::newRow("folder id differs in case") << u"messages"_s << u"archiv/2025"_s << QString() << QString() << 404;
        // A cursor that cannot be read is a bad request and gets 400, while folders and refs that
        // do not exist get 404.
        QTest::newRow("bad page") << u"messages"_s << u"Archiv/2025"_s << QString() << u"2026-01-01T00:00:00Z|x"_s << 400;
        QTest::newRow("service id as ref") << u"message"_s << u"Archiv/2025"_s << u"id"_s << QString() << 404;
        QTest::newRow("ref of another folder") << u"message"_s << u"Archiv/2025"_s << u"other"_s << QString() << 404;
        QTest::newRow("ref with letters") << u"attachments"_s << u"Archiv/2025"_s << u"12ab"_s << QString() << 404;
        // The one row that succeeds, which shows that the refusals come from the changed value and
        // not from the setup.
        QTest::newRow("good ref") << u"message"_s << u"Archiv/2025"_s << u"good"_s << QString() << 200;
    }

    void refusals()
    {
        QFETCH(QString, sub);
        QFETCH(QString, folder);
        QFETCH(QString, ref);
        QFETCH(QString, page);
        QFETCH(int, expected);
        const Account a = makeAccount({box(u"refuse"_s, u"imap"_s, {QJsonObject{{u"id"_s, u"Archiv/2025"_s}}})});
        const qint64 id = deliver(a.addresses[0], u"Archiv/2025"_s, u"Filed"_s).value(u"id"_s).toInteger();
        deliver(a.addresses[0], u"inbox"_s, u"New"_s);
        auto firstRef = [&](const QString &in) {
            // The fetched QString named page hides the method, so it has to be called through
            // this.
            return body(this->page(a, 0, in)).value(u"messages"_s).toArray()[0].toObject().value(u"ref"_s).toString();
        };
        // Refs exist only once the mail is delivered, so the rows hold placeholders that are
        // replaced here. Any other text, such as "12ab", is sent as it stands.
        if (ref == u"good"_s)
            ref = firstRef(u"Archiv/2025"_s);
        else if (ref == u"other"_s)
            ref = firstRef(u"INBOX"_s);
        else if (ref == u"id"_s)
            ref = QString::number(id);
        QList<std::pair<QString, QString>> query{{u"folder"_s, folder}};
        if (!ref.isEmpty())
            query.append({u"ref"_s, ref});
        if (!page.isEmpty())
            query.append({u"page"_s, page});
        QCOMPARE(status(m_service.call("GET", browsePath(a.mailboxes[0], sub, query), a.token)), expected);

        // Another account never reaches this mailbox.
        const Account other = makeAccount({box(u"stranger"_s, u"imap"_s)});
        // The path is one the owner could use and the token is valid, so only the ownership can
        // lead to the 404.
        QCOMPARE(status(m_service.call("GET", browsePath(a.mailboxes[0], u"messages"_s, {{u"folder"_s, u"INBOX"_s}}),
                                       other.token)),
                 404);
    }

    void withoutManageRightsActionsAskToReconnect()
    {
        // The last argument sets can_modify to false, so this mailbox may be read but not changed.
        const Account a = makeAccount({box(u"readonly"_s, u"google"_s, {}, false)});
        deliver(a.addresses[0], u"junk"_s, u"Prize"_s);
        const QJsonObject listed = page(a, 0, u"__JUNK__"_s); // reading needs no manage rights
        QCOMPARE(status(listed), 200);
        const QString ref = body(listed).value(u"messages"_s).toArray()[0].toObject().value(u"ref"_s).toString();
        const QJsonObject refused = act(a, 0, u"[Gmail]/Spam"_s, ref, u"delete"_s);
        // A 409 with "reconnect" set tells this case from a plain refusal, so a client can offer
        // to grant the missing right. The text names the mailbox concerned.
        QCOMPARE(status(refused), 409);
        QCOMPARE(body(refused).value(u"reconnect"_s).toBool(), true);
        QCOMPARE(body(refused).value(u"error"_s).toString(),
                 u"Allow Pellmora to manage mail in "_s + a.addresses[0] + u" to do this."_s);
        // The refused delete must not have removed the message.
        QCOMPARE(body(page(a, 0, u"__JUNK__"_s)).value(u"messages"_s).toArray().size(), 1);
    }

    void junkSeenResetsTheCount()
    {
        const Account a = makeAccount({box(u"junk"_s, u"imap"_s)});
        // Asks the bootstrap each time, as the count is kept by the service.
        auto junkUnread = [&]() {
            const QJsonObject boot = body(m_service.call("GET", u"/api/native/bootstrap/"_s, a.token));
            return boot.value(u"mailboxes"_s).toArray()[0].toObject().value(u"junk_unread"_s).toInteger();
        };
        // "__JUNK__", "Junk" and "junk" all have to reach the same folder, which the total of
        // three further down confirms.
        deliver(a.addresses[0], u"__JUNK__"_s, u"Spam one"_s);
        deliver(a.addresses[0], u"Junk"_s, u"Spam two"_s);
        QCOMPARE(junkUnread(), 2);
        // Seeing the junk folder clears the number shown, and only junk that comes later counts
        // again, so the third message gives 1 and not 3.
        QCOMPARE(status(m_service.call("POST", u"/api/native/junk/seen/"_s, a.token)), 200);
        QCOMPARE(junkUnread(), 0);
        deliver(a.addresses[0], u"junk"_s, u"Spam three"_s);
        QCOMPARE(junkUnread(), 1);
        // The messages themselves stay unread.
        const QJsonArray junk = body(page(a, 0, u"Junk"_s)).value(u"messages"_s).toArray();
        QCOMPARE(junk.size(), 3);
        // The default is true, so a record without "is_read" fails here and does not pass as
        // unread.
        for (const QJsonValue &m : junk)
            QCOMPARE(m.toObject().value(u"is_read"_s).toBool(true), false);
    }

    void searchOperators_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The first message has the word in its subject and the second only in its body, so both
        // fields are searched.
        QTest::newRow("word anywhere") << u"invoice"_s << QStringList{u"Invoice 4711"_s, u"Paid"_s};
        QTest::newRow("word prefix") << u"invo"_s << QStringList{u"Invoice 4711"_s, u"Paid"_s};
        QTest::newRow("from") << u"from:billing"_s << QStringList{u"Invoice 4711"_s};
        QTest::newRow("from, upper case") << u"FROM:Billing subject:invoice"_s << QStringList{u"Invoice 4711"_s};
        // The word stands only in the cc of "Paid", and in the next row only among the recipients
        // of the offsite mail, so both operators look in both fields.
        QTest::newRow("to matches cc") << u"to:auditor"_s << QStringList{u"Paid"_s};
        QTest::newRow("cc matches to") << u"cc:alex"_s << QStringList{u"Team offsite in Zürich"_s};
        QTest::newRow("subject phrase") << u"subject:\"offsite in\""_s << QStringList{u"Team offsite in Zürich"_s};
        // The same two words match in the row above, so only their order makes the difference.
        QTest::newRow("phrase in order only") << u"\"in offsite\""_s << QStringList{};
        QTest::newRow("diacritics folded") << u"zurich"_s << QStringList{u"Team offsite in Zürich"_s};
        QTest::newRow("has attachment") << u"has:attachment"_s << QStringList{u"Invoice 4711"_s};
        QTest::newRow("is unread") << u"is:unread"_s << QStringList{u"Invoice 4711"_s, u"Team offsite in Zürich"_s};
        QTest::newRow("is starred") << u"is:starred"_s << QStringList{u"Paid"_s};
        // "Paid" contains "invoice" too and drops out only through the negated word.
        QTest::newRow("negation") << u"invoice -paid"_s << QStringList{u"Invoice 4711"_s};
        // Without a positive term the search starts from all messages. The one left lies in the
        // junk folder, so that folder is searched as well.
        QTest::newRow("only negation") << u"-invoice"_s << QStringList{u"Team offsite in Zürich"_s};
        QTest::newRow("all conditions") << u"from:billing has:attachment is:unread 4711"_s
                                        << QStringList{u"Invoice 4711"_s};
    }

    void searchOperators()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // The rows only read, so the account and its three messages are made once, by whichever
        // row runs first, and kept for the others.
        static Account a;
        if (a.token.isEmpty()) {
            a = makeAccount({box(u"search"_s, u"pellmora"_s, {QJsonObject{{u"id"_s, u"Archiv/2025"_s}}}),
                             box(u"search.gmail"_s, u"google"_s)});
            deliver(a.addresses[0], u"Archiv/2025"_s, u"Invoice 4711"_s,
                    {{u"from"_s, u"Billing <billing@shop.example>"_s}, {u"body"_s, u"Your invoice is attached."_s},
                     {u"attachments"_s, QJsonArray{QJsonObject{{u"name"_s, u"a.pdf"_s}, {u"data"_s, u"JVBE"_s}}}}});
            deliver(a.addresses[1], u"inbox"_s, u"Paid"_s,
                    {{u"from"_s, u"Shop <orders@shop.example>"_s}, {u"cc"_s, u"Auditor <audit@example.org>"_s},
                     {u"body"_s, u"The invoice was paid."_s}, {u"is_read"_s, true}, {u"flagged"_s, true}});
            // The first argument decides which mailbox gets the message, while "recipients" sets
            // the names shown on it, which is what "to:" and "cc:" search.
            deliver(a.addresses[1], u"junk"_s, u"Team offsite in Zürich"_s,
                    {{u"from"_s, u"Events <events@example.org>"_s}, {u"recipients"_s, u"Alex <alex@example.org>"_s},
                     {u"body"_s, u"Join us."_s}});
        }
        const QJsonArray results = search(a, query);
        QCOMPARE(subjects(results), expected);
        for (const QJsonValue &value : results) {
            const QJsonObject r = value.toObject();
            QVERIFY(!r.value(u"ref"_s).toString().isEmpty());
            QVERIFY(!r.value(u"folder"_s).toString().isEmpty());
            QVERIFY(a.mailboxes.contains(r.value(u"mailbox_id"_s).toInteger()));
            // A result opens through its folder and ref.
            const QJsonObject opened = m_service.call(
                    "GET", browsePath(r.value(u"mailbox_id"_s).toInteger(), u"message"_s,
                                      {{u"folder"_s, r.value(u"folder"_s).toString()}, {u"ref"_s, r.value(u"ref"_s).toString()}}),
                    a.token);
            QCOMPARE(status(opened), 200);
        }
    }

    void hostileQueriesKeepTheirMeaning_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("count"); // -1: any, the answer just has to be a normal one
        QTest::newRow("lone quote") << u"\""_s << 0;
        QTest::newRow("unbalanced phrase") << u"\"quarterly"_s << 1;
        // Neither message contains the word "or", so nothing matches. Taken as an operator it
        // would find both the quarterly report and the zebra mail.
        QTest::newRow("OR is a word") << u"quarterly OR zebra"_s << 0;
        QTest::newRow("NOT is a word") << u"quarterly NOT report"_s << 0;
        QTest::newRow("NEAR group") << u"NEAR(quarterly report, 2)"_s << 0;
        QTest::newRow("star alone") << u"*"_s << 0;
        QTest::newRow("caret") << u"^quarterly"_s << 1;
        QTest::newRow("parentheses") << u"(quarterly"_s << 1;
        // "sender" is not one of the search operators, so the typed prefix must not act as a
        // filter on a field of that name.
        QTest::newRow("column filter typed") << u"sender:nobody quarterly"_s << 0;
        QTest::newRow("column braces") << u"{subject}:quarterly"_s << 0;
        QTest::newRow("quote inside operator") << u"subject:\"quar\"terly\""_s << -1;
        QTest::newRow("minus alone") << u"- quarterly"_s << 1;
        // An operator with nothing behind it is dropped, and the remaining word still finds its
        // message.
        QTest::newRow("empty operator") << u"subject: quarterly"_s << 1;
        // The literal keeps its length, so the null character really is sent and does not end the
        // query early.
        QTest::newRow("control characters") << u"quarterly\u0000\u001b"_s << 1;
        QTest::newRow("very long") << QString(5000, u'q') << 0;
        // Repeating one word must give the same result as typing it once.
        QTest::newRow("many terms") << QString(u"quarterly "_s).repeated(300) << 1;
        QTest::newRow("sql quote") << u"quarterly'); DROP TABLE messages; --"_s << 0;
    }

    void hostileQueriesKeepTheirMeaning()
    {
        QFETCH(QString, query);
        QFETCH(int, count);
        // Made once and shared by the rows, as with the search operators; exactly one of the two
        // messages contains "quarterly".
        static Account a;
        if (a.token.isEmpty()) {
            a = makeAccount({box(u"hostile"_s, u"imap"_s)});
            deliver(a.addresses[0], u"inbox"_s, u"Quarterly report"_s);
            deliver(a.addresses[0], u"inbox"_s, u"Zebra crossing"_s);
        }
        const QJsonObject answer = m_service.call("GET", u"/api/native/search/?q="_s + encoded(query), a.token);
        QCOMPARE(status(answer), 200);
        if (count >= 0)
            QCOMPARE(body(answer).value(u"results"_s).toArray().size(), count);
        // The same query goes through the second way to search, where it arrives as JSON and not
        // as part of the address.
        const QJsonObject posted = m_service.call("POST", u"/api/native/search/"_s, a.token,
                                                  {{u"q"_s, query}, {u"pages"_s, QJsonObject{}}});
        QCOMPARE(status(posted), 200);
        // An ordinary search after each row shows that the query left the stored mail and the
        // search itself intact.
        QCOMPARE(subjects(search(a, u"quarterly"_s)), QStringList{u"Quarterly report"_s});
    }

    void searchPagesEveryMailboxAndReportsFailures()
    {
        const Account a = makeAccount({box(u"pages.one"_s, u"pellmora"_s), box(u"pages.two"_s, u"google"_s),
                                       box(u"pages.broken"_s, u"imap"_s)});
        QVERIFY(!m_service.control(u"/control/bulk/"_s, {{u"to"_s, a.addresses[0]}, {u"count"_s, 120}}).isEmpty());
        QVERIFY(!m_service.control(u"/control/bulk/"_s, {{u"to"_s, a.addresses[1]}, {u"count"_s, 30},
                                                          {u"folder"_s, u"[Gmail]/All Mail"_s}})
                         .isEmpty());
        // The message is delivered before the mailbox is set to fail, so there is mail in it that
        // the search cannot reach.
        deliver(a.addresses[2], u"inbox"_s, u"Weekly status update from the broken box"_s);
        QVERIFY(!m_service.control(u"/control/mailbox/"_s, {{u"address"_s, a.addresses[2]}, {u"fail"_s, true}}).isEmpty());

        QSet<QString> seen;
        // Counts the follow-up requests, not the first one: the loop ends on an empty "next"
        // before it increments.
        int requests = 0;
        int errors = 0;
        QJsonObject pages;
        do {
            // The first page comes from a GET. Later ones post back the "next" object of the
            // answer before, which holds the cursors of the mailboxes that have more.
            const QJsonObject answer =
                    requests == 0
                            ? m_service.call("GET", u"/api/native/search/?q="_s + encoded(u"generated"_s), a.token)
                            : m_service.call("POST", u"/api/native/search/"_s, a.token,
                                             {{u"q"_s, u"generated"_s}, {u"pages"_s, pages}});
            QCOMPARE(status(answer), 200);
            const QJsonArray results = body(answer).value(u"results"_s).toArray();
            QVERIFY(newestFirst(results));
            for (const QJsonValue &value : results) {
                const QJsonObject r = value.toObject();
                // A ref counts only within its folder, so the mailbox and the folder are part of
                // the key. Otherwise messages of two mailboxes could fall together.
                seen.insert(QString::number(r.value(u"mailbox_id"_s).toInteger()) + u'|' + r.value(u"folder"_s).toString()
                            + u'|' + r.value(u"ref"_s).toString());
            }
            for (const QJsonValue &e : body(answer).value(u"errors"_s).toArray()) {
                QCOMPARE(e.toObject().value(u"address"_s).toString(), a.addresses[2]);
                ++errors;
            }
            pages = body(answer).value(u"next"_s).toObject();
        } while (!pages.isEmpty() && ++requests < 40);
        // The 120 of the first mailbox and the 30 of the second. The first needs pages of 50, 50
        // and 20, so three requests in all, while the second is finished after one.
        QCOMPARE(seen.size(), 150);
        QCOMPARE(requests, 2); // 50 of each mailbox per page
        // The broken mailbox is reported once over the whole search and not again with each page.
        QCOMPARE(errors, 1);

        // The mailbox id in "pages" is not one of this account's, so the request is refused as a
        // whole. The next one names an own mailbox but with a cursor that cannot be read.
        const QJsonObject forged = m_service.call("POST", u"/api/native/search/"_s, a.token,
                                                  {{u"q"_s, u"generated"_s}, {u"pages"_s, QJsonObject{{u"999999"_s, u""_s}}}});
        QCOMPARE(status(forged), 400);
        const QJsonObject badCursor = m_service.call(
                "POST", u"/api/native/search/"_s, a.token,
                {{u"q"_s, u"generated"_s}, {u"pages"_s, QJsonObject{{QString::number(a.mailboxes[0]), u"nope"_s}}}});
        QCOMPARE(status(badCursor), 400);
    }

    void delayedMailboxDoesNotHoldOthers()
    {
        const Account a = makeAccount({box(u"slow"_s, u"imap"_s), box(u"fast"_s, u"imap"_s)});
        QVERIFY(!m_service.control(u"/control/mailbox/"_s, {{u"address"_s, a.addresses[0]}, {u"delay"_s, 2}}).isEmpty());
        // The slow request is sent first, so a service that worked through requests one after
        // another would hold up the second.
        std::unique_ptr<QNetworkReply> slow(m_service.send(
                "GET", browsePath(a.mailboxes[0], u"messages"_s, {{u"folder"_s, u"__JUNK__"_s}}), a.token));
        std::unique_ptr<QNetworkReply> fast(m_service.send(
                "GET", browsePath(a.mailboxes[1], u"messages"_s, {{u"folder"_s, u"__JUNK__"_s}}), a.token));
        QVERIFY(ServiceProcess::waitFor(fast.get(), 10000));
        // The fast answer is in while the slow one is still open, so the delay applies to one
        // mailbox only.
        QVERIFY(!slow->isFinished());
        QCOMPARE(ServiceProcess::result(fast.get()).value(u"status"_s).toInt(), 200);
        // A delay is not a failure: the slow request still ends with 200.
        QVERIFY(ServiceProcess::waitFor(slow.get(), 10000));
        QCOMPARE(ServiceProcess::result(slow.get()).value(u"status"_s).toInt(), 200);

        // A failing mailbox fails its browsing; search still answers for the others.
        QVERIFY(!m_service.control(u"/control/mailbox/"_s, {{u"address"_s, a.addresses[1]}, {u"fail"_s, true}}).isEmpty());
        const QJsonObject failed = page(a, 1, u"INBOX"_s);
        // With a single mailbox asked for there is nothing else to show, so its failure becomes
        // the status of the answer.
        QCOMPARE(status(failed), 503);
        QVERIFY(!body(failed).value(u"error"_s).toString().isEmpty());
    }

    void demoProviderFolders()
    {
        // The demo data comes with a process of its own, started with another argument, so the
        // shared service stays free of it.
        ServiceProcess demo({u"--demo"_s});
        QVERIFY2(demo.start(), qPrintable(demo.errorString()));
        const QString token = demo.login(u"demo@pellmora.test"_s, u"pellmora-demo"_s);
        const QJsonArray boxes = body(demo.call("GET", u"/api/native/bootstrap/"_s, token)).value(u"mailboxes"_s).toArray();
        QCOMPARE(boxes.size(), 3);
        for (const QJsonValue &b : boxes)
            QVERIFY(b.toObject().value(u"junk_unread"_s).toInteger() > 0);
        const qint64 hosted = boxes[0].toObject().value(u"id"_s).toInteger();

        int archived = 0;
        QString cursor;
        // Follows the cursor for at most ten pages, so one that never ends cannot hang the test.
        for (int i = 0; i < 10; ++i) {
            QString path = u"/api/native/mailboxes/%1/browse/messages/?folder="_s.arg(hosted) + encoded(u"Archiv/2025"_s);
            if (!cursor.isEmpty())
                path += u"&page="_s + encoded(cursor);
            const QJsonObject answer = body(demo.call("GET", path, token));
            archived += answer.value(u"messages"_s).toArray().size();
            cursor = answer.value(u"next"_s).toString();
            if (cursor.isEmpty())
                break;
        }
        // Above, 65 messages filled three pages, so a full page holds at most 32 and this total
        // cannot be reached without following the cursor.
        QVERIFY2(archived > 60, qPrintable(QString::number(archived)));

        const QJsonObject found = body(demo.call("GET", u"/api/native/search/?q=rechnung"_s, token));
        QVERIFY(!found.value(u"results"_s).toArray().isEmpty());
        // One demo mailbox fails on purpose to answer the search, and its error has to come beside
        // the results of the others instead of replacing them.
        QCOMPARE(found.value(u"errors"_s).toArray().size(), 1);
        QCOMPARE(found.value(u"errors"_s).toArray()[0].toObject().value(u"address"_s).toString(),
                 u"demo@fastmail.example"_s);
    }
};

QTEST_GUILESS_MAIN(TestServiceLive)
#include "tst_servicelive.moc"
