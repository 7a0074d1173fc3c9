/*
 * Drives a running service over HTTP to check mailbox signatures, sending with html and
 * attachments, and how replies are grouped into threads. The tests share one service process and
 * make fresh accounts in it, so they do not see each other's mail. Sending takes two steps, saving
 * a draft and then sending it by id and version, and the result is judged by the copies found in
 * the sender's and the recipient's folders.
 */
#include "serviceprocess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QNetworkReply>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"correct horse battery"_s;

// A missing status reads as 0, so a request that got no proper answer never passes for a 200 or a
// 400.
int status(const QJsonObject &answer)
{
    return answer.value(u"status"_s).toInt();
}

// A missing body gives an empty object, so chained lookups end in defaults and the comparison
// reports the failure.
QJsonObject body(const QJsonObject &answer)
{
    return answer.value(u"body"_s).toObject();
}

} // namespace

class TestServiceCompose : public QObject
{
    Q_OBJECT

private:
    ServiceProcess m_service;
    // Numbers the addresses, since accounts stay in the shared process and an address must not be
    // used twice.
    int m_accounts = 0;

    struct Account
    {
        QString email;
        QString token;
        qint64 mailbox = 0;
    };

    // A failed creation gives an Account with an empty token, which is what the tests check before
    // they go on. The mailbox is the first one the bootstrap lists.
    Account makeAccount()
    {
        Account account;
        account.email = u"compose%1@pellmora.test"_s.arg(++m_accounts);
        if (m_service.createAccount(account.email, kPassword) <= 0)
            return {};
        account.token = m_service.login(account.email, kPassword);
        const QJsonObject boot = m_service.call("GET", u"/api/native/bootstrap/"_s, account.token);
        account.mailbox = body(boot).value(u"mailboxes"_s).toArray().first().toObject().value(u"id"_s).toInteger();
        return account;
    }

    // Returns the whole mailbox record, not just the signature. It asks the bootstrap again, so
    // the tests compare what was stored and not what the change request answered.
    QJsonObject signatureOf(const Account &a)
    {
        const QJsonObject boot = m_service.call("GET", u"/api/native/bootstrap/"_s, a.token);
        for (const QJsonValue &box : body(boot).value(u"mailboxes"_s).toArray()) {
            if (box.toObject().value(u"id"_s).toInteger() == a.mailbox)
                return box.toObject();
        }
        return {};
    }

    // Stores a draft and sends it; answers the send's answer.
    QJsonObject sendMail(const Account &from, const QJsonObject &fields, const QJsonObject &sendExtra = {})
    {
        // A new UUID with version 0 makes a new draft. The fields are inserted after these
        // defaults, so a test can replace any of them, such as the body.
        QJsonObject draft{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                          {u"version"_s, 0},
                          {u"mailbox_id"_s, from.mailbox},
                          {u"body"_s, u"Plain text."_s}};
        for (auto it = fields.begin(); it != fields.end(); ++it)
            draft.insert(it.key(), it.value());
        const QJsonObject saved = m_service.call("POST", u"/api/native/drafts/"_s, from.token, draft);
        // The failed save is returned in place of the send's answer, so the caller's status check
        // still reports it.
        if (status(saved) != 200)
            return saved;
        // The send has to name the version the save answered with, not the 0 that was sent.
        QJsonObject request{{u"id"_s, draft.value(u"id"_s)},
                            {u"version"_s, body(saved).value(u"draft"_s).toObject().value(u"version"_s)}};
        // Attachments and the time to send at belong to the send request, not to the draft.
        for (auto it = sendExtra.begin(); it != sendExtra.end(); ++it)
            request.insert(it.key(), it.value());
        return m_service.call("POST", u"/api/native/send/"_s, from.token, request);
    }

    // The newest recent message of the account with this subject in this folder.
    QJsonObject find(const Account &a, const QString &subject, const QString &folder)
    {
        // The first match is taken, so it is the newest only as long as the service lists newest
        // first. The folder matters because the sent and the received copy share a subject. No
        // match gives an empty object.
        const QJsonObject list = m_service.call("GET", u"/api/native/messages/"_s, a.token);
        for (const QJsonValue &value : body(list).value(u"messages"_s).toArray()) {
            const QJsonObject record = value.toObject();
            if (record.value(u"subject"_s).toString() == subject && record.value(u"folder"_s).toString() == folder)
                return record;
        }
        return {};
    }

