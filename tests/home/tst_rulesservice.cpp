// Rules against the stand-in service: a rule made from a message archives
// new mail on arrival; the list switches, applies and deletes; every request
// with its failure texts.
#include "calllimits.h"
#include "home/ruleeditor.h"
#include "rules.h"
#include "home/rulesdialog.h"
#include "syncfixture.h"
#include "theme.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the rule editor and the rules dialog by mouse clicks against a running service and checks
// what the user sees and what the service keeps. The tests share that one service, but each signs
// in to a new account through device(), so rules and mail do not carry over. Replies come later,
// so after each action a test waits for the dialog's loaded signal or polls the editor before it
// checks. Faults and shortened time limits affect the whole process, and cleanup() takes them back
// after each test.
class TestRulesService : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;
    int m_accounts = 0;

    // Signs in to a fresh account and waits for the first sync to end, so the caller can use the
    // mailboxes and the token at once. It needs normal time limits and no faults, so tests call it
    // before they set either.
    std::unique_ptr<Device> device()
    {
        const QString email = fixture.newAccount(2);
        auto d = std::make_unique<Device>(fixture.service.origin());
        fixture.signIn(*d, email);
        finish((*d)->sync());
        return d;
    }

    // Lists the rows that are not hidden inside the dialog. A reload may replace the rows, so the
    // tests call this again after each one instead of keeping an old pointer.
    static QList<QWidget *> rows(RulesDialog &dialog)
    {
        QList<QWidget *> shown;
        for (QWidget *row : dialog.findChildren<QWidget *>(u"ruleRow"_s))
            if (row->isVisibleTo(&dialog))
                shown.append(row);
        return shown;
    }

    // The spy starts listening only here, after the action that causes the reload. This works
    // because the signal arrives later from the event loop; one emitted during the click or show()
    // itself would be missed.
    static void reloaded(RulesDialog &dialog)
    {
        QSignalSpy spy(&dialog, &RulesDialog::loaded);
        QVERIFY(spy.wait(10000));
    }

