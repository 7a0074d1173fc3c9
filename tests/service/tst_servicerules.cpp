/*
 * Checks mail rules against a running service: how they are created, edited, refused and deleted,
 * and what they do to mail that arrives, is sent between accounts, comes in bulk or is already
 * there. A test builds a request with rule(), posts it, brings in mail through a control request
 * or a real send, then reads the message's folder, its read and flagged marks and the rule's hit
 * count. The service process is shared, so tests work on fresh accounts. Two tests stop the
 * matching half way to look at the state in between; that hold names no account, so it has to be
 * released even when a check fails.
 */
#include "accountfixture.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// Ends in a slash because the paths of single rules are built by appending to it: rule 12 is at
// kRules + "12/", and its run at kRules + "12/run/".
const QString kRules = u"/api/native/rules/"_s;

// Builds the six members the editor sends. The mailbox is a JSON value so that null can stand for
// every account. The enabled member is left out, and a test that needs it inserts it; a rule
// created without it comes back switched on.
QJsonObject rule(const QJsonValue &mailbox, const QString &field, const QString &contains, const QString &action,
                 const QString &folder = {})
{
    return {{u"mailbox_id"_s, mailbox}, {u"field"_s, field},   {u"contains"_s, contains},
            {u"action"_s, action},      {u"folder"_s, folder}, {u"folder_name"_s, QString()}};
}

} // namespace

class TestServiceRules : public QObject
{
    Q_OBJECT

private:
    // Rules and mail of earlier tests stay in this process, since nothing resets it between tests.
    ServiceProcess m_service;

    // Gives the id of the new rule, or 0 when the service refuses it, so callers check for a value
    // above 0. Tests of the refusals post directly instead, because the error text is lost here.
    qint64 create(const Account &account, const QJsonObject &request)
    {
        const QJsonObject answer = m_service.call("POST", kRules, account.token, request);
        return status(answer) == 200 ? body(answer).value(u"rule"_s).toObject().value(u"id"_s).toInteger() : 0;
    }

    // Fetches the whole list anew on each call, so the hit count is the current one and the
    // function can be polled. An id that is not in the list gives an empty object, whose hits read
    // as 0.
    QJsonObject ruleById(const Account &account, qint64 id)
    {
        for (const QJsonValue &r : body(m_service.call("GET", kRules, account.token)).value(u"rules"_s).toArray()) {
            if (r.toObject().value(u"id"_s).toInteger() == id)
                return r.toObject();
        }
        return {};
    }

