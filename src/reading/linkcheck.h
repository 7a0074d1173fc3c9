#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <optional>

// Links whose text says one place and whose address goes to another.
struct LinkWarning
{
    QString host;      // where the link goes
    QString shownHost; // where it seems to go
    bool operator==(const LinkWarning &) const = default;
};

// Why a click on a web link should ask first: its visible text names web
// addresses and the target's host is none of them (nor a subdomain of one,
// nor their parent), compared lower-cased in their IDNA form; or the
// target's host mixes scripts (a lookalike such as "pаypal" with a Cyrillic
// "а", or an all-Cyrillic "аррӏе.com"; see mixesScripts). None for other links and other schemes.
std::optional<LinkWarning> linkWarning(const QUrl &target, QStringView visibleText);

// The hosts a text names, lower-cased as written: addresses with a web
// scheme, names starting "www.", and bare names under a known top-level
// domain. Reads at most the first 2,000 characters.
QStringList namedHosts(QStringView text);

// Whether some label of a host (IDNA or Unicode form) mixes writing systems
// beyond the combinations a language uses (Latin with Han and kana, say), or
// is written wholly in Cyrillic letters that read as Latin ones under a Latin
// top-level domain ("аррӏе.com").
bool mixesScripts(const QString &host);

// A host as people read it: Unicode where the IDNA form allows it, else ACE.
QString readableHost(const QString &host);