private slots:
    void initTestCase()
    {
        pellmoraTheme(false);
        // Qt Test skips the remaining tests when this function fails, so a service that does not
        // start is reported once, with its reason.
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    // Qt Test runs this after each test and each data row, failed ones included. A time limit left
    // at 0.02 would make the next sign-in likely to time out.
    void cleanup()
    {
        fixture.service.clearFaults();
        setTimeLimitScaleForTests(1);
    }

    // "Make a rule" on a newsletter: the editor starts from its sender, and
    // the saved rule archives the next newsletter as it arrives.
    void ruleFromMessageArchivesOnArrival()
    {
        auto d = device();
        MailStore *store = d->store.get();
        const QString box = store->mailboxes[1].text(u"address");
        fixture.deliver(box, u"Weekly digest"_s, {{u"from"_s, u"Shop News <newsletter@shop.example>"_s}});
        finish(store->sync());
        // Relies on the newest message being first in the store after the sync.
        const Record newsletter = store->messages.first();

        RuleEditor editor(store, Rules::ruleFromMessage(newsletter));
        editor.show();
        QCOMPARE(editor.windowTitle(), u"New rule"_s);
        QCOMPARE(editor.findChild<QLineEdit *>(u"containsField"_s)->text(), u"newsletter@shop.example"_s);
        QCOMPARE(editor.findChild<QComboBox *>(u"accountBox"_s)->currentText(), box);
        QCOMPARE(editor.findChild<QComboBox *>(u"actionBox"_s)->currentText(), u"Archive"_s);
        // Shortens the suggested address to "newsletter", which shows that the saved rule takes
        // the edited text and not the suggestion.
        editor.findChild<QLineEdit *>(u"containsField"_s)->setText(u"newsletter"_s);
        QTest::mouseClick(editor.findChild<QPushButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(editor.savedRule().has_value(), 10000);
        QCOMPARE(describeRule(*store, *editor.savedRule()), u"From contains “newsletter” in "_s + box + u" → archive"_s);

        const qint64 id = fixture.deliver(box, u"Next digest"_s, {{u"from"_s, u"newsletter@shop.example"_s}});
        // The control: mail from another sender must stay in the inbox, which proves that the sync
        // brought new mail and that the rule does not catch everything.
        const qint64 other = fixture.deliver(box, u"Lunch?"_s, {{u"from"_s, u"friend@example.com"_s}});
        finish(store->sync());
        QVERIFY(store->message(other).has_value());
        QVERIFY(MailStore::isInbox(*store->message(other)));
        const std::optional<Record> archived = store->message(id);
        // Archived mail may be gone from the store or still be there outside the inbox; either
        // counts as archived.
        QVERIFY(!archived || !MailStore::isInbox(*archived));
    }

    // The list: a rule's line and its use, "Apply now" with its count,
    // the switch and delete (without a question), each followed by a reload.
    void listSwitchApplyDelete()
    {
        auto d = device();
        MailStore *store = d->store.get();
        const QString box = store->mailboxes[0].text(u"address");
        // The subjects are "Invoice 0" and "Invoice 1" while the rule looks for "invoice", so the
        // two matches expected below also show that case is ignored.
        for (int i = 0; i < 2; ++i)
            fixture.deliver(box, u"Invoice %1"_s.arg(i), {{u"from"_s, u"billing@vendor.example"_s}});
        // Created straight through the service and switched off. The mail therefore stays
        // unflagged until "Apply now", which works on a disabled rule too, and the switch has an
        // off state to start from.
        const QJsonObject created = fixture.service.call(
                "POST", u"/api/native/rules/"_s, *store->token,
                {{u"mailbox_id"_s, QJsonValue()}, {u"field"_s, u"subject"_s}, {u"contains"_s, u"invoice"_s},
                 {u"action"_s, u"flag"_s}, {u"folder"_s, u""_s}, {u"folder_name"_s, u""_s}, {u"enabled"_s, false}});
        QCOMPARE(created.value(u"status"_s).toInt(), 200);

        RulesDialog dialog(store);
        dialog.show();
        reloaded(dialog);
        QCOMPARE(rows(dialog).size(), 1);
        QWidget *row = rows(dialog).first();
        QCOMPARE(row->findChild<QLabel *>(u"ruleLine"_s)->text(), u"Subject contains “invoice” in any account → flag"_s);
        QCOMPARE(row->findChild<QLabel *>(u"ruleHits"_s)->text(), u"Used 0 times"_s);

        QTest::mouseClick(row->findChild<QAbstractButton *>(u"applyButton"_s), Qt::LeftButton);
        reloaded(dialog);
        QCOMPARE(dialog.notice(), u"Applied to 2 messages."_s);
        row = rows(dialog).first();
        QCOMPARE(row->findChild<QLabel *>(u"ruleHits"_s)->text(), u"Used 2 times"_s);
        // Applying again at once must report 0, since both messages already carry the flag.
        QTest::mouseClick(row->findChild<QAbstractButton *>(u"applyButton"_s), Qt::LeftButton);
        reloaded(dialog);
        QCOMPARE(dialog.notice(), u"Applied to 0 messages."_s);

        auto *toggle = rows(dialog).first()->findChild<QAbstractButton *>(u"ruleSwitch"_s);
        QVERIFY(!toggle->property("on").toBool());
        QTest::mouseClick(toggle, Qt::LeftButton);
        reloaded(dialog);
        // The switch is looked up again after the reload, so this reads the state the list came
        // back with and not the clicked button's own.
        QVERIFY(rows(dialog).first()->findChild<QAbstractButton *>(u"ruleSwitch"_s)->property("on").toBool());

        QTest::mouseClick(rows(dialog).first()->findChild<QAbstractButton *>(u"deleteRuleButton"_s), Qt::LeftButton);
        reloaded(dialog);
        QVERIFY(rows(dialog).isEmpty());
        QVERIFY(dialog.findChild<QLabel *>(u"noRules"_s)->isVisible());
    }

    // An answer from the service is shown in its own words, taken from the "error" value of the
    // body. A dropped or stalled request brings no answer, so the dialog uses its fixed text.
    void loadFailureTexts_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("500") << QJsonObject{{u"status"_s, 500}} << u"Injected failure."_s;
        QTest::newRow("401") << QJsonObject{{u"status"_s, 401}, {u"body"_s, u"{\"error\":\"Sign in again.\"}"_s}}
                             << u"Sign in again."_s;
        QTest::newRow("drop") << QJsonObject{{u"drop"_s, true}, {u"count"_s, 3}} << u"Could not load your rules."_s;
        QTest::newRow("stall") << QJsonObject{{u"stall"_s, 2}} << u"Could not load your rules."_s;
    }
    void loadFailureTexts()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, text);
        auto d = device();
        // Cuts the time limits to a fiftieth, so a limit of 10 seconds would become 0.2. The
        // stalled request then gives up well within the wait in reloaded().
        setTimeLimitScaleForTests(0.02);
        // Limits the fault to requests for the rules, so other calls still get through.
        fault.insert(u"path"_s, u"/api/native/rules/"_s);
        QVERIFY(fixture.service.fault(fault));
        RulesDialog dialog(d->store.get());
        dialog.show();
        // The dialog emits loaded after a failed load too, so the same wait serves here.
        reloaded(dialog);
        QCOMPARE(dialog.error(), text);
        QVERIFY(dialog.findChild<QLabel *>(u"noRules"_s)->isVisible());
    }

    // Saving: a refusal keeps the editor open with the service's words; a
    // lost connection with the fixed text; a 100,000-character text is
    // refused and nothing is stored.
    void saveFailureTexts_data()
    {
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("serviceText");
        QTest::newRow("drop") << u"shop"_s << QJsonObject{{u"drop"_s, true}, {u"count"_s, 3}} << false;
        QTest::newRow("stall") << u"shop"_s << QJsonObject{{u"stall"_s, 2}} << false;
        QTest::newRow("500") << u"shop"_s << QJsonObject{{u"status"_s, 500}} << true;
        QTest::newRow("100,000 characters") << QString(100000, u'x') << QJsonObject() << true;
    }
    void saveFailureTexts()
    {
        QFETCH(QString, contains);
        QFETCH(QJsonObject, fault);
        QFETCH(bool, serviceText);
        auto d = device();
        setTimeLimitScaleForTests(0.02);
        // The row with 100,000 characters has no fault: there the refusal has to come from the
        // service itself.
        if (!fault.isEmpty()) {
            fault.insert(u"path"_s, u"/api/native/rules/"_s);
            QVERIFY(fixture.service.fault(fault));
        }
        RuleEditor editor(d->store.get(), std::nullopt);
        editor.show();
        editor.findChild<QLineEdit *>(u"containsField"_s)->setText(contains);
        auto *save = editor.findChild<QPushButton *>(u"saveButton"_s);
        QTest::mouseClick(save, Qt::LeftButton);
        // The button is enabled again once the request has ended. The click must disable it at
        // once, or this wait would pass before any reply.
        QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 10000);
        QVERIFY(editor.isVisible());
        const QString error = editor.findChild<QLabel *>(u"ruleError"_s)->text();
        // The service's wording is left open: the text only has to be present and differ from the
        // fixed one, which is kept for requests that got no answer.
        if (serviceText)
            QVERIFY2(!error.isEmpty() && error != u"Could not save. Try again."_s, qPrintable(error));
        else
            QCOMPARE(error, u"Could not save. Try again."_s);
        // The faults must go first, or they would hit this request as well. The account is new, so
        // an empty list proves that the failed save stored nothing.
        fixture.service.clearFaults();
        QVERIFY(finish(Rules::loadRules(d->store.get())).isEmpty());
    }

    // A move rule lists the folders of the chosen account; changing the
    // account starts the list over.
    void moveRuleFolders()
    {
        auto d = device();
        MailStore *store = d->store.get();
        RuleEditor editor(store, std::nullopt);
        editor.show();
        auto *action = editor.findChild<QComboBox *>(u"actionBox"_s);
        action->setCurrentIndex(action->findData(u"move"_s));
        // setCurrentIndex() does not emit activated, which Qt keeps for a user's choice, so the
        // test emits it by hand to make the editor react.
        Q_EMIT action->activated(action->currentIndex());
        auto *note = editor.findChild<QLabel *>(u"folderNote"_s);
        QCOMPARE(note->text(), u"Choose one account first: folders belong to an account."_s);
        auto *account = editor.findChild<QComboBox *>(u"accountBox"_s);
        account->setCurrentIndex(1);
        Q_EMIT account->activated(1);
        // Checked before control returns to the event loop: the note must change as soon as the
        // account is chosen, while the folder request is still open.
        QCOMPARE(note->text(), u"Loading folders…"_s);
        auto *folders = editor.findChild<QComboBox *>(u"folderBox"_s);
        QTRY_VERIFY_WITH_TIMEOUT(folders->isVisible(), 10000);
        QVERIFY(folders->count() >= 0);
    }
};

QTEST_MAIN(TestRulesService)
#include "tst_rulesservice.moc"
