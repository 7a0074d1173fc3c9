#pragma once

#include <QUrl>

#include <functional>

// Opens an address in the user's default browser, outside the application.
// False when the platform reports that it could not.
bool openInBrowser(const QUrl &address);

// Replaces the platform's opener (tests); an empty function restores it.
void setBrowserOpener(std::function<bool(const QUrl &)> opener);

// An http or https address with a host and no user part: the only kind handed
// to the system's opener from outside text.
bool isWebAddress(const QUrl &address);
// A web address on `origin` ("scheme://host[:port]"), the default port spelt or not.
bool isOnOrigin(const QUrl &address, const QString &origin);
