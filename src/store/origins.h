#pragma once

#include <QString>

// The service origins the client may talk to, compared as exact texts.
struct ServiceOrigins
{
    QString production = QStringLiteral("https://mail.pellmora.com");
    QString legacy = QStringLiteral("https://pellmora.com");
    QString development = QStringLiteral("http://127.0.0.1:8877");

    QString productionHost() const;
    // Legacy or loopback development origin.
    bool isLegacy(const QString &origin) const { return origin == legacy || origin == development; }
    // A page of the production site, e.g. "/signup/".
    QString productionPage(const QString &path) const { return production + path; }
};

bool isPermittedLoginServer(const ServiceOrigins &origins, const QString &server, const QString &currentOrigin);
