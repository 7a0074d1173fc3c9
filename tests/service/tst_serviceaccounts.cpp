/*
 * Runs a real service process and checks its account API over HTTP: mailbox discovery, connecting
 * IMAP mailboxes, sign-in through a provider page, mailbox groups, removal, and preferences. The
 * process is started once before the tests and shared by them, while each test function makes
 * fresh accounts, so counts such as "one mailbox before, two after" do not depend on what ran
 * earlier. Calls to the API carry an account's token and return JSON; the sign-in page is instead
 * loaded as a browser would, with a GET and then a form POST. Refusal tests check the error and
 * also read the state back, to show that a refused request changed nothing.
 */
#include "accountfixture.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// The password a service started without options accepts for IMAP mailboxes;
// mailboxPasswordIsASetting shows it refused once another is configured.
const QString kDemoPassword = u"pellmora-demo"_s;

// Builds a complete request that the service accepts, so a test can change one member and know
// that member caused the outcome. The address doubles as label and username. Port 587 goes with
// smtp_ssl false; 465 with smtp_ssl false is refused.
QJsonObject imapRequest(const QString &address)
{
    return {{u"address"_s, address},       {u"label"_s, address},          {u"username"_s, address},
            {u"password"_s, kDemoPassword}, {u"imap_host"_s, u"imap.acme.example"_s}, {u"imap_port"_s, 993},
            {u"smtp_host"_s, u"smtp.acme.example"_s}, {u"smtp_port"_s, 587}, {u"smtp_ssl"_s, false}};
}

} // namespace

class TestServiceAccounts : public QObject
{
    Q_OBJECT

private:
    // Keeps its accounts and mailboxes across test functions and data rows, so a test must not
    // assume an empty service, just an account of its own.
    ServiceProcess m_service;

    // Picks the method by whether the form is null, not whether it is empty: the default argument
    // gives a GET, while a non-null QByteArray of length zero would still be posted. The caller
    // owns the returned reply. No account token is set on the request, as with a page opened in a
    // browser.
    QNetworkReply *page(const QUrl &url, const QByteArray &form = {})
    {
        QNetworkRequest request(url);
        if (form.isNull())
            return m_service.network()->get(request);
        // Tells the service to read the body as key=value pairs joined by "&", which is how the
        // sign-in test builds it.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        return m_service.network()->post(request, form);
    }

    // The page's status and text.
    std::pair<int, QString> load(const QUrl &url, const QByteArray &form = {})
    {
        // Takes ownership at once, so the reply is freed on the failed wait as well as on the
        // normal return.
        std::unique_ptr<QNetworkReply> reply(page(url, form));
        // A failed wait gives status 0, which no HTTP answer has, so the caller's status
        // comparison fails instead of the test hanging.
        if (!ServiceProcess::waitFor(reply.get(), 10000))
            return {0, {}};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), QString::fromUtf8(reply->readAll())};
    }

