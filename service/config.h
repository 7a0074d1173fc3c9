#pragma once

#include <QString>

struct ServiceConfig
{
    QString dataDir;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 8877;
    bool demo = false;
    QString demoEmail = QStringLiteral("demo@pellmora.test");
    QString demoPassword = QStringLiteral("pellmora-demo");
    // What the simulated IMAP servers accept as a mailbox's password.
    QString mailboxPassword = QStringLiteral("pellmora-demo");
    QString friendEmail = QStringLiteral("friend@pellmora.test");
    bool testControl = false;
    int waitSeconds = 25;
    int pbkdf2Iterations = 600000; // PBKDF2-HMAC-SHA256 guidance for today
};
