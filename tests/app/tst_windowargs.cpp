// Telling a message window's start argument from the main window's.
#include "entry.h"
#include "mailstore.h"
#include "memoryvault.h"
#include "rootscreen.h"
#include "windowargs.h"

#include <QJsonDocument>
#include <QTest>

// Checks how a window's start argument decides what it shows. The parse test runs
// messageWindowArguments() over a table of texts: a result is expected only for a JSON object of
// the right kind with an object as its message, and the folder is optional. The last test passes
// such texts to pellmoraMain() and looks at the widget that comes back: the root screen for an
// unsuitable argument, a window titled with the subject for a message.
class WindowArgsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void entryChoosesTheScreen();
};

void WindowArgsTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isMessageWindow");
    QTest::addColumn<bool>("hasFolder");

    QTest::newRow("main window") << QString() << false << false;
    QTest::newRow("not json") << QStringLiteral("pellmora-message") << false << false;
    // The brace that closes the outer object is absent, so the whole text fails to parse although
    // kind and message can be read in it.
    QTest::newRow("truncated json") << QStringLiteral(R"({"kind":"pellmora-message","message":{"id":1})") << false << false;
    QTest::newRow("a list") << QStringLiteral(R"([{"kind":"pellmora-message","message":{}}])") << false << false;
    QTest::newRow("other kind") << QStringLiteral(R"({"kind":"pellmora-compose","message":{"id":1}})") << false << false;
    QTest::newRow("no kind") << QStringLiteral(R"({"message":{"id":1}})") << false << false;
    QTest::newRow("message not an object") << QStringLiteral(R"({"kind":"pellmora-message","message":[1]})") << false
                                           << false;
    QTest::newRow("no message") << QStringLiteral(R"({"kind":"pellmora-message"})") << false << false;
    QTest::newRow("message") << QStringLiteral(R"({"kind":"pellmora-message","message":{"id":7,"subject":"Hi","x_custom":true}})")
                             << true << false;
    // A negative id is accepted like any other.
    QTest::newRow("message in a live folder")
        << QStringLiteral(R"({"kind":"pellmora-message","message":{"id":-3},"folder":{"name":"Junk"}})") << true << true;
    // A folder of the wrong type costs only the folder and the message still opens, whereas a
    // message of the wrong type rejects the whole argument.
    QTest::newRow("folder not an object")
        << QStringLiteral(R"({"kind":"pellmora-message","message":{"id":7},"folder":"Junk"})") << true << false;
}

void WindowArgsTest::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, isMessageWindow);
    QFETCH(bool, hasFolder);
    const auto arguments = messageWindowArguments(text);
    QCOMPARE(arguments.has_value(), isMessageWindow);
    // Rows that expect no arguments end here, since the lines below read the optional's value.
    if (!arguments)
        return;
    // The message comes through whole, keys the client does not read included.
    const QJsonObject expected = QJsonDocument::fromJson(text.toUtf8()).object().value(u"message").toObject();
    // The "message" row carries "x_custom" for this comparison: dropping an unknown key would make
    // the objects differ.
    QCOMPARE(arguments->message, expected);
    QCOMPARE(arguments->folder.has_value(), hasFolder);
    if (hasFolder)
        QCOMPARE(arguments->folder->value(u"name").toString(), QStringLiteral("Junk"));
}

void WindowArgsTest::entryChoosesTheScreen()
{
    // pellmoraMain() returns a plain pointer, and the test takes ownership of the widget.
    std::unique_ptr<QWidget> main(pellmoraMain(QString(), std::make_unique<MailStore>(std::make_unique<MemoryVault>())));
    QVERIFY(qobject_cast<RootScreen *>(main.get()));
    QCOMPARE(main->windowTitle(), QStringLiteral("Pellmora"));

    // Valid JSON with an unknown kind leads to the main window too, just as no argument does.
    std::unique_ptr<QWidget> other(pellmoraMain(QStringLiteral(R"({"kind":"elsewhere","message":{}})"),
                                                std::make_unique<MailStore>(std::make_unique<MemoryVault>())));
    QVERIFY(qobject_cast<RootScreen *>(other.get()));

    std::unique_ptr<QWidget> message(
        pellmoraMain(QStringLiteral(R"({"kind":"pellmora-message","message":{"id":7,"subject":"Lunch"}})")));
    QVERIFY(!qobject_cast<RootScreen *>(message.get()));
    // findChild() searches all levels, so no sign-in screen is nested anywhere in the message
    // window.
    QVERIFY(!message->findChild<QWidget *>(QStringLiteral("signIn")));
    QCOMPARE(message->windowTitle(), QStringLiteral("Lunch"));
}

QTEST_MAIN(WindowArgsTest)
#include "tst_windowargs.moc"
