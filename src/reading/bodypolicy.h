#pragma once

#include <QString>
#include <QUrl>

// What a message body may navigate to and load. Pure decisions; the body
// view applies them.

// The private scheme the body documents are served under.
inline constexpr QStringView kBodyScheme = u"pellmora-body";

enum class NavigationAction {
    Allow,
    Refuse,
    OpenExternally, // hand the address to the user's browser; the view stays
    Compose,        // open a new message to `address`; the view stays
};

struct NavigationDecision
{
    NavigationAction action = NavigationAction::Refuse;
    QUrl url;        // for OpenExternally
    QString address; // for Compose: the addresses before any "?"
    bool operator==(const NavigationDecision &) const = default;
};

// A navigation to `address`. Only a navigation the user started (a clicked
// link) may leave the page; one the page starts by itself (refresh, redirect,
// form) is refused whatever its address, so viewing a mail opens nothing.
NavigationDecision decideNavigation(const QString &address, bool userStarted);

// The recipients of a mailto: address: the decoded text before any "?", cut at
// the first control character (so "%0D%0ABcc:" adds nothing), without format
// characters and trimmed. Empty when that is longer than kMaxMailtoLength.
QString mailtoRecipients(const QUrl &url);
inline constexpr qsizetype kMaxMailtoLength = 4096;

// The kinds of load a body page can ask for.
enum class LoadKind { Document, Image, Style, Font, Media, Other };

// Whether a load may happen: the body document itself, then what the
// document's content-security policy allows (pictures over http, https, data
// and cid; styles and media over https; fonts over https and data) and
// nothing else: no scripts, frames, objects, prefetches or icons.
bool bodyLoadAllowed(LoadKind kind, const QUrl &url);
