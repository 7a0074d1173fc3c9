// The rule line, the editor's request and the rule made from a message.
#include "demomail.h"
#include "home/ruleeditor.h"
#include "rules.h"
#include "theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the parts of the rules code that need no service: the line describing a rule, the JSON
// request built from the editor's values, and the editor's starting state. All tests share one
// demo store, filled once before the first of them. They only read it, and a message that needs
// another sender is copied first. The editors are opened and inspected but never saved, so the
// tests do not depend on their order.
class TestRules : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the temporary directory it is created in, so the store is destroyed before
    // the directory is removed.
    std::unique_ptr<MailStore> m_store;

private slots:
    void initTestCase()
    {
        pellmoraTheme(false);
        m_store = Demo::emptyStore(m_dir.path());
        Demo::fill(*m_store);
    }

    // The expected lines quote addresses of the demo mailboxes with ids 2 and 3, so a change to
    // the demo mail must be followed here.
    void describe_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("line");
        // A null mailbox id stands for all accounts and reads "any account".
        QTest::newRow("any account") << QJsonObject{{u"mailbox_id"_s, QJsonValue()}, {u"field"_s, u"from"_s},
                                                    {u"contains"_s, u"shop"_s}, {u"action"_s, u"archive"_s}}
                                     << u"From contains “shop” in any account → archive"_s;
        QTest::newRow("one account, read") << QJsonObject{{u"mailbox_id"_s, 2}, {u"field"_s, u"to"_s},
                                                          {u"contains"_s, u"team"_s}, {u"action"_s, u"read"_s}}
                                           << u"To or Cc contains “team” in maya.lindqvist@gmail.com → mark as read"_s;
        // No demo mailbox has id 99. The line then says "an account", so a rule left behind by a
        // removed mailbox is not mistaken for one that covers them all.
        QTest::newRow("removed mailbox") << QJsonObject{{u"mailbox_id"_s, 99}, {u"field"_s, u"subject"_s},
                                                        {u"contains"_s, u"x"_s}, {u"action"_s, u"delete"_s}}
                                         << u"Subject contains “x” in an account → delete"_s;
        QTest::newRow("move by name") << QJsonObject{{u"mailbox_id"_s, 3}, {u"field"_s, u"any"_s}, {u"contains"_s, u"a"_s},
                                                     {u"action"_s, u"move"_s}, {u"folder"_s, u"f1"_s},
                                                     {u"folder_name"_s, u"Receipts"_s}}
                                      << u"Anywhere contains “a” in maya@fastmail.com → move to Receipts"_s;
        // Without a stored folder name the line falls back to the folder's id, here "f1".
        QTest::newRow("move without name") << QJsonObject{{u"mailbox_id"_s, 3}, {u"field"_s, u"any"_s},
                                                          {u"contains"_s, u"a"_s}, {u"action"_s, u"move"_s},
                                                          {u"folder"_s, u"f1"_s}}
                                           << u"Anywhere contains “a” in maya@fastmail.com → move to f1"_s;
        // A missing mailbox id reads like a null one. An unknown field appears under its raw key,
        // an unknown action leaves nothing after the arrow, and the tags in the text stay as
        // typed.
        QTest::newRow("unknown action and field") << QJsonObject{{u"field"_s, u"cc"_s}, {u"contains"_s, u"<b>x</b>"_s},
                                                                 {u"action"_s, u"explode"_s}}
                                                  << u"cc contains “<b>x</b>” in any account → "_s;
    }
    void describe()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, line);
        QCOMPARE(describeRule(*m_store, Record(rule)), line);
    }

    void requestClearsFolderUnlessMove()
    {
        const Record folder(QJsonObject{{u"id"_s, 42}, {u"name"_s, u"Receipts"_s}});
        const QJsonObject move = Rules::ruleRequest(3, u"from"_s, u"  shop  "_s, u"move"_s, folder);
        QCOMPARE(move.value(u"contains"_s).toString(), u"shop"_s);
        // The folder's id is the number 42 but must be sent as a string: toString() on a JSON
        // number would return an empty string and fail here.
        QCOMPARE(move.value(u"folder"_s).toString(), u"42"_s);
        QCOMPARE(move.value(u"folder_name"_s).toString(), u"Receipts"_s);
        // The same folder is passed with an action that has no use for it, as when a user picks a
        // folder and then changes the action.
        const QJsonObject archive = Rules::ruleRequest(QJsonValue(), u"from"_s, u"shop"_s, u"archive"_s, folder);
        // toString() is also empty for a key that is absent, so the count of six is what shows
        // that the folder keys are still sent, only cleared.
        QCOMPARE(archive.keys().size(), 6);
        QVERIFY(archive.value(u"mailbox_id"_s).isNull());
        QCOMPARE(archive.value(u"folder"_s).toString(), QString());
        QCOMPARE(archive.value(u"folder_name"_s).toString(), QString());
    }

    void ruleFromMessage_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("contains");
        QTest::newRow("name and address") << u"Shop <news@shop.example>"_s << u"news@shop.example"_s;
        // A sender without an address leaves the field empty; the display name is not used in its
        // place.
        QTest::newRow("display name only") << u"Shop News"_s << QString();
        QTest::newRow("none") << QString() << QString();
    }
    void ruleFromMessage()
    {
        QFETCH(QString, sender);
        QFETCH(QString, contains);
        // Changing a copy keeps this sender out of the shared store and so out of later rows.
        Record message = m_store->messages.first().copy();
        message.set(u"sender"_s, sender);
        RuleEditor editor(m_store.get(), Rules::ruleFromMessage(message));
        QCOMPARE(editor.windowTitle(), u"New rule"_s);
        QCOMPARE(editor.findChild<QLineEdit *>(u"containsField"_s)->text(), contains);
        QCOMPARE(editor.findChild<QComboBox *>(u"fieldBox"_s)->currentData().toString(), u"from"_s);
        QCOMPARE(editor.findChild<QComboBox *>(u"actionBox"_s)->currentData().toString(), u"archive"_s);
    }

    void editorTitleAndNotes()
    {
        RuleEditor editing(m_store.get(), Record(QJsonObject{{u"id"_s, 5}, {u"action"_s, u"delete"_s}}));
        // Children of a window that was never shown report themselves as not visible. Without this
        // call the note's check would fail and the folder box's check would prove nothing.
        editing.show();
        QCOMPARE(editing.windowTitle(), u"Edit rule"_s);
        QVERIFY(editing.findChild<QLabel *>(u"deleteNote"_s)->isVisible());
        QVERIFY(!editing.findChild<QComboBox *>(u"folderBox"_s)->isVisible());
    }
};

QTEST_MAIN(TestRules)
#include "tst_rules.moc"
