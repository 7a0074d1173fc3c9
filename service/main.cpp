/*
 * Starts the service from the command line: it reads the options into a ServiceConfig, checks
 * them, opens the database, seeds the demo accounts if asked, and then listens until the event
 * loop ends. The order matters: the log filter goes in before anything else, the host checks come
 * before the database is touched, and seeding needs the open database and finishes before the
 * first request can arrive. Startup problems that main() finds itself are printed to stderr and
 * end the process with exit code 2.
 */
#include "config.h"
#include "database.h"
#include "seed.h"
#include "service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Returns the exit code rather than exiting, so main() can write "return fail(...)" and leave
// through its normal path.
int fail(const QString &message)
{
    std::fprintf(stderr, "pellmora-service: %s\n", message.toLocal8Bit().constData());
    return 2;
}

// The filter that was active before ours. silenceRequestDumps() calls it first, so the usual
// logging rules still apply to the other categories.
QLoggingCategory::CategoryFilter previousFilter = nullptr;

// QtHttpServer's debug output prints whole requests, Authorization headers and bodies
// included; keep it off even when QT_LOGGING_RULES asks for it.
void silenceRequestDumps(QLoggingCategory *category)
{
    // Still null while installFilter() runs, because Qt passes the existing categories to the new
    // filter before it returns the old one.
    if (previousFilter)
        previousFilter(category);
    // Compares the first 13 characters, the length of "qt.httpserver", so subcategories are
    // covered too. This has to follow the previous filter, which could otherwise switch the output
    // on again. Warnings and errors stay enabled.
    if (qstrncmp(category->categoryName(), "qt.httpserver", 13) == 0) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
    }
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

int main(int argc, char *argv[])
{
    previousFilter = QLoggingCategory::installFilter(silenceRequestDumps);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"pellmora-service"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Pellmora hosted mail service (development stand-in)"_s);
    parser.addHelpOption();
    const QCommandLineOption dataOption(u"data"_s, u"Directory for the SQLite database."_s, u"dir"_s);
    const QCommandLineOption hostOption(u"host"_s, u"Address to listen on."_s, u"host"_s, u"127.0.0.1"_s);
    const QCommandLineOption portOption(u"port"_s, u"Port to listen on (0 picks a free port)."_s, u"port"_s,
                                        u"8877"_s);
    const QCommandLineOption demoOption(u"demo"_s, u"Seed the demo and friend accounts once."_s);
    const QCommandLineOption demoEmailOption(u"demo-email"_s, u"Demo account address."_s, u"email"_s,
                                             u"demo@pellmora.test"_s);
    const QCommandLineOption demoPasswordOption(
            u"demo-password"_s,
            u"Password of the demo accounts (default: PELLMORA_SERVICE_DEMO_PASSWORD, else pellmora-demo on "
            "loopback only)."_s,
            u"password"_s, u"pellmora-demo"_s);
    const QCommandLineOption friendEmailOption(u"friend-email"_s, u"Friend account address."_s, u"email"_s,
                                               u"friend@pellmora.test"_s);
    const QCommandLineOption controlOption(u"test-control"_s,
                                           u"Enable the /control/ API for tests (loopback only)."_s);
    const QCommandLineOption waitOption(u"wait-seconds"_s, u"Long poll duration (1-39)."_s, u"seconds"_s,
                                        u"25"_s);
    const QCommandLineOption iterationsOption(u"pbkdf2-iterations"_s, u"PBKDF2 rounds for new passwords."_s,
                                              u"count"_s, u"600000"_s);
    const QCommandLineOption mailboxPasswordOption(
            u"mailbox-password"_s, u"Password the simulated IMAP servers accept (default: the demo password)."_s,
            u"password"_s);
    parser.addOptions({dataOption, hostOption, portOption, demoOption, demoEmailOption, demoPasswordOption,
                       friendEmailOption, controlOption, waitOption, iterationsOption, mailboxPasswordOption});
    // Prints the help or an error and ends the process itself on --help or an unknown option, so
    // the code below sees well-formed options.
    parser.process(app);

    ServiceConfig config;
    config.dataDir = parser.value(dataOption);
    config.host = parser.value(hostOption);
    config.demo = parser.isSet(demoOption);
    config.demoEmail = parser.value(demoEmailOption).trimmed().toLower();
    // From the environment a password stays out of the process list.
    const QString demoPasswordFromEnvironment = qEnvironmentVariable("PELLMORA_SERVICE_DEMO_PASSWORD");
    const bool ownDemoPassword = parser.isSet(demoPasswordOption) || !demoPasswordFromEnvironment.isEmpty();
    // The option wins over the environment variable, and the built-in default is used when neither
    // is given.
    config.demoPassword = parser.isSet(demoPasswordOption) || demoPasswordFromEnvironment.isEmpty()
                                  ? parser.value(demoPasswordOption)
                                  : demoPasswordFromEnvironment;
    config.mailboxPassword = parser.isSet(mailboxPasswordOption) ? parser.value(mailboxPasswordOption)
                                                                 : config.demoPassword;
    config.friendEmail = parser.value(friendEmailOption).trimmed().toLower();
    config.testControl = parser.isSet(controlOption);

    if (config.dataDir.isEmpty())
        return fail(u"--data DIR is required"_s);
    bool ok = false;
    // Parsed as a wider type so that the range is checked before the cast: 65536 cast straight to
    // quint16 would become 0, which means "pick a free port". Negative numbers and other text fail
    // in toUInt().
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535)
        return fail(u"--port must be 0-65535"_s);
    config.port = quint16(port);
    config.waitSeconds = parser.value(waitOption).toInt(&ok);
    if (!ok || config.waitSeconds < 1 || config.waitSeconds >= 40)
        return fail(u"--wait-seconds must be between 1 and 39"_s);
    config.pbkdf2Iterations = parser.value(iterationsOption).toInt(&ok);
    if (!ok || config.pbkdf2Iterations < 1)
        return fail(u"--pbkdf2-iterations must be positive"_s);
    // Checked before the database is opened, so a refused start leaves no files or seeded accounts
    // behind.
    if (config.testControl && !isLoopbackHost(config.host))
        return fail(u"--test-control is only allowed on a loopback host"_s);
    // The default password is printed in every README: accounts seeded with it stay on this machine.
    if (config.demo && !ownDemoPassword && !isLoopbackHost(config.host))
        return fail(u"--demo on a host other than loopback needs a password of its own "
                    "(--demo-password or PELLMORA_SERVICE_DEMO_PASSWORD)"_s);

    QString error;
    if (!db::open(config.dataDir, &error))
        return fail(u"cannot open database: "_s + error);
    if (config.demo)
        seed::seedDemo(config);

    Service service(config);
    const quint16 bound = service.listen();
    if (bound == 0)
        return fail(u"cannot listen on "_s + config.host + u':' + QString::number(config.port));

    const QByteArray host = config.host.contains(u':') ? '[' + config.host.toUtf8() + ']' : config.host.toUtf8();
    // Prints the port in use rather than the configured one, because with --port 0 this line is
    // where a caller learns it.
    const QByteArray line = "listening on http://" + host + ':' + QByteArray::number(bound) + '\n';
    std::fputs(line.constData(), stdout);
    // When stdout is a pipe the line would stay in the buffer while exec() runs, and a process
    // waiting for it would hang.
    std::fflush(stdout);
    return app.exec();
}
