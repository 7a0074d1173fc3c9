// Types into a compose screen in bursts, with automatic saving, until it is
// killed; tst_composeservice kills it with SIGKILL between a save on the
// device and its upload. After each save on the device it prints the body
// that the save wrote, one line each.
// Usage: composetyper <data folder> <service origin> <token> <email> <mailbox id> <cache key>
#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "calllimits.h"
#include "childstore.h"

#include <QApplication>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 7)
        return 2;
    // The hanging upload gives up after 1.5 s and the store goes offline: every
    // later save stays on the device, its upload left for the next start.
    setTimeLimitScaleForTests(0.1);
    const QStringList args = app.arguments();
    const std::unique_ptr<MailStore> owned = childStore(args[1], args[2], args[3], args[4], args[6]);
    MailStore &store = *owned;
    store.mailboxes = {Record(QJsonObject{{QStringLiteral("id"), args[5].toLongLong()}, {QStringLiteral("address"), args[4]}})};

    QWidget window;
    window.resize(1000, 700);
    window.show();
    Compose *compose = Compose::open(&window, &store, std::nullopt, QJsonObject{{QStringLiteral("recipient"), args[4]}});

    // Every upload hangs on the service, so the save queue waits there and the
    // list's first draft is what the finished cache write holds.
    QObject::connect(&store, &MailStore::cacheFlushed, &app, [&store] {
        if (store.drafts.isEmpty())
            return;
        std::printf("%s\n", store.drafts.first().text(u"body").toUtf8().constData());
        std::fflush(stdout);
    });

    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog, again and again and again. ");
    int typed = 0;
    QTimer typing;
    typing.setSingleShot(true);
    QObject::connect(&typing, &QTimer::timeout, &app, [&] {
        QTextCursor cursor = compose->editor()->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text.at(typed % text.size()));
        ++typed;
        // Bursts of four characters with a pause that lets the automatic save run.
        typing.start(typed % 4 == 0 ? 1000 : 40);
    });
    typing.start(100);
    return app.exec();
}