private slots:
    void initTestCase()
    {
        // When this fails, Qt Test runs none of the test functions, so they may all rely on a
        // running service.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // Values in a row must follow the order and types of the columns; discovery() then fetches
    // them by column name.
    void discovery_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("googleSignIn");
        QTest::addColumn<QJsonObject>("expected"); // members that must be there with these values

        QTest::newRow("gmail") << u"someone@gmail.com"_s << true
                               << QJsonObject{{u"provider"_s, u"google"_s}, {u"oauth"_s, true}};
        // Same address as the row above, but the query leaves out google=1: the provider is still
        // google, and oauth turns false.
        QTest::newRow("gmail, client without google sign-in")
                << u"someone@gmail.com"_s << false << QJsonObject{{u"provider"_s, u"google"_s}, {u"oauth"_s, false}};
        // Spaces around the address and capitals are sent as they are, so trimming and case
        // folding have to happen in the service.
        QTest::newRow("hotmail, mixed case and spaces")
                << u"  Someone@HOTMAIL.com "_s << true << QJsonObject{{u"provider"_s, u"microsoft"_s}, {u"oauth"_s, true}};
        // Port 465 comes with smtp_ssl true, while the iCloud row has 587 with false. The username
        // is the whole address, not the part before the @.
        QTest::newRow("yahoo needs an app password")
                << u"someone@yahoo.com"_s << true
                << QJsonObject{{u"imap_host"_s, u"imap.mail.yahoo.com"_s}, {u"imap_port"_s, 993},
                               {u"smtp_port"_s, 465}, {u"smtp_ssl"_s, true}, {u"guessed"_s, false},
                               {u"username"_s, u"someone@yahoo.com"_s}};
        QTest::newRow("icloud") << u"someone@icloud.com"_s << true
                                << QJsonObject{{u"imap_host"_s, u"imap.mail.me.com"_s}, {u"smtp_port"_s, 587},
                                               {u"smtp_ssl"_s, false}};
        // For a domain without known settings the host names are built from it:
        // acme-widgets.example gives imap.acme-widgets.example and smtp.acme-widgets.example, and
        // guessed is true to tell the client so.
        QTest::newRow("own domain is a guess")
                << u"ops@acme-widgets.example"_s << true
                << QJsonObject{{u"provider"_s, u"imap"_s}, {u"imap_host"_s, u"imap.acme-widgets.example"_s},
                               {u"imap_port"_s, 993}, {u"smtp_host"_s, u"smtp.acme-widgets.example"_s},
                               {u"smtp_port"_s, 587}, {u"guessed"_s, true}};
    }
    void discovery()
    {
        QFETCH(QString, address);
        QFETCH(bool, googleSignIn);
        QFETCH(QJsonObject, expected);
        const Account account = makeAccount(m_service);
        // The address is percent-encoded because it can hold "@" and spaces: "@" becomes %40 and a
        // space %20. The encoded text is plain ASCII, so fromLatin1 loses nothing.
        const QString path = u"/api/native/mailboxes/discover/?email="_s
                             + QString::fromLatin1(QUrl::toPercentEncoding(address))
                             + (googleSignIn ? u"&google=1"_s : QString());
        const QJsonObject answer = m_service.call("GET", path, account.token);
        QCOMPARE(status(answer), 200);
        // Compares just the listed members, so the service may send more. A missing member reads
        // as Undefined, which is not equal to false; the row expecting oauth false therefore needs
        // the member to be present.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(body(answer).value(it.key()), it.value());
        const QString provider = body(answer).value(u"provider"_s).toString();
        // Depends on the provider answered, so the disclosure is required even when oauth is
        // false.
        if (provider == u"google"_s)
            QVERIFY(!body(answer).value(u"disclosure"_s).toString().isEmpty());
        if (address.contains(u"yahoo"_s)) {
            QVERIFY(body(answer).value(u"help"_s).toString().contains(u"app password"_s));
            QVERIFY(body(answer).value(u"help_url"_s).toString().startsWith(u"https://"_s));
        }
    }

    // Each row breaks the address in a different way, and all must give the same status and
    // message.
    void discoveryRefusesBadAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("no at") << u"someone.example.com"_s;
        QTest::newRow("two at") << u"a@b@example.com"_s;
        QTest::newRow("space inside") << u"some one@example.com"_s;
        QTest::newRow("no dot after at") << u"someone@localhost"_s;
        // "@example.com" has 12 characters, so 9,988 letters before it make exactly 10,000.
        QTest::newRow("10,000 characters") << (QString(10000 - 12, u'a') + u"@example.com"_s);
    }
    void discoveryRefusesBadAddresses()
    {
        QFETCH(QString, address);
        const Account account = makeAccount(m_service);
        const QJsonObject answer = m_service.call(
                "GET", u"/api/native/mailboxes/discover/?google=1&email="_s + QString::fromLatin1(QUrl::toPercentEncoding(address)),
                account.token);
        QCOMPARE(status(answer), 400);
        QCOMPARE(errorText(answer), u"Enter a valid email address."_s);
    }

    // Connects a mailbox and follows its effects: it is listed, its mail appears, and connecting
    // the same address again is refused.
    void imapMailboxConnects()
    {
        const Account account = makeAccount(m_service);
        QJsonObject request = imapRequest(u"  Ops@Acme.example "_s);
        request.insert(u"label"_s, u"Work mail"_s);
        request.insert(u"imap_port"_s, u"993"_s); // digits as text are a port too
        const QJsonObject answer = m_service.call("POST", u"/api/native/mailboxes/"_s, account.token, request);
        QCOMPARE(status(answer), 200);

        const QJsonArray boxes = mailboxes(m_service, account);
        // A new account already has one mailbox, its hosted one, so connecting one makes two. The
        // new one is listed last, which the use of last() below relies on.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(body(m_service.call("GET", u"/api/native/mailboxes/"_s, account.token)).value(u"mailboxes"_s).toArray(),
                 boxes); // what a message window reads
        const QJsonObject box = boxes.last().toObject();
        QCOMPARE(box.value(u"address"_s).toString(), u"ops@acme.example"_s);
        QCOMPARE(box.value(u"label"_s).toString(), u"Work mail"_s);
        QCOMPARE(box.value(u"provider"_s).toString(), u"imap"_s);
        QCOMPARE(box.value(u"can_modify"_s).toBool(), true);
        // Demo mail shows in the recent list at the next sync.
        const QJsonArray recent = body(m_service.call("GET", u"/api/native/messages/"_s, account.token))
                                          .value(u"messages"_s)
                                          .toArray();
        // Needed before the loop, which would pass without checking anything on an empty list.
        QVERIFY(!recent.isEmpty());
        // The account's first mailbox has been sent nothing, so every recent message must belong
        // to the new one.
        for (const QJsonValue &m : recent)
            QCOMPARE(m.toObject().value(u"mailbox_id"_s).toInteger(), box.value(u"id"_s).toInteger());

        // Sends the address already trimmed and in lower case, so the 409 shows that duplicates
        // are found by the normalised form.
        const QJsonObject again = m_service.call("POST", u"/api/native/mailboxes/"_s, account.token,
                                                 imapRequest(u"ops@acme.example"_s));
        QCOMPARE(status(again), 409);
        QCOMPARE(mailboxes(m_service, account).size(), 2);
    }

    // A row replaces one member of an otherwise accepted request and gives the exact error text,
    // so rewording a message in the service means changing it here too.
    void imapMailboxRefused_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("port abc") << u"imap_port"_s << QJsonValue(u"abc"_s)
                                  << u"The IMAP port must be a number from 1 to 65535."_s;
        QTest::newRow("port 0") << u"smtp_port"_s << QJsonValue(0) << u"The SMTP port must be a number from 1 to 65535."_s;
        // With port 0 above, this covers both ends of the range 1 to 65535, once for each server.
        QTest::newRow("port 70000") << u"imap_port"_s << QJsonValue(70000)
                                    << u"The IMAP port must be a number from 1 to 65535."_s;
        QTest::newRow("host with spaces") << u"imap_host"_s << QJsonValue(u"imap acme.example"_s)
                                          << u"Enter the IMAP server as a host name, for example imap.example.com."_s;
        // Undefined has no JSON form; imapMailboxRefused() takes it as a sign to leave the member
        // out.
        QTest::newRow("host missing") << u"smtp_host"_s << QJsonValue(QJsonValue::Undefined)
                                      << u"Enter the SMTP server as a host name, for example smtp.example.com."_s;
        QTest::newRow("10,000-char address") << u"address"_s << QJsonValue(QString(10000, u'a') + u"@acme.example"_s)
                                             << u"Enter a valid email address."_s;
        // Two spaces count as empty, so a username is judged after trimming.
        QTest::newRow("empty user") << u"username"_s << QJsonValue(u"  "_s) << u"Enter the username for this mailbox."_s;
        QTest::newRow("empty password") << u"password"_s << QJsonValue(u""_s) << u"Enter the password for this mailbox."_s;
        QTest::newRow("ssl not a flag") << u"smtp_ssl"_s << QJsonValue(u"yes"_s) << u"Send smtp_ssl as true or false."_s;
        // The request keeps smtp_ssl false from imapRequest, and that combination is what gets
        // refused.
        QTest::newRow("465 without ssl") << u"smtp_port"_s << QJsonValue(465)
                                         << u"The SMTP server on port 465 expects SSL from the start. Turn on \"SMTP uses SSL\"."_s;
        // The host in the message comes from this row and port 993 from imapRequest, so changing
        // the default port there breaks this text.
        QTest::newRow("server out of reach") << u"imap_host"_s << QJsonValue(u"imap.acme.invalid"_s)
                                             << u"Could not reach the IMAP server imap.acme.invalid on port 993. Check the server name and port."_s;
        // Differs from the accepted password by one trailing space, so the service must not trim
        // passwords as it does addresses.
        QTest::newRow("wrong password")
                << u"password"_s << QJsonValue(kDemoPassword + u' ')
                << u"The server refused the username or password. If your provider asks for an app password, create one and enter it here."_s;
    }
    void imapMailboxRefused()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        const Account account = makeAccount(m_service);
        QJsonObject request = imapRequest(u"refused@acme.example"_s);
        // Tests a missing member, as opposed to one sent as null or as empty text.
        if (value.isUndefined())
            request.remove(member);
        else
            request.insert(member, value);
        const QJsonObject answer = m_service.call("POST", u"/api/native/mailboxes/"_s, account.token, request);
        QCOMPARE(status(answer), 400);
        QCOMPARE(errorText(answer), error);
        QCOMPARE(mailboxes(m_service, account).size(), 1); // nothing stored half
        QVERIFY(body(m_service.call("GET", u"/api/native/messages/"_s, account.token)).value(u"messages"_s).toArray().isEmpty());
    }

    // Starts a second process with its own password. The account is made there as well, since
    // accounts of the shared service belong to that process.
    void mailboxPasswordIsASetting()
    {
        ServiceProcess other({u"--mailbox-password"_s, u"another secret"_s});
        QVERIFY2(other.start(), qPrintable(other.errorString()));
        const Account account = makeAccount(other);
        QCOMPARE(status(other.call("POST", u"/api/native/mailboxes/"_s, account.token, imapRequest(u"a@acme.example"_s))),
                 400);
        // Uses the same address as the refused attempt. Had that attempt stored anything, this
        // would answer 409 instead of 200.
        QJsonObject request = imapRequest(u"a@acme.example"_s);
        request.insert(u"password"_s, u"another secret"_s);
        QCOMPARE(status(other.call("POST", u"/api/native/mailboxes/"_s, account.token, request)), 200);
    }

    void providerSignInConnectsAMailbox_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("label");
        QTest::newRow("google") << u"google"_s << u"Gmail"_s;
        QTest::newRow("microsoft") << u"microsoft"_s << u"Outlook"_s;
    }
    // Walks through the sign-in in order: start returns a page address carrying a state, opening
    // the page shows a form, and posting the form with that state connects the mailbox.
    void providerSignInConnectsAMailbox()
    {
        QFETCH(QString, provider);
        QFETCH(QString, label);
        const Account account = makeAccount(m_service);
        const QJsonObject started =
                m_service.call("POST", u"/api/native/oauth/%1/start/"_s.arg(provider), account.token);
        QCOMPARE(status(started), 200);
        const QUrl url(body(started).value(u"url"_s).toString());
        QVERIFY(url.toString().startsWith(m_service.origin() + u"/oauth/grant/"_s));
        // The page requests carry no token, so the state is what ties the posted form to the
        // account that started the sign-in.
        const QString state = QUrlQuery(url).queryItemValue(u"state"_s);

        // Opening the page connects nothing yet; it asks.
        const auto [shown, text] = load(url);
        QCOMPARE(shown, 200);
        QVERIFY(text.contains(u"<form"_s));
        QCOMPARE(mailboxes(m_service, account).size(), 1);

        const QUrl confirm(m_service.origin() + u"/oauth/grant/"_s);
        // Both values are percent-encoded because a raw "&" would end the field and a raw "+"
        // would be read as a space.
        auto form = [&](const QString &address) {
            return "state=" + QUrl::toPercentEncoding(state) + "&address=" + QUrl::toPercentEncoding(address);
        };
        // A bad address answers 400 without using up the state: the same state still succeeds
        // further down.
        QCOMPARE(load(confirm, form(u"not an address"_s)).first, 400);
        // The address here is valid and already encoded (a%40b.example), so the 404 is due to the
        // unknown state.
        QCOMPARE(load(confirm, "state=made-up&address=a%40b.example").first, 404);
        QCOMPARE(mailboxes(m_service, account).size(), 1);

        const auto [confirmed, done] = load(confirm, form(u"Traveller@Example.com"_s));
        QCOMPARE(confirmed, 200);
        QVERIFY(done.contains(u"traveller@example.com"_s));
        const QJsonArray boxes = mailboxes(m_service, account);
        QCOMPARE(boxes.size(), 2);
        const QJsonObject box = boxes.last().toObject();
        QCOMPARE(box.value(u"address"_s).toString(), u"traveller@example.com"_s);
        QCOMPARE(box.value(u"provider"_s).toString(), provider);
        QCOMPARE(box.value(u"label"_s).toString(), label);
        QVERIFY(!body(m_service.call("GET", u"/api/native/messages/"_s, account.token)).value(u"messages"_s).toArray().isEmpty());
        // The page works once.
        QCOMPARE(load(confirm, form(u"second@example.com"_s)).first, 404);
        // The repeated post used a new address, so its 404 came from the spent state and not from
        // a duplicate mailbox.
        QCOMPARE(mailboxes(m_service, account).size(), 2);
    }

    // In the refused rows, stored is "Before", the group that groups() sets first. Empty text and
    // null both end as null.
    void groups_data()
    {
        QTest::addColumn<QJsonValue>("group");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("trimmed") << QJsonValue(u"  Work "_s) << 200 << QJsonValue(u"Work"_s);
        QTest::newRow("any script") << QJsonValue(u"Семья"_s) << 200 << QJsonValue(u"Семья"_s);
        QTest::newRow("empty removes") << QJsonValue(u""_s) << 200 << QJsonValue(QJsonValue::Null);
        QTest::newRow("null removes") << QJsonValue(QJsonValue::Null) << 200 << QJsonValue(QJsonValue::Null);
        QTest::newRow("61 characters") << QJsonValue(QString(61, u'g')) << 400 << QJsonValue(u"Before"_s);
        QTest::newRow("a number") << QJsonValue(7) << 400 << QJsonValue(u"Before"_s);
    }
    void groups()
    {
        QFETCH(QJsonValue, group);
        QFETCH(int, expectedStatus);
        QFETCH(QJsonValue, stored);
        const Account account = makeAccount(m_service, {u"groups@acme.example"_s});
        const QString path = u"/api/native/mailboxes/%1/"_s.arg(account.mailboxes.last());
        // Gives the mailbox a group first, so that removal has something to remove and a refusal
        // has an old value to keep.
        QCOMPARE(status(m_service.call("PATCH", path, account.token, {{u"group"_s, u"Before"_s}})), 200);

        // A refused group keeps the signature sent with it out too.
        const QJsonObject answer = m_service.call("PATCH", path, account.token,
                                                  {{u"group"_s, group}, {u"signature"_s, u"Changed"_s}});
        QCOMPARE(status(answer), expectedStatus);
        const QJsonObject box = mailboxes(m_service, account).last().toObject();
        // Null and Undefined are different values here, so after a removal the mailbox must still
        // have a group member, set to null.
        QCOMPARE(box.value(u"group"_s), stored);
        // Both members succeed or fail together: with 61 characters as the group, the valid
        // signature stays empty too.
        QCOMPARE(box.value(u"signature"_s).toString(), expectedStatus == 200 ? u"Changed"_s : QString());
        if (expectedStatus == 200)
            QCOMPARE(body(answer).value(u"mailbox"_s).toObject().value(u"group"_s), stored);

        // Another account's mailbox answers 404, the same as one that does not exist.
        const Account stranger = makeAccount(m_service);
        QCOMPARE(status(m_service.call("PATCH", path, stranger.token, {{u"group"_s, u"Mine"_s}})), 404);
    }

    // Removing a mailbox must take its messages and rules along and leave the account's other
    // mailbox as it was.
    void removal()
    {
        const Account account = makeAccount(m_service, {u"leaving@acme.example"_s}, {u"Receipts"_s});
        const qint64 box = account.mailboxes.last();
        // One message goes to the hosted mailbox and one to the mailbox being removed, to tell the
        // two apart afterwards.
        const qint64 kept = m_service.deliver(account.email, u"a@example.com"_s, u"Stays"_s, u"text"_s);
        const qint64 gone = m_service.deliver(u"leaving@acme.example"_s, u"a@example.com"_s, u"Goes"_s, u"text"_s);
        // Proves that both messages were delivered; otherwise the later check that the second is
        // gone could pass for a message that never existed.
        QVERIFY(kept > 0 && gone > 0);
        // The rule is bound to the mailbox by mailbox_id, and the rule list is expected to be
        // empty once the mailbox is gone.
        QCOMPARE(status(m_service.call("POST", u"/api/native/rules/"_s, account.token,
                                       {{u"mailbox_id"_s, box}, {u"field"_s, u"from"_s}, {u"contains"_s, u"x"_s},
                                        {u"action"_s, u"read"_s}})),
                 200);
        // Tried while the mailbox still exists, so this 404 is about ownership. The 404 at the
        // end, for the owner, is about the mailbox being gone.
        const Account stranger = makeAccount(m_service);
        const QString path = u"/api/native/mailboxes/%1/"_s.arg(box);
        QCOMPARE(status(m_service.call("DELETE", path, stranger.token)), 404);
        // The first mailbox is the hosted one that comes with the account, and it is refused even
        // to its owner.
        const QJsonObject hosted =
                m_service.call("DELETE", u"/api/native/mailboxes/%1/"_s.arg(account.mailboxes.first()), account.token);
        QCOMPARE(status(hosted), 400);
        QCOMPARE(errorText(hosted), u"Your Pellmora mailbox cannot be removed."_s);

        QCOMPARE(status(m_service.call("DELETE", path, account.token)), 200);
        QCOMPARE(mailboxes(m_service, account).size(), 1);
        QVERIFY(message(m_service, account, gone).isEmpty());
        QCOMPARE(message(m_service, account, kept).value(u"subject"_s).toString(), u"Stays"_s);
        const QJsonArray rules = body(m_service.call("GET", u"/api/native/rules/"_s, account.token)).value(u"rules"_s).toArray();
        QVERIFY(rules.isEmpty());
        QCOMPARE(status(m_service.call("DELETE", path, account.token)), 404);
    }

    // A PATCH changes just the members it names: the second call leaves the lists and
    // remote_pictures from the first in place.
    void preferencesMerge()
    {
        const Account account = makeAccount(m_service);
        const Account other = makeAccount(m_service);
        const QString path = u"/api/native/preferences/"_s;
        QCOMPARE(body(m_service.call("GET", path, account.token)).value(u"preferences"_s).toObject(), QJsonObject{});

        QCOMPARE(status(m_service.call("PATCH", path, account.token,
                                       {{u"translate_to"_s, u"Spanish"_s},
                                        {u"translate_languages"_s, QJsonArray{u"Spanish"_s, u"German"_s}},
                                        {u"remote_pictures"_s, u"ask"_s},
                                        {u"remote_pictures_senders"_s, QJsonArray{u"news@shop.example"_s}}})),
                 200);
        // Null deletes translate_to, while 0 is a real value and has to be kept, so the service
        // must not treat the two alike.
        const QJsonObject answer = m_service.call("PATCH", path, account.token,
                                                  {{u"account_grouping"_s, u"custom"_s},
                                                   {u"undo_send_seconds"_s, 0},
                                                   {u"translate_to"_s, QJsonValue::Null},
                                                   {u"window"_s, QJsonObject{{u"width"_s, 900}}}});
        // The order of members here does not matter when objects are compared, but the order
        // inside the lists does.
        const QJsonObject expected{{u"translate_languages"_s, QJsonArray{u"Spanish"_s, u"German"_s}},
                                   {u"remote_pictures"_s, u"ask"_s},
                                   {u"remote_pictures_senders"_s, QJsonArray{u"news@shop.example"_s}},
                                   {u"account_grouping"_s, u"custom"_s},
                                   {u"undo_send_seconds"_s, 0},
                                   {u"window"_s, QJsonObject{{u"width"_s, 900}}}};
        QCOMPARE(body(answer).value(u"preferences"_s).toObject(), expected);
        QCOMPARE(body(m_service.call("GET", path, account.token)).value(u"preferences"_s).toObject(), expected);
        // The other account shows that preferences are kept per account.
        QCOMPARE(body(m_service.call("GET", path, other.token)).value(u"preferences"_s).toObject(), QJsonObject{});
    }

    // Nearly all rows expect 400; the status column is there for the oversized one, which expects
    // 413.
    void preferencesRefused_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<int>("expectedStatus");
        QTest::newRow("language not text") << QJsonObject{{u"translate_to"_s, 5}} << 400;
        QTest::newRow("favourites not texts") << QJsonObject{{u"translate_languages"_s, QJsonArray{1, 2}}} << 400;
        QTest::newRow("unknown grouping") << QJsonObject{{u"account_grouping"_s, u"by colour"_s}} << 400;
        QTest::newRow("undo delay not offered") << QJsonObject{{u"undo_send_seconds"_s, 15}} << 400;
        QTest::newRow("undo delay fractional") << QJsonObject{{u"undo_send_seconds"_s, 10.5}} << 400;
        // Text is not accepted for this number, unlike the IMAP port, where "993" is taken.
        QTest::newRow("undo delay as text") << QJsonObject{{u"undo_send_seconds"_s, u"10"_s}} << 400;
        QTest::newRow("long name") << QJsonObject{{QString(65, u'k'), 1}} << 400;
        QTest::newRow("pictures neither load nor ask") << QJsonObject{{u"remote_pictures"_s, u"never"_s}} << 400;
        QTest::newRow("pictures not text") << QJsonObject{{u"remote_pictures"_s, true}} << 400;
        QTest::newRow("senders not a list") << QJsonObject{{u"remote_pictures_senders"_s, u"a@b.example"_s}} << 400;
        QTest::newRow("sender without @") << QJsonObject{{u"remote_pictures_senders"_s, QJsonArray{u"news"_s}}} << 400;
        // Capitals are refused here, not folded to lower case as in a mailbox address, so a client
        // must send senders in lower case.
        QTest::newRow("sender in capitals")
                << QJsonObject{{u"remote_pictures_senders"_s, QJsonArray{u"News@Shop.example"_s}}} << 400;
        QJsonArray many;
        for (int i = 0; i < 501; ++i)
            many.append(u"n%1@a.example"_s.arg(i));
        QTest::newRow("501 senders") << QJsonObject{{u"remote_pictures_senders"_s, many}} << 400;
        QTest::newRow("70,000 characters") << QJsonObject{{u"notes"_s, QString(70000, u'n')}} << 413;
    }
    void preferencesRefused()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(int, expectedStatus);
        const Account account = makeAccount(m_service);
        const QString path = u"/api/native/preferences/"_s;
        // Stores a known value first, so the final check can tell "left alone" from "wiped".
        QCOMPARE(status(m_service.call("PATCH", path, account.token, {{u"translate_to"_s, u"French"_s}})), 200);
        changes.insert(u"account_grouping_probe"_s, true); // refused with the rest
        const QJsonObject answer = m_service.call("PATCH", path, account.token, changes);
        QCOMPARE(status(answer), expectedStatus);
        QVERIFY(!errorText(answer).isEmpty());
        // Compares the whole object, so a single member slipping through would show, including the
        // one added above. The extra parentheses keep the macro from splitting its argument at the
        // comma inside the braces.
        QCOMPARE(body(m_service.call("GET", path, account.token)).value(u"preferences"_s).toObject(),
                 (QJsonObject{{u"translate_to"_s, u"French"_s}}));
    }
};

// Runs the tests under a QCoreApplication, which gives the network requests an event loop without
// needing a display. The moc file is included after it because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestServiceAccounts)
#include "tst_serviceaccounts.moc"
