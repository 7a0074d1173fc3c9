#pragma once

#include <QUrl>

#include <functional>

// Opens an address in the user's default browser, outside the application.
// False when the platform reports that it could not.
bool openInBrowser(const QUrl &address);

// Replaces the platform's opener (tests); an empty function restores it.
void setBrowserOpener(std::function<bool(const QUrl &)> opener);
