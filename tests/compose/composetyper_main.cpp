// Types into a compose screen in bursts, with automatic saving, until it is
// killed; tst_composeservice kills it with SIGKILL between a save on the
// device and its upload. After each save on the device it prints the body
// that the save wrote, one line each.
// Usage: composetyper <data folder> <service origin> <token> <email> <mailbox id> <cache key>
#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "calllimits.h"
#include "mailstore.h"
#include "memoryvault.h"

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
    auto entries = std::make_shared<MemoryVault::Entries>();
    entries->insert(QStringLiteral("server"), args[2]);
    entries->insert(QStringLiteral("token"), args[3]);
    entries->insert(QStringLiteral("email"), args[4]);
    entries->insert(QStringLiteral("cache_key"), args[6]);
    StoreOptions options;
    options.dataDirectory = args[1];
    options.origins.development = args[2];
    MailStore store(std::make_unique<MemoryVault>(entries), options);
    store.server = args[2];
    store.token = args[3];
    store.email = args[4];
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
