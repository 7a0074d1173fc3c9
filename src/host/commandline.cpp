/*
 * Describes the program's options and answers the help and version ones from a plain console run.
 * A CommandLine registers its options as it is built, so its parser is ready for use at once.
 * answerWithoutDisplay() first looks through the raw arguments and builds an application and a
 * CommandLine only when there is something to answer. Its result is the exit code after an answer,
 * or nothing when the start should go on.
 */
#include "commandline.h"

#include <QCoreApplication>
#include <QStringList>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <cstdio>
#include <cstring>

// The options with a value name, screenshot and demoLogin, expect a value; the others are plain
// switches. Texts are translated here, so a translator installed later does not change them.
CommandLine::CommandLine()
    : development(QStringLiteral("development"),
                  QCoreApplication::translate("CommandLine", "On a device without a stored server, use the "
                                                             "development server http://127.0.0.1:8877."))
    , screenshot(QStringLiteral("screenshot"),
                 QCoreApplication::translate("CommandLine", "Save a picture of the main window to <file> once mail "
                                                            "has synced (at most 20 s), then quit."),
                 QCoreApplication::translate("CommandLine", "file"))
    , demoLogin(QStringLiteral("demo-login"),
                QCoreApplication::translate("CommandLine", "Without a session, sign in to the development server as "
                                                           "<email>; the password is read from the environment "
                                                           "variable PELLMORA_DEMO_PASSWORD."),
                QCoreApplication::translate("CommandLine", "email"))
    , verbose(QStringLiteral("verbose"),
              QCoreApplication::translate("CommandLine",
                                          "Log what Pellmora does to standard error: requests, sync "
                                          "steps, saved mail and drafts, by ids, counts and times "
                                          "(never passwords, addresses or mail text). "
                                          "QT_LOGGING_RULES chooses finer, e.g. \"pellmora.sync=true\"."))
    , version({QStringLiteral("v"), QStringLiteral("version")},
              QCoreApplication::translate("CommandLine", "Show the version of Pellmora, Qt and the web engine."))
{
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine", "Pellmora mail"));
    parser.addHelpOption();
    // An option like the others and not addVersionOption(), so the parser does not print Qt's own
    // short version line and exit; callers have to test for it.
    parser.addOption(version);
    parser.addOption(development);
    parser.addOption(screenshot);
    parser.addOption(demoLogin);
    parser.addOption(verbose);
    // This only adds a line to the help text; the parser neither requires nor checks the argument.
    parser.addPositionalArgument(QStringLiteral("mailto"),
                                 QCoreApplication::translate("CommandLine", "A mailto: link: write to its address."),
                                 QCoreApplication::translate("CommandLine", "[mailto:address]"));
}

QString versionText()
{
    // qVersion() is the Qt library loaded now, QT_VERSION_STR the one compiled against; the two
    // can differ.
    QString text = QStringLiteral("Pellmora %1\nQt %2 (built with %3)\n")
                           .arg(QStringLiteral(PELLMORA_VERSION), QString::fromLatin1(qVersion()),
                                QStringLiteral(QT_VERSION_STR));
    text += QStringLiteral("Qt WebEngine %1 (Chromium %2)\n")
                    .arg(QString::fromLatin1(qWebEngineVersion()), QString::fromLatin1(qWebEngineChromiumVersion()));
    return text;
}

// Has to run before the program creates its application object, as only one may exist at a time.
// When nothing was asked none is created, which leaves the caller free to make its own.
std::optional<int> answerWithoutDisplay(int argc, char **argv)
{
    bool asked = false;
    for (int i = 1; i < argc && !asked; ++i) {
        // What follows "--" is positional, so "-- --help" starts the program as usual.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        // Whole arguments are compared: a combined form such as "-vh" does not count as asking.
        for (const char *option : {"-h", "--help", "-?", "-v", "--version"})
            asked = asked || std::strcmp(argv[i], option) == 0;
    }
    if (!asked)
        return std::nullopt;

    // A core application only: no platform plug-in, no display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pellmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELLMORA_VERSION));
    CommandLine line;
    // Options of the window system (-platform, -style …) are not known here; they do not matter for an answer.
    line.parser.parse(QCoreApplication::arguments());
    // Version wins when both are given. helpText() only returns the text, where showHelp() would
    // end the process itself.
    const QString text = line.parser.isSet(line.version) ? versionText() : line.parser.helpText();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
}
