// The Pellmora program: opens the main window and runs the app in it.
#include "commandline.h"
#include "hostshell.h"
#include "keychainvault.h"
#include "logging.h"
#include "mailstore.h"
#include "processsetup.h"
#include "rootscreen.h"
#include "signin.h"
#include "singleinstance.h"
#include "reading/bodyengine.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <cstdio>

namespace {

// launch() takes this by value, so the coroutine frame keeps its own copy across each co_await. An
// empty string means the option was not given.
struct LaunchOptions
{
    bool development = false;
    QString screenshotFile;
    QString demoEmail;
};

// Saves one picture of the window and quits; later calls do nothing.
class Screenshot : public QObject
{
public:
    // As a child of the window this object dies with it, and so does the timer in launch() that
    // uses it as context.
    Screenshot(QWidget *window, QString file)
        : QObject(window)
        , m_window(window)
        , m_file(std::move(file))
    {
    }
    // Two paths lead here, the 20 second timer and the end of launch(). Whichever comes first
    // takes the picture, and m_taken turns the other away. The exit code becomes the result of
    // app.exec(): 0 when the file was saved, 1 when not.
    void take()
    {
        if (m_taken || !m_window)
            return;
        m_taken = true;
        const bool saved = m_window->grab().save(m_file);
        if (!saved)
            std::fprintf(stderr, "Pellmora: could not save %s\n", qPrintable(m_file));
        QCoreApplication::exit(saved ? 0 : 1);
    }

private:
    QPointer<QWidget> m_window;
    QString m_file;
    bool m_taken = false;
};

void printError(const char *what)
{
    std::fprintf(stderr, "Pellmora: %s\n", what);
}

// Runs at once up to its first real wait and goes on from the event loop after that. The shell is
// held by plain pointer, so it has to live as long as the loop does.
QCoro::Task<void> launch(LaunchOptions options, HostShell *shell, QStringList arguments)
{
    auto store = std::make_unique<MailStore>(std::make_unique<KeychainVault>());
    // Taken before the unique_ptr is moved to the shell below; from then on this is the only way
    // here to reach the store.
    MailStore *session = store.get();
    if (options.development) {
        // A device without a stored origin behaves as one set up on the loopback server.
        try {
            // Writes only when nothing is stored, so a server chosen earlier stays. A VaultError
            // from the read or from the write ends in the same handler, and the start goes on
            // without the option.
            if (!co_await session->vault().read(QStringLiteral("server")))
                co_await session->vault().write(QStringLiteral("server"), session->origins().development);
        } catch (const VaultError &) {
            printError("the secure store is not available; --development has no effect");
        }
    }

    QMainWindow *window = shell->openMainWindow(std::move(store));
    RootScreen *root = shell->root();

    Screenshot *screenshot = nullptr;
    if (!options.screenshotFile.isEmpty()) {
        screenshot = new Screenshot(window, options.screenshotFile);
        // An upper limit: a picture is taken even if the root screen never reports that it has
        // started.
        QTimer::singleShot(std::chrono::seconds(20), screenshot, &Screenshot::take);
    }
    window->show();

    QPointer<RootScreen> guard(root);
    // The signal is awaited only when it is still to come; waiting for one already sent would
    // never end. The window can close meanwhile, hence the guard.
    if (!root->isStarted())
        co_await qCoro(root, &RootScreen::started);
    if (!guard)
        co_return;

    if (!options.demoEmail.isEmpty() && !session->token) {
        const QString password = qEnvironmentVariable("PELLMORA_DEMO_PASSWORD");
        if (password.isEmpty())
            printError("--demo-login needs the password in PELLMORA_DEMO_PASSWORD");
        else {
            const QString server = session->origins().development;
            // Filling in the form is only for show: the login below runs whether or not the
            // sign-in screen is up.
            if (auto *signIn = qobject_cast<SignIn *>(root->screen()))
                signIn->prefill(options.demoEmail, server);
            co_await session->login(options.demoEmail, password, server);
        }
        // The window may have closed during the login, so the guard is asked again before the
        // session is touched.
        if (!guard)
            co_return;
    }

    // A first start from a mailto: link.
    if (session->token)
        shell->handleArguments(arguments);

    if (screenshot) {
        // Let the screen chosen after the sync lay itself out and paint once.
        co_await QCoro::sleepFor(std::chrono::milliseconds(600));
        if (guard)
            screenshot->take();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication is constructed, since that needs a display to connect to.
    if (const std::optional<int> answered = answerWithoutDisplay(argc, argv))
        return *answered;
    prepareProcess();
    registerBodyScheme();
    QApplication app(argc, argv);
    // The name is part of AppDataLocation, so it must be set before the path for SingleInstance is
    // asked for.
    QApplication::setApplicationName(QStringLiteral("Pellmora"));
    QApplication::setApplicationVersion(QStringLiteral(PELLMORA_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("pellmora.com"));

    CommandLine line;
    line.parser.process(app);
    if (line.parser.isSet(line.verbose)) {
        Logging::enableVerbose();
        qSetMessagePattern(QStringLiteral("%{time hh:mm:ss.zzz} %{category}: %{message}"));
    }

    // One copy per data directory: a second start hands over to the running one.
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // Claimed before any shell or window exists, so a second start ends here without opening the
    // store.
    switch (instance.claim(QCoreApplication::arguments())) {
    case SingleInstance::Role::Running:
        break;
    case SingleInstance::Role::HandedOver:
        qCDebug(lcHost) << "another copy runs for this data directory: the start was handed to it";
        return 0;
    case SingleInstance::Role::Failed:
        printError("another copy is running for this data directory and does not answer");
        return 1;
    }

    HostShell shell;
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &shell, &HostShell::handleArguments);

    LaunchOptions options;
    options.development = line.parser.isSet(line.development);
    options.screenshotFile = line.parser.value(line.screenshot);
    options.demoEmail = line.parser.value(line.demoLogin);
    qCDebug(lcHost) << "Pellmora" << PELLMORA_VERSION << "on Qt" << qVersion()
                    << (options.development ? "starts in development mode" : "starts");
    // Without a positional argument launch() gets an empty list. With a mailto: link it gets the
    // full argument list, program name included.
    launch(options, &shell,
           line.parser.positionalArguments().isEmpty() ? QStringList() : QCoreApplication::arguments());
    return app.exec();
}
