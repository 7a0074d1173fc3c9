/*
 * Judges whether an image betrays that a mail was opened, through two separate tests that share no
 * state. One reads the tag: its hidden attribute, its size attributes and its inline style, with
 * entities decoded before a value is examined. The other parses the picture's address and compares
 * its lower-cased host and path with fixed lists.
 */
#include "tracking.h"

#include <QUrl>

namespace tracking {

namespace {

// A CSS or attribute length of at most one pixel ("0", "1", "1px", "0.5px", "0%").
bool isTinyLength(QStringView value)
{
    const QStringView v = value.trimmed();
    qsizetype digits = 0;
    while (digits < v.size() && (v[digits].isDigit() || v[digits] == u'.'))
        ++digits;
    if (digits == 0)
        return false;
    bool ok = false;
    const double number = v.first(digits).toDouble(&ok);
    if (!ok)
        return false;
    QStringView unit = v.sliced(digits).trimmed();
    // The 10 is the length of "!important", so "1px !important" leaves the unit "px".
    if (unit.endsWith(u"!important", Qt::CaseInsensitive))
        unit = unit.first(unit.size() - 10).trimmed();
    // Zero is tiny in whatever unit; above zero only a bare number or pixels count, so "0.5px"
    // passes and "1%" does not.
    if (number == 0)
        return true;
    return number <= 1 && (unit.isEmpty() || unit.compare(u"px", Qt::CaseInsensitive) == 0);
}

bool styleHides(QStringView style)
{
    for (const auto &[property, value] : html::styleDeclarations(style)) {
        const QString p = property.trimmed().toString().toLower();
        const QString v = value.trimmed().toString().toLower();
        if ((p == u"width" || p == u"height" || p == u"max-width" || p == u"max-height") && isTinyLength(v))
            return true;
        // Matching only the start still recognises "none !important".
        if ((p == u"display" && v.startsWith(u"none")) || (p == u"visibility" && v.startsWith(u"hidden"))
            || (p == u"opacity" && isTinyLength(v) && v.toDouble() == 0))
            return true;
    }
    return false;
}

bool hostIs(const QString &host, QStringView domain)
{
    // A dot must stand before the suffix: "a.emltrk.com" matches, "notemltrk.com" does not. Equal
    // strings are settled first, so the index cannot become -1.
    return host == domain || (host.endsWith(domain) && host.at(host.size() - domain.size() - 1) == u'.');
}

} // namespace

bool isInvisible(const html::Token &image)
{
    if (image.attribute(u"hidden"))
        return true;
    for (const QStringView name : {u"width", u"height"})
        if (const html::Attribute *a = image.attribute(name); a && isTinyLength(html::decodeEntities(a->value)))
            return true;
    const html::Attribute *style = image.attribute(u"style");
    return style && styleHides(html::decodeEntities(style->value));
}

bool isTrackerAddress(QStringView text)
{
    const QUrl url(text.toString(), QUrl::TolerantMode);
    const QString host = url.host().toLower();
    const QString path = url.path().toLower();
    for (const QStringView domain : {u"mailtrack.io", u"getnotify.com", u"bananatag.com", u"t.yesware.com",
                                     u"emltrk.com", u"mailfoogae.appspot.com", u"t.sidekickopen.com"})
        if (hostIs(host, domain))
            return true;
    if (hostIs(host, u"google-analytics.com") && path.startsWith(u"/collect"))
        return true;
    for (const QStringView part : {u"/track/open", u"/wf/open", u"/e/o/", u"/email/open", u"/mail/open",
                                   u"/open.php", u"/open.aspx", u"/trk/open"})
        if (path.contains(part))
            return true;
    // With no slash, lastIndexOf gives -1 and the slice starts at 0. The whole last segment must
    // match: "/a/pixel.gif" counts, "/a/mypixel.gif" does not.
    const QStringView last = QStringView(path).sliced(path.lastIndexOf(u'/') + 1);
    for (const QStringView name : {u"open", u"open.gif", u"open.png", u"open.jpg", u"o.gif", u"pixel", u"pixel.gif",
                                   u"pixel.png", u"beacon", u"beacon.gif", u"track.gif", u"tracking.gif",
                                   u"tracker.gif", u"tracking-pixel.gif"})
        if (last == name)
            return true;
    return false;
}

} // namespace tracking