    // The request carries no token, so the url from the attachment list has to be enough by
    // itself. A wait that fails gives no bytes, which then differs from the expected data.
    QByteArray download(const QString &url)
    {
        std::unique_ptr<QNetworkReply> reply(m_service.network()->get(QNetworkRequest(QUrl(url))));
        if (!ServiceProcess::waitFor(reply.get(), 20000))
            return {};
        return reply->readAll();
    }

    // The message carries the html and exactly these files, byte for byte.
    void verifyContent(const Account &a, const QJsonObject &record, const QString &html,
                       const QList<std::tuple<QString, QString, QByteArray>> &files)
    {
        // QVERIFY leaves only this helper, not the test that called it, so a caller with more to
        // do has to ask whether the test has failed.
        QVERIFY2(!record.isEmpty(), "message not found");
        QVERIFY(record.value(u"has_html"_s).toBool());
        QVERIFY(record.value(u"has_attachments"_s).toBool());
        const qint64 id = record.value(u"id"_s).toInteger();
        // The record from the list supplies the id and the flags; the html is compared as the
        // message's own address returns it.
        const QJsonObject full = m_service.call("GET", u"/api/native/messages/%1/"_s.arg(id), a.token);
        QCOMPARE(body(full).value(u"message"_s).toObject().value(u"html"_s).toString(), html);
        const QJsonArray listed = body(m_service.call("GET", u"/api/native/messages/%1/attachments/"_s.arg(id), a.token))
                                          .value(u"attachments"_s)
                                          .toArray();
        // The count is compared before the loop indexes the list. It also rules out extra files,
        // and the loop then expects the same order.
        QCOMPARE(listed.size(), files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            const auto &[name, type, data] = files[i];
            const QJsonObject file = listed[i].toObject();
            QCOMPARE(file.value(u"name"_s).toString(), name);
            QCOMPARE(file.value(u"type"_s).toString(), type);
            // This is the size of the decoded file: 70000 for the binary one, although its base64
            // text is 93336 characters long.
            QCOMPARE(file.value(u"size"_s).toInteger(), data.size());
            QCOMPARE(download(file.value(u"url"_s).toString()), data);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void signature_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<int>("expected");
        // Markup, an entity, a text direction mark, a signature separator and trailing spaces:
        // none of it may be escaped, removed or trimmed.
        const QString hostile = u"<b>Jo</b> <script>alert(1)</script> &amp; \u202Eevil\n-- \n  "_s;
        QTest::newRow("plain") << u"Best,\nJo"_s << false << 200;
        QTest::newRow("hostile text kept verbatim") << hostile << false << 200;
        QTest::newRow("empty clears") << QString() << false << 200;
        // The limit is inclusive: 10000 characters are stored and 10001 are refused.
        QTest::newRow("at the limit") << QString(10000, u'x') << false << 200;
        QTest::newRow("too long") << QString(10001, u'x') << false << 400;
        QTest::newRow("other account's mailbox") << u"Mine now"_s << true << 404;
    }

    void signature()
    {
        QFETCH(QString, text);
        QFETCH(bool, foreign);
        QFETCH(int, expected);
        const Account owner = makeAccount();
        const Account other = makeAccount();
        QVERIFY(!owner.token.isEmpty() && !other.token.isEmpty());
        // Each row starts from a signature that is not empty, so clearing it is a real change and
        // a refused request can be shown to leave it alone.
        const QString before = u"Earlier"_s;
        QCOMPARE(status(m_service.call("PATCH", u"/api/native/mailboxes/%1/"_s.arg(owner.mailbox), owner.token,
                                       {{u"signature"_s, before}})),
                 200);

        // The address below always names the owner's mailbox; only the token changes. With foreign
        // set, the other account tries to write to it and gets 404.
        const Account &caller = foreign ? other : owner;
        // The unknown key is sent along to show that it does not make the service refuse the
        // request.
        const QJsonObject answer = m_service.call("PATCH", u"/api/native/mailboxes/%1/"_s.arg(owner.mailbox),
                                                  caller.token, {{u"signature"_s, text}, {u"unknown"_s, 1}});
        QCOMPARE(status(answer), expected);
        const QJsonObject stored = signatureOf(owner);
        if (expected != 200) {
            QVERIFY(!body(answer).value(u"error"_s).toString().isEmpty());
            QCOMPARE(stored.value(u"signature"_s).toString(), before);
            return;
        }
        // The answer is the mailbox record as the bootstrap lists it.
        QCOMPARE(body(answer).value(u"mailbox"_s).toObject(), stored);
        QCOMPARE(stored.value(u"signature"_s).toString(), text);
    }

    void sendKeepsHtmlAndAttachments_data()
    {
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("now") << false;
        QTest::newRow("scheduled") << true;
    }

    void sendKeepsHtmlAndAttachments()
    {
        QFETCH(bool, scheduled);
        const Account a = makeAccount();
        const Account b = makeAccount();
        QVERIFY(!a.token.isEmpty() && !b.token.isEmpty());
        // The factor 131 is odd, so the pattern runs through all 256 byte values, zero included:
        // index 1 gives 131 and index 2 gives 262 & 0xff = 6. Any text conversion on the way would
        // show.
        QByteArray binary(70000, '\0');
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char((i * 131) & 0xff);
        // The second file has a name outside ASCII and mixes both kinds of line ending, neither of
        // which may be normalised.
        const QList<std::tuple<QString, QString, QByteArray>> files{
                {u"report.pdf"_s, u"application/pdf"_s, binary},
                {u"notes – été.txt"_s, u"text/plain"_s, "line one\r\nline two\n"_ba},
        };
        QJsonArray attachments;
        // JSON cannot carry raw bytes, so the data travels as base64.
        for (const auto &[name, type, data] : files)
            attachments.append(QJsonObject{{u"name"_s, name}, {u"type"_s, type},
                                           {u"data"_s, QString::fromLatin1(data.toBase64())}});
        const QString html = u"<p>Hello <b>there</b></p><table><tr><td>1</td></tr></table>"_s;
        const QString subject = scheduled ? u"Later with files"_s : u"Now with files"_s;
        QJsonObject extra{{u"attachments"_s, attachments}};
        if (scheduled)
            extra.insert(u"send_at"_s, QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate));

        const QJsonObject sent = sendMail(a, {{u"recipient"_s, b.email}, {u"subject"_s, subject}, {u"html"_s, html}},
                                          extra);
        QCOMPARE(status(sent), 200);
        QCOMPARE(body(sent).value(u"scheduled"_s).toBool(), scheduled);
        if (scheduled) {
            // Nothing may arrive before the hour is over. Moving the service's clock on by 7200
            // seconds passes the 3600 set above without waiting for it.
            QVERIFY(find(b, subject, u"inbox"_s).isEmpty());
            QCOMPARE(status(m_service.call("POST", u"/control/clock/"_s, {}, {{u"advance"_s, 7200}})), 200);
        }
        // There is no polling after the clock call, so the scheduled mail has to be in the inbox
        // by the time the next listing is answered.
        verifyContent(b, find(b, subject, u"inbox"_s), html, files);
        // Without this the second check would run on after a failure in the first.
        if (QTest::currentTestFailed())
            return;
        verifyContent(a, find(a, subject, u"sent"_s), html, files);
    }

