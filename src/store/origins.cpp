/*
 * Reads the production host and accepts as login server production, or a legacy or development
 * origin naming itself.
 */
#include "origins.h"

#include <QUrl>

QString ServiceOrigins::productionHost() const
{
    return QUrl(production).host();
}

bool isPermittedLoginServer(const ServiceOrigins &origins, const QString &server, const QString &currentOrigin)
{
    if (server == origins.production)
        return true;
    return origins.isLegacy(currentOrigin) && server == currentOrigin;
}