    // The id of the first folder for moving of a mailbox ("f" + number).
    QString firstFolder(const Account &account, qint64 mailbox)
    {
        // A mailbox without folders gives an empty string, because reading the first element of an
        // empty JSON array yields an undefined value and not a crash.
        const QJsonObject answer =
                m_service.call("GET", u"/api/native/mailboxes/%1/folders/"_s.arg(mailbox), account.token);
        return body(answer).value(u"folders"_s).toArray().first().toObject().value(u"id"_s).toString();
    }

private slots:
    void initTestCase()
    {
        // A service that does not start ends the run here with its own error text.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void createEditDelete()
    {
        const Account account = makeAccount(m_service, {}, {u"Receipts"_s});
        const qint64 box = account.mailboxes.first();
        const QString folder = firstFolder(account, box);
        QVERIFY(folder.startsWith(u'f'));

        // The text is padded with spaces and the folder name below is made up. The record must
        // come back with "invoice" and "Receipts", so the service trims the text and looks the
        // name up from the folder id.
        QJsonObject request = rule(box, u"subject"_s, u"  invoice  "_s, u"move"_s, folder);
        request.insert(u"folder_name"_s, u"Whatever the client says"_s);
        const QJsonObject created = m_service.call("POST", kRules, account.token, request);
        QCOMPARE(status(created), 200);
        const QJsonObject record = body(created).value(u"rule"_s).toObject();
        const qint64 id = record.value(u"id"_s).toInteger();
        QVERIFY(id > 0);
        // Compares the complete record, so a member added to or dropped from the answer fails here
        // too. It also pins the defaults: enabled, with no hits.
        QCOMPARE(record, (QJsonObject{{u"id"_s, id}, {u"mailbox_id"_s, box}, {u"field"_s, u"subject"_s},
                                      {u"contains"_s, u"invoice"_s}, {u"action"_s, u"move"_s},
                                      {u"folder"_s, folder}, {u"folder_name"_s, u"Receipts"_s},
                                      {u"enabled"_s, true}, {u"hits"_s, 0}}));

        // The switch sends one member; the rest stays.
        const QString path = kRules + QString::number(id) + u'/';
        const QJsonObject off = m_service.call("PATCH", path, account.token, {{u"enabled"_s, false}});
        QCOMPARE(status(off), 200);
        // Starts from the record as created and changes one member, so any other difference after
        // the switch is caught.
        QJsonObject expected = record;
        expected.insert(u"enabled"_s, false);
        QCOMPARE(body(off).value(u"rule"_s).toObject(), expected);

        // The editor sends all six; a move turned into archive drops its folder.
        const QJsonObject edited =
                m_service.call("PATCH", path, account.token, rule(QJsonValue::Null, u"from"_s, u"shop"_s, u"archive"_s));
        QCOMPARE(status(edited), 200);
        const QJsonObject now = body(edited).value(u"rule"_s).toObject();
        // Null is stored as null: the rule now applies to every mailbox of the account and no
        // longer to the first one alone.
        QCOMPARE(now.value(u"mailbox_id"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(now.value(u"folder"_s).toString(), QString());
        QCOMPARE(now.value(u"folder_name"_s).toString(), QString());
        // The edit did not mention the switch, so the rule stays off as the request before left
        // it.
        QCOMPARE(now.value(u"enabled"_s).toBool(), false);

        // Another account sees none of it.
        const Account stranger = makeAccount(m_service);
        QVERIFY(body(m_service.call("GET", kRules, stranger.token)).value(u"rules"_s).toArray().isEmpty());
        // Changing, running and deleting a stranger's rule are all answered as not found, so the
        // answer does not tell that the rule exists.
        QCOMPARE(status(m_service.call("PATCH", path, stranger.token, {{u"enabled"_s, true}})), 404);
        QCOMPARE(status(m_service.call("POST", path + u"run/"_s, stranger.token)), 404);
        QCOMPARE(status(m_service.call("DELETE", path, stranger.token)), 404);
        QCOMPARE(errorText(m_service.call("DELETE", path, stranger.token)), u"Rule not found."_s);
        // The path is the stranger's own this time. What is refused is the mailbox in the request,
        // which belongs to the other account.
        QCOMPARE(status(m_service.call("POST", kRules, stranger.token, rule(box, u"from"_s, u"x"_s, u"read"_s))), 404);

        // The owner's delete still succeeds, which also shows that the stranger's two attempts
        // left the rule in place. A repeated delete finds nothing and gives 404.
        QCOMPARE(status(m_service.call("DELETE", path, account.token)), 200);
        QVERIFY(ruleById(account, id).isEmpty());
        QCOMPARE(status(m_service.call("DELETE", path, account.token)), 404);
    }

    void refused_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QString>("error");
        // A valid request. The rows below alter a single member of it, so the expected error can
        // come from that member alone.
        const QJsonObject base = rule(QJsonValue::Null, u"from"_s, u"shop"_s, u"archive"_s);
        // Works on a copy, so rows do not affect one another. A key that base lacks, such as
        // enabled, is added instead of replaced.
        auto with = [&](const QString &key, const QJsonValue &value) {
            QJsonObject r = base;
            r.insert(key, value);
            return r;
        };
        QTest::newRow("unknown field") << with(u"field"_s, u"body"_s)
                                       << u"Choose what the rule looks at: from, to, subject or any."_s;
        QTest::newRow("unknown action") << with(u"action"_s, u"forward"_s)
                                        << u"Choose what the rule does: read, flag, archive, move or delete."_s;
        QTest::newRow("empty text") << with(u"contains"_s, u"   "_s) << u"Enter the text the rule looks for."_s;
        // The commas leave pieces that are blank once trimmed, so there is nothing to look for and
        // the error is the one for empty text.
        QTest::newRow("only commas") << with(u"contains"_s, u" , ,"_s) << u"Enter the text the rule looks for."_s;
        QTest::newRow("text not text") << with(u"contains"_s, 42) << u"Enter the text the rule looks for."_s;
        QStringList many;
        // Counts from 0 to 20 inclusive, which makes 21 texts, one more than a rule may have. They
        // stay well under 1000 characters together, so the length limit does not answer first.
        for (int i = 0; i <= 20; ++i)
            many.append(u"term%1"_s.arg(i));
        QTest::newRow("21 texts") << with(u"contains"_s, many.join(u", "_s))
                                  << u"A rule looks for at most 20 texts, separated by commas."_s;
        // A single text without commas, so the limit that applies is the one on length and not the
        // one on the number of texts.
        QTest::newRow("100,000 characters") << with(u"contains"_s, QString(100000, u'x'))
                                            << u"The text to look for is too long (at most 1000 characters)."_s;
        // The base rule has a null mailbox, so changing the action is enough. It has no folder
        // either, which pins the order of the checks: the missing account is reported before the
        // missing folder.
        QTest::newRow("move for every account")
                << with(u"action"_s, u"move"_s)
                << u"Choose one account for a rule that moves mail: folders belong to an account."_s;
        QTest::newRow("enabled as text") << with(u"enabled"_s, u"yes"_s) << u"Send enabled as true or false."_s;
        // A string is refused even when it holds digits; the id must be a JSON number.
        QTest::newRow("mailbox as text") << with(u"mailbox_id"_s, u"3"_s)
                                         << u"Choose the account by its id, or null for every account."_s;
    }
    void refused()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QString, error);
        const Account account = makeAccount(m_service);
        const QJsonObject answer = m_service.call("POST", kRules, account.token, request);
        QCOMPARE(status(answer), 400);
        QCOMPARE(errorText(answer), error);
        // A refused request must not leave a rule behind.
        QVERIFY(body(m_service.call("GET", kRules, account.token)).value(u"rules"_s).toArray().isEmpty());
    }

