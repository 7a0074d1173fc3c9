#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

// A mail's HTML made ready for the body document in one linear pass:
// tracking pictures out, remote pictures held back as sized placeholders
// when they may not load, every link numbered with its visible text, and
// its colours turned dark for the dark theme. No widget or web engine here.

struct BodyOptions
{
    bool remoteContent = true; // pictures, styles and fonts from the network may load
    bool darken = false;       // the dark theme: turn a light design dark
};

struct BodyLink
{
    QString address; // the href as a URL parser reads it
    QString text;    // what the reader sees of the link, spaces collapsed
};

struct PreparedBody
{
    QString html;
    int trackers = 0;       // tracking pictures taken out
    int heldRemote = 0;     // remote pictures, styles and fonts kept from loading
    bool darkened = false;  // colours rewritten for a dark page
    bool ownDark = false;   // the mail's own dark design is used instead
    QList<BodyLink> links;  // link n carries linkHref(n) in the document
};

PreparedBody prepareBody(QStringView html, const BodyOptions &options);

// What a numbered link points at in the document: the document itself with
// a query, so hovering and clicking name the link, never the place it goes.
QString linkHref(qsizetype index);
// The link a navigation of the page at `document` asks for; -1 for none.
qsizetype linkIndex(const QUrl &url, const QUrl &document);

// The visible text of a link kept, at most.
inline constexpr qsizetype kMaxLinkText = 500;