    void replyThreads()
    {
        const Account a = makeAccount();
        const Account b = makeAccount();
        QVERIFY(!a.token.isEmpty() && !b.token.isEmpty());
        // An unrelated conversation of B that happens to share A's thread text.
        QJsonObject unrelated{{u"to"_s, b.email}, {u"from"_s, u"x@example.com"_s},
                              {u"subject"_s, u"Unrelated"_s}, {u"body"_s, u"."_s}, {u"thread"_s, u"topic"_s}};
        QVERIFY(m_service.control(u"/control/deliver/"_s, unrelated).value(u"id"_s).toInteger() > 0);
        // Only the recipient and the subject change, so both accounts now hold a different message
        // with the thread text "topic".
        unrelated.insert(u"to"_s, a.email);
        unrelated.insert(u"subject"_s, u"Outside"_s);
        const qint64 outside = m_service.control(u"/control/deliver/"_s, unrelated).value(u"id"_s).toInteger();
        QVERIFY(outside > 0);

        QCOMPARE(status(sendMail(a, {{u"recipient"_s, b.email}, {u"subject"_s, u"Plan"_s}})), 200);
        // The reply names B's own copy of the message, because an id only counts for the account
        // that holds it.
        const QJsonObject original = find(b, u"Plan"_s, u"inbox"_s);
        QCOMPARE(status(sendMail(b, {{u"recipient"_s, a.email}, {u"subject"_s, u"Re: Plan"_s},
                                     {u"reply_to_id"_s, original.value(u"id"_s)}})),
                 200);
        const QJsonObject reply = find(a, u"Re: Plan"_s, u"inbox"_s);
        QCOMPARE(status(sendMail(a, {{u"recipient"_s, b.email}, {u"subject"_s, u"Re: Re: Plan"_s},
                                     {u"reply_to_id"_s, reply.value(u"id"_s)}})),
                 200);

        // Each account has its own thread text for the conversation. The three copies in A must
        // share one and the three in B another; the two are not compared with each other.
        const QString threadA = find(a, u"Plan"_s, u"sent"_s).value(u"thread"_s).toString();
        const QString threadB = original.value(u"thread"_s).toString();
        QVERIFY(!threadA.isEmpty() && !threadB.isEmpty());
        QCOMPARE(reply.value(u"thread"_s).toString(), threadA);
        QCOMPARE(find(a, u"Re: Re: Plan"_s, u"sent"_s).value(u"thread"_s).toString(), threadA);
        QCOMPARE(find(b, u"Re: Plan"_s, u"sent"_s).value(u"thread"_s).toString(), threadB);
        QCOMPARE(find(b, u"Re: Re: Plan"_s, u"inbox"_s).value(u"thread"_s).toString(), threadB);

        // B never held the answered message: a thread of its own, not B's same-named one.
        QCOMPARE(status(sendMail(a, {{u"recipient"_s, b.email}, {u"subject"_s, u"Re: Outside"_s},
                                     {u"reply_to_id"_s, outside}})),
                 200);
        // A holds the message it answers, so its sent copy joins "topic".
        QCOMPARE(find(a, u"Re: Outside"_s, u"sent"_s).value(u"thread"_s).toString(), u"topic"_s);
        const QString delivered = find(b, u"Re: Outside"_s, u"inbox"_s).value(u"thread"_s).toString();
        // An empty thread would differ from "topic" as well, so it is ruled out first.
        QVERIFY(!delivered.isEmpty());
        QVERIFY(delivered != u"topic"_s);
    }

