// Sends one message with a file through the compose screen, with the undo
// delay the account's preferences give, and runs on until it is killed;
// tst_undosend kills it with SIGKILL while the message is held on the
// device. It prints "sending" once the notice "Sending…" shows.
// Usage: heldsender <data folder> <service origin> <token> <email> <cache key> <recipient> <subject>
#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "childstore.h"
#include "notice.h"
#include "outbox.h"
#include "preferences.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

QCoro::Task<void> sendOne(MailStore *store, QWidget *window, QString recipient, QString subject)
{
    co_await store->sync();
    co_await Organizing::loadPreferences(store);
    Compose *compose = Compose::open(window, store, std::nullopt, QJsonObject{{QStringLiteral("recipient"), recipient}});
    compose->findChild<QLineEdit *>(QStringLiteral("subjectField"))->setText(subject);
    QTest::keyClicks(compose->editor(), QStringLiteral("See you at the market."));
    static QTemporaryFile file;
    file.open();
    file.write("The plan for Saturday: the market at nine.\n");
    file.flush();
    Compose::setFilePicker([path = file.fileName()](QWidget *) { return std::optional<QStringList>(QStringList{path}); });
    QTest::mouseClick(compose->findChild<QToolButton *>(QStringLiteral("attachButton")), Qt::LeftButton);
    if (!QTest::qWaitFor([compose] { return !compose->isAttaching() && compose->attachments().size() == 1; }, 5000)) {
        std::fprintf(stderr, "the file was not attached\n");
        co_return;
    }
    QTest::mouseClick(compose->findChild<QPushButton *>(QStringLiteral("sendButton")), Qt::LeftButton);
    QPointer<Compose> screen(compose);
    QTimer::singleShot(2000, [screen] {
        if (screen)
            std::fprintf(stderr, "still open: %s\n", qPrintable(screen->errorText()));
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 8)
        return 2;
    // A tenth of a second for each second of the delay, as in the test.
    Outbox::setSecondForTests(std::chrono::milliseconds(100));
    const QStringList args = app.arguments();
    const std::unique_ptr<MailStore> owned = childStore(args[1], args[2], args[3], args[4], args[5]);
    MailStore &store = *owned;

    QWidget window;
    window.resize(1000, 700);
    window.show();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        QWidget *notice = currentNotice(&window);
        auto *label = notice ? notice->findChild<QLabel *>(QStringLiteral("noticeText")) : nullptr;
        if (label && label->text() == QStringLiteral("Sending…")) {
            watch.stop();
            std::printf("sending\n");
            std::fflush(stdout);
        }
    });
    watch.start(5);
    auto task = sendOne(&store, &window, args[6], args[7]);
    return app.exec();
}
