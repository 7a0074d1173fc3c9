/*
 * Decides where a body may navigate and what it may load, from the address and the kind of request
 * alone. Nothing is kept between calls; BodyPage and the request interceptor carry the answers
 * out.
 */
#include "bodypolicy.h"

NavigationDecision decideNavigation(const QString &address, bool userStarted)
{
    if (!userStarted)
        return {NavigationAction::Refuse};
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return {NavigationAction::Allow};
    const QString scheme = url.scheme();
    if (address == u"about:blank" || scheme == u"data" || scheme == u"about")
        return {NavigationAction::Allow};
    if (scheme == u"mailto")
        return {NavigationAction::Compose, QUrl(), mailtoRecipients(url)};
    if (scheme == u"http" || scheme == u"https")
        return {NavigationAction::OpenExternally, url};
    return {NavigationAction::Refuse};
}

QString mailtoRecipients(const QUrl &url)
{
    // Decoded before the scan, so an encoded line break is met as a real control character and
    // ends the text.
    const QString path = url.path(QUrl::FullyDecoded);
    QString out;
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            break;
        if (c.category() != QChar::Other_Format)
            out.append(c);
        // Exactly 4096 characters still pass. Spaces at the ends count too, since trimming comes
        // last.
        if (out.size() > kMaxMailtoLength)
            return {};
    }
    return out.trimmed();
}

bool bodyLoadAllowed(LoadKind kind, const QUrl &url)
{
    const QString scheme = url.scheme();
    const bool https = scheme == u"https";
    // Whether the document holds remote content back is not asked here; the interceptor checks
    // that separately.
    switch (kind) {
    case LoadKind::Document:
        return scheme == kBodyScheme;
    case LoadKind::Image:
        return https || scheme == u"http" || scheme == u"data" || scheme == u"cid";
    case LoadKind::Style:
    case LoadKind::Media:
        return https;
    case LoadKind::Font:
        return https || scheme == u"data";
    case LoadKind::Other:
        return false;
    }
    return false;
}