    void moveNeedsAFolderOfThatMailbox()
    {
        const Account account = makeAccount(m_service, {u"second@acme.example"_s}, {u"Receipts"_s});
        // A real folder id, but one from the second mailbox, while the rule below is for the
        // first. An empty id would get the other error, so the last check also shows that this
        // lookup found a folder.
        const QString otherBoxFolder = firstFolder(account, account.mailboxes.last());
        const qint64 box = account.mailboxes.first();
        // No folder is passed, so rule() sends an empty string.
        QCOMPARE(errorText(m_service.call("POST", kRules, account.token, rule(box, u"from"_s, u"x"_s, u"move"_s))),
                 u"Choose a folder to move the mail to."_s);
        QCOMPARE(errorText(m_service.call("POST", kRules, account.token,
                                          rule(box, u"from"_s, u"x"_s, u"move"_s, otherBoxFolder))),
                 u"That folder does not exist in this mailbox."_s);
    }

    // A rule meets mail as it arrives; the columns say what the message looks like afterwards.
    void appliedOnArrival_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("watchOtherMailbox");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("folder"); // "move" means the folder for moving
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<bool>("flagged");

        QTest::newRow("sender, any case") << u"from"_s << u"SHOP.example"_s << u"archive"_s << false << true
                                          << u"archive"_s << false << false;
        // One matching text is enough: "bank" is nowhere in the sender, "shop" is. Delete puts the
        // message in the trash, where it can still be read by its id.
        QTest::newRow("one of several terms") << u"from"_s << u"bank, shop"_s << u"delete"_s << false << true
                                              << u"trash"_s << false << false;
        // The list address is in the Cc line and not in the To line.
        QTest::newRow("cc counts as to") << u"to"_s << u"team-list"_s << u"read"_s << false << true << u"inbox"_s
                                         << true << false;
        // The subject has "été" in small letters, so ignoring case has to work beyond plain ASCII.
        QTest::newRow("subject, accented capitals") << u"subject"_s << u"ÉTÉ"_s << u"flag"_s << false << true
                                                 << u"inbox"_s << false << true;
        // The words are in the body alone, not in the subject or an address.
        QTest::newRow("anywhere finds the body") << u"any"_s << u"coupon code"_s << u"move"_s << false << true
                                                 << u"move"_s << false << false;
        // "shopx" fails one character in; "hop.ex" must still be found from inside it.
        QTest::newRow("term inside another's start") << u"from"_s << u"shopx, HOP.EX"_s << u"archive"_s << false
                                                     << true << u"archive"_s << false << false;
        QTest::newRow("no match") << u"subject"_s << u"invoice"_s << u"archive"_s << false << true << u"inbox"_s
                                  << false << false;
        // The rule would match, but it belongs to the second mailbox while the mail goes to the
        // first.
        QTest::newRow("other mailbox's rule") << u"from"_s << u"shop"_s << u"archive"_s << true << true
                                              << u"inbox"_s << false << false;
        QTest::newRow("switched off") << u"from"_s << u"shop"_s << u"archive"_s << false << false << u"inbox"_s
                                      << false << false;
    }
    void appliedOnArrival()
    {
        QFETCH(QString, field);
        QFETCH(QString, contains);
        QFETCH(QString, action);
        QFETCH(bool, watchOtherMailbox);
        QFETCH(bool, enabled);
        QFETCH(QString, folder);
        QFETCH(bool, isRead);
        QFETCH(bool, flagged);

        // Rows run against the same service, so the extra address is made unique. The Id128 form
        // is 32 hex digits without braces or hyphens, which fits into an address.
        const QString other = u"other.%1@acme.example"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
        const Account account = makeAccount(m_service, {other}, {u"Deals"_s});
        // Index 0 is the mailbox the message is delivered to, index 1 the extra one.
        const qint64 box = account.mailboxes[watchOtherMailbox ? 1 : 0];
        // Taken from the mailbox the rule is for, since a folder of another mailbox would be
        // refused.
        const QString moveFolder = firstFolder(account, box);
        QJsonObject request = rule(box, field, contains, action, action == u"move"_s ? moveFolder : QString());
        request.insert(u"enabled"_s, enabled);
        const qint64 id = create(account, request);
        QVERIFY(id > 0);

        // The same message for all rows; what differs is the rule. Delivery must come after the
        // rule is created, because this test never runs the rule by hand.
        const QJsonObject delivered = m_service.control(
                u"/control/deliver/"_s, {{u"to"_s, account.email},
                                         {u"from"_s, u"The Shop <news@shop.example>"_s},
                                         {u"cc"_s, u"Team <team-list@acme.example>"_s},
                                         {u"subject"_s, u"Offres d'été"_s},
                                         {u"body"_s, u"Use the coupon code SUMMER at checkout."_s}});
        const qint64 messageId = delivered.value(u"id"_s).toInteger();
        QVERIFY(messageId > 0);
        const QJsonObject stored = message(m_service, account, messageId);
        // The id of the folder for moving is known only at run time, so the row holds the word
        // "move" and it is replaced here. Other rows name the folder directly.
        QCOMPARE(stored.value(u"folder"_s).toString(), folder == u"move"_s ? moveFolder : folder);
        QCOMPARE(stored.value(u"is_read"_s).toBool(), isRead);
        QCOMPARE(stored.value(u"flagged"_s).toBool(), flagged);
        // A rule has acted if the message left the inbox or got a mark. The row "cc counts as to"
        // stays in the inbox but is read, so 1 hit is expected; "no match" changes nothing, so 0.
        const bool acted = folder != u"inbox"_s || isRead || flagged;
        QCOMPARE(ruleById(account, id).value(u"hits"_s).toInteger(), acted ? 1 : 0);
    }

    // The largest rule set an account may have, a 1 MB message for it, and another
    // account's request meanwhile.
    void largestRuleSetKeepsOthersAnswered()
    {
        const Account account = makeAccount(m_service);
        const Account other = makeAccount(m_service);
        const qint64 perRule = 20;
        qint64 first = 0;
        qint64 needle = 0;
        // 1000 / 20 makes 50 rules of 20 texts, which is exactly the 1000 an account may have.
        for (int r = 0; r < 1000 / perRule; ++r) {
            QStringList texts;
            // Text 19 of rule 7 is the one that occurs in the message. The other 999, such as
            // "absent-0-0", do not, so no other rule can archive it.
            for (int t = 0; t < perRule; ++t)
                texts.append(r == 7 && t == 19 ? u"Needle In The Body"_s : u"absent-%1-%2"_s.arg(r).arg(t));
            const qint64 id = create(account, rule(QJsonValue::Null, u"any"_s, texts.join(u','), u"archive"_s));
            QVERIFY(id > 0);
            if (r == 0)
                first = id;
            if (r == 7)
                needle = id;
        }
        const QString tooMany = u"Your rules look for too many texts together (at most 1000). Remove some first."_s;
        // The new rule has one short text, yet it would be number 1001 for the account. The limit
        // is on the sum and not on the single rule.
        QCOMPARE(errorText(m_service.call("POST", kRules, account.token, rule(QJsonValue::Null, u"from"_s, u"x"_s, u"read"_s))),
                 tooMany);
        const QString firstPath = kRules + QString::number(first) + u'/';
        QStringList elsewhere;
        // Runs to 20 inclusive and so gives 21 texts. The limit per rule is reported here and not
        // the one for the account, which would be passed as well.
        for (int t = 0; t <= perRule; ++t)
            elsewhere.append(u"nowhere-%1"_s.arg(t));
        QCOMPARE(errorText(m_service.call("PATCH", firstPath, account.token, {{u"contains"_s, elsewhere.join(u',')}})),
                 u"A rule looks for at most 20 texts, separated by commas."_s);
        elsewhere.removeLast(); // as many as it had: the rule's own texts are not counted twice
        QCOMPARE(status(m_service.call("PATCH", firstPath, account.token, {{u"contains"_s, elsewhere.join(u',')}})), 200);
        // Another account has its own allowance.
        QVERIFY(create(other, rule(QJsonValue::Null, u"from"_s, u"x"_s, u"read"_s)) > 0);

        // The sentence is 26 characters with its space, so 38000 copies make 988,000. With the 18
        // characters added below the text is 988,018 long and the match still lies within the part
        // that rules read. A longer filler could push it out.
        QString text = u"Quarterly figures follow. "_s.repeated(38000); // rules read the first 1,000,000 characters
        // The match is at the very end, so the text has to be searched to its last words. Its
        // capitals differ from those in the rule.
        text += u"needle in the BODY"_s;
        // The matching waits while held: another account is answered meanwhile.
        // (How long the matching takes is bench_rules' to say.)
        auto hold = [this](bool on) {
            // The one request both sets the hold and reports how many messages wait for matching.
            // Calling it again with true therefore works as a poll that leaves the hold as it is.
            return body(m_service.call("POST", u"/control/rules/"_s, {}, {{u"hold"_s, on}})).value(u"waiting"_s).toInteger();
        };
        // Must come before the delivery, or the matching could be over before it is held.
        hold(true);
        // Declared after the lambda it refers to, so it is destroyed first and the reference is
        // still valid when it runs.
        const auto release = qScopeGuard([&hold]() { hold(false); }); // a failure leaves no matching held
        // Sent without waiting: a blocking call would not return while the matching is held.
        std::unique_ptr<QNetworkReply> delivery(m_service.send(
                "POST", u"/control/deliver/"_s, {}, {{u"to"_s, account.email}, {u"subject"_s, u"Figures"_s}, {u"body"_s, text}}));
        QTRY_COMPARE_WITH_TIMEOUT(hold(true), qint64(1), 20000); // the message is with the rules
        QCOMPARE(status(m_service.call("GET", u"/api/native/bootstrap/"_s, other.token)), 200);
        // Delivery answers after the rules are done, so an open reply shows that the matching was
        // still held when the other account was served.
        QVERIFY(!delivery->isFinished());
        // Needed before the wait below, which could otherwise only time out. The guard repeats
        // this at the end of the test.
        hold(false);

        QVERIFY(ServiceProcess::waitFor(delivery.get(), 60000));
        const qint64 id = body(ServiceProcess::result(delivery.get())).value(u"id"_s).toInteger();
        QVERIFY(id > 0);
        // The folder shows that the match was found, and the hit count below that it was rule 7
        // that found it.
        QCOMPARE(message(m_service, account, id).value(u"folder"_s).toString(), u"archive"_s);
        QCOMPARE(ruleById(account, needle).value(u"hits"_s).toInteger(), 1);
    }

    void appliedToMailBetweenAccounts()
    {
        const Account sender = makeAccount(m_service);
        const Account recipient = makeAccount(m_service);
        // Both rules fit the message and both have to take effect: archiving by the first does not
        // keep the second from flagging it.
        QVERIFY(create(recipient, rule(QJsonValue::Null, u"from"_s, sender.email, u"archive"_s)) > 0);
        QVERIFY(create(recipient, rule(QJsonValue::Null, u"subject"_s, u"quarterly"_s, u"flag"_s)) > 0);

        // The client chooses the draft's id, and the send below refers to the draft by it. The
        // draft is saved with version 0 and then sent as version 1, so the number has to move on
        // with the save.
        const QString draftId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject draft{{u"id"_s, draftId}, {u"version"_s, 0}, {u"mailbox_id"_s, sender.mailboxes.first()},
                                {u"recipient"_s, recipient.email}, {u"cc"_s, QString()}, {u"bcc"_s, QString()},
                                {u"reply_to_id"_s, QJsonValue::Null}, {u"subject"_s, u"Quarterly numbers"_s},
                                {u"body"_s, u"Attached."_s}, {u"html"_s, QString()},
                                {u"updated_at"_s, u"2020-01-01T00:00:00Z"_s}};
        QCOMPARE(status(m_service.call("POST", u"/api/native/drafts/"_s, sender.token, draft)), 200);
        QCOMPARE(status(m_service.call("POST", u"/api/native/send/"_s, sender.token,
                                       {{u"id"_s, draftId}, {u"version"_s, 1}})),
                 200);

        // Archived at once: not in the recipient's recent list, in the archive, flagged.
        const QJsonArray recent =
                body(m_service.call("GET", u"/api/native/messages/"_s, recipient.token)).value(u"messages"_s).toArray();
        // The account is new and this is its sole message, so an empty list means that the
        // archived copy is not shown there.
        QVERIFY(recent.isEmpty());
        const QJsonArray archive = body(m_service.call("GET", u"/api/native/messages/?folder=archive"_s, recipient.token))
                                           .value(u"messages"_s)
                                           .toArray();
        QCOMPARE(archive.size(), 1);
        QCOMPARE(archive.first().toObject().value(u"flagged"_s).toBool(), true);
        // The sender's own copy is not the recipient's rules' business.
        const QJsonArray sent =
                body(m_service.call("GET", u"/api/native/messages/"_s, sender.token)).value(u"messages"_s).toArray();
        // The sender's subject also contains "quarterly", so a rule applied to the wrong copy
        // would show up as a flag here.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toObject().value(u"flagged"_s).toBool(), false);
    }

    // While the recipient's rules judge a sent copy, no list, change or wait shows it in the inbox.
    void sentCopyHiddenUntilSorted_data()
    {
        // The scheduled row takes another way through the test: its send is answered at once and
        // the copy is delivered later, with no open request tied to it.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("archive, sent now") << u"archive"_s << false;
        QTest::newRow("move, sent now") << u"move"_s << false;
        QTest::newRow("archive, scheduled") << u"archive"_s << true;
    }

    void sentCopyHiddenUntilSorted()
    {
        QFETCH(QString, action);
        QFETCH(bool, scheduled);
        const Account sender = makeAccount(m_service);
        const Account recipient = makeAccount(m_service, {}, {u"Receipts"_s});
        // Archive needs no folder, and the empty string is what rule() would send by itself.
        const QString folder = action == u"move"_s ? firstFolder(recipient, recipient.mailboxes.first()) : QString();
        const qint64 ruleId = create(recipient, rule(recipient.mailboxes.first(), u"from"_s, sender.email, action, folder));
        QVERIFY(ruleId > 0);
        const QString draftId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject draft{{u"id"_s, draftId}, {u"version"_s, 0}, {u"mailbox_id"_s, sender.mailboxes.first()},
                                {u"recipient"_s, recipient.email}, {u"cc"_s, QString()}, {u"bcc"_s, QString()},
                                {u"reply_to_id"_s, QJsonValue::Null}, {u"subject"_s, u"Receipt"_s},
                                {u"body"_s, u"Thanks."_s}, {u"html"_s, QString()},
                                {u"updated_at"_s, u"2020-01-01T00:00:00Z"_s}};
        QCOMPARE(status(m_service.call("POST", u"/api/native/drafts/"_s, sender.token, draft)), 200);

        auto hold = [this](bool on) {
            return body(m_service.call("POST", u"/control/rules/"_s, {}, {{u"hold"_s, on}})).value(u"waiting"_s).toInteger();
        };
        // Set before the send, so that the copy cannot get past the rules unseen.
        hold(true);
        const auto release = qScopeGuard([&hold]() { hold(false); }); // a failure leaves no matching held
        QJsonObject send{{u"id"_s, draftId}, {u"version"_s, 1}};
        // One second ahead is enough to make the send a scheduled one. The poll for the waiting
        // copy below allows 10 seconds, which covers this delay.
        if (scheduled)
            send.insert(u"send_at"_s, QDateTime::currentDateTimeUtc().addSecs(1).toString(Qt::ISODateWithMs));
        std::unique_ptr<QNetworkReply> sending(m_service.send("POST", u"/api/native/send/"_s, sender.token, send));
        if (scheduled) {
            // The reply confirms the schedule and not the delivery, so it arrives although the
            // matching is held.
            QVERIFY(ServiceProcess::waitFor(sending.get(), 20000));
            QCOMPARE(status(ServiceProcess::result(sending.get())), 200);
        }
        QTRY_COMPARE_WITH_TIMEOUT(hold(true), qint64(1), 10000); // the copy is with the rules
        // An immediate send must not be answered before the recipient's rules have decided. For a
        // scheduled one the reply has been read above, so there is nothing to check.
        QVERIFY(!sending->isFinished() || scheduled);

        const QString list = u"/api/native/messages/"_s;
        // Asking for changes after 0 covers the account from its start, so a copy that had been
        // announced at any point would be listed.
        QVERIFY(body(m_service.call("GET", u"/api/native/changes/?after=0"_s, recipient.token)).value(u"messages"_s).toArray().isEmpty());
        QVERIFY(body(m_service.call("GET", list, recipient.token)).value(u"messages"_s).toArray().isEmpty());
        // This request stays open until there is something to report. waitFor gives false when the
        // 300 ms pass without an answer, which is the wanted result here.
        std::unique_ptr<QNetworkReply> waiting(m_service.send("GET", u"/api/native/wait/?after=0"_s, recipient.token));
        QVERIFY(!ServiceProcess::waitFor(waiting.get(), 300));

        // From here the copy is sorted; the immediate send can be answered now and is waited for
        // below.
        hold(false);
        if (!scheduled) {
            QVERIFY(ServiceProcess::waitFor(sending.get(), 20000));
            QCOMPARE(status(ServiceProcess::result(sending.get())), 200);
        }
        // Polled because a scheduled delivery has no reply to wait for. The hit count is the sign
        // that the rule has acted, and the checks after it depend on that.
        QTRY_COMPARE_WITH_TIMEOUT(ruleById(recipient, ruleId).value(u"hits"_s).toInteger(), qint64(1), 10000);
        if (action == u"archive"_s)
            QCOMPARE(body(m_service.call("GET", list + u"?folder=archive"_s, recipient.token)).value(u"messages"_s).toArray().size(), 1);
        // Sorting has put the copy straight into its folder, so it does not count as a change in
        // the inbox even afterwards, and the request opened above is still waiting.
        QVERIFY(body(m_service.call("GET", u"/api/native/changes/?after=0"_s, recipient.token)).value(u"messages"_s).toArray().isEmpty());
        QVERIFY(!waiting->isFinished());
    }

    void runActsOnMailAlreadyThere()
    {
        const Account account = makeAccount(m_service);
        // Two of the three senders contain "shop", once in capitals. The rules are created after
        // this mail, so nothing acts on arrival and the hits counted later come from the runs
        // alone.
        for (const QString &from : {u"billing@shop.example"_s, u"Shop <news@SHOP.example>"_s, u"friend@example.com"_s})
            QVERIFY(m_service.deliver(account.email, from, u"Hello"_s, u"Text"_s) > 0);
        QCOMPARE(status(m_service.call("POST", u"/control/bulk/"_s, {}, {{u"to"_s, account.email}, {u"count"_s, 3}})),
                 200);
        // One text finds the two shop messages by their sender, the other finds the bulk messages.
        const qint64 read = create(account, rule(QJsonValue::Null, u"any"_s, u"shop.example, load testing"_s, u"read"_s));
        const qint64 archive = create(account, rule(account.mailboxes.first(), u"from"_s, u"shop"_s, u"archive"_s));
        QVERIFY(read > 0 && archive > 0);

        // Bulk mail comes partly read: only the messages the rule changes count.
        const QJsonObject first = m_service.call("POST", kRules + QString::number(read) + u"/run/"_s, account.token);
        QCOMPARE(status(first), 200);
        QCOMPARE(body(first).value(u"acted"_s).toInteger(), 3); // two from the shop, the one unread bulk message
        // The second run finds the same messages, but they are read by now. Nothing changes, so
        // nothing is counted and the total stays at 3.
        QCOMPARE(body(m_service.call("POST", kRules + QString::number(read) + u"/run/"_s, account.token))
                         .value(u"acted"_s)
                         .toInteger(),
                 0);

        // The two shop messages are already read, but archiving still changes them, so both count.
        QCOMPARE(body(m_service.call("POST", kRules + QString::number(archive) + u"/run/"_s, account.token))
                         .value(u"acted"_s)
                         .toInteger(),
                 2);
        QCOMPARE(ruleById(account, read).value(u"hits"_s).toInteger(), 3);
        QCOMPARE(ruleById(account, archive).value(u"hits"_s).toInteger(), 2);
        const QJsonArray recent =
                body(m_service.call("GET", u"/api/native/messages/"_s, account.token)).value(u"messages"_s).toArray();
        // Three delivered and three bulk messages make 6; less the 2 archived, 4 are left.
        QCOMPARE(recent.size(), 4);
        for (const QJsonValue &m : recent) {
            const QString sender = m.toObject().value(u"sender"_s).toString();
            QVERIFY(!sender.contains(u"shop"_s, Qt::CaseInsensitive));
            // The friend's message matched neither rule and stays unread. The other three are bulk
            // messages, which are all read after the run.
            QCOMPARE(m.toObject().value(u"is_read"_s).toBool(), !sender.contains(u"friend"_s));
        }
    }

    void bulkDeliveryMeetsRules()
    {
        const Account account = makeAccount(m_service);
        // Written in capitals so that the match on bulk mail, too, has to ignore case.
        QVERIFY(create(account, rule(QJsonValue::Null, u"any"_s, u"LOAD TESTING"_s, u"archive"_s)) > 0);
        QCOMPARE(status(m_service.call("POST", u"/control/bulk/"_s, {}, {{u"to"_s, account.email}, {u"count"_s, 20}})),
                 200);
        // All 20 must be gone from the list and, below, all 20 in the archive, so neither a
        // message that was missed nor one that was lost goes unnoticed.
        QVERIFY(body(m_service.call("GET", u"/api/native/messages/"_s, account.token)).value(u"messages"_s).toArray().isEmpty());
        QCOMPARE(body(m_service.call("GET", u"/api/native/messages/?folder=archive"_s, account.token))
                         .value(u"messages"_s)
                         .toArray()
                         .size(),
                 20);
    }
};

// The rules tests need an event loop for their open replies and timed polls but no display, so a
// core application is enough.
QTEST_GUILESS_MAIN(TestServiceRules)
#include "tst_servicerules.moc"