    void foreignReplyToIgnored()
    {
        const Account a = makeAccount();
        const Account b = makeAccount();
        const Account c = makeAccount();
        QVERIFY(!a.token.isEmpty() && !b.token.isEmpty() && !c.token.isEmpty());
        QCOMPARE(status(sendMail(b, {{u"recipient"_s, c.email}, {u"subject"_s, u"Private"_s}})), 200);
        const QJsonObject privateCopy = find(c, u"Private"_s, u"inbox"_s);
        QVERIFY(!privateCopy.isEmpty());

        // A names C's message; the send goes through as a new conversation on both sides.
        QCOMPARE(status(sendMail(a, {{u"recipient"_s, c.email}, {u"subject"_s, u"Sneaky"_s},
                                     {u"reply_to_id"_s, privateCopy.value(u"id"_s)}})),
                 200);
        const QString privateThread = privateCopy.value(u"thread"_s).toString();
        // The foreign id is ignored, not refused: the send answered 200, but neither copy may join
        // C's private thread.
        QVERIFY(find(a, u"Sneaky"_s, u"sent"_s).value(u"thread"_s).toString() != privateThread);
        QVERIFY(find(c, u"Sneaky"_s, u"inbox"_s).value(u"thread"_s).toString() != privateThread);
        // The conversation that was named must also stay as it was.
        QCOMPARE(find(c, u"Private"_s, u"inbox"_s).value(u"thread"_s).toString(), privateThread);
    }
};

QTEST_GUILESS_MAIN(TestServiceCompose)
#include "tst_servicecompose.moc"
