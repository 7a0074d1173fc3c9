#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringView>

// What kind of mailbox an address is and how to reach it. The service knows the
// consumer domains of Microsoft and Google, a table of well-known IMAP providers,
// and guesses "imap." + domain for everything else.
namespace discovery {

inline constexpr qsizetype kAddressChars = 254;

// One "@", no white space, a dot after the "@", bounded length; checked by a scan.
bool isEmailAddress(QStringView address);
// A DNS host name: dot-separated labels of letters, digits and inner hyphens.
bool isHostName(QStringView host);

// The discovery result for a valid address; googleSignIn false when the client
// cannot offer Google's browser sign-in.
QJsonObject discover(const QString &address, bool googleSignIn);

} // namespace discovery
