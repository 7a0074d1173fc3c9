#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <optional>

// The program's options, for the early answer and for the real start alike.
struct CommandLine
{
    CommandLine();

    QCommandLineParser parser;
    QCommandLineOption development;
    QCommandLineOption screenshot;
    QCommandLineOption demoLogin;
    QCommandLineOption verbose;
    QCommandLineOption version;
};

// The program's version with the Qt and web engine versions it runs on.
QString versionText();

// --help and --version are answered before any window system is asked for,
// so they work without a display. Nothing when the program is to start.
std::optional<int> answerWithoutDisplay(int argc, char **argv);
