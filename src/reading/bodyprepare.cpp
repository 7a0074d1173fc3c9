/*
 * Rewrites the HTML of a mail before it is shown: numbers its links, takes out tracking pictures,
 * puts boxes in place of held-back ones and adapts colours to the dark page. prepareBody() settles
 * the colour mode and then runs a Pass, which copies the scanner's tokens to the output and
 * replaces only the tags and style sheets it must change. Passes over raw text are nested inside
 * and share the same PreparedBody, so link numbers and counts run on through them. linkHref()
 * writes the number of a link into the page, and linkIndex() reads it back when the page names
 * that link.
 */
#include "bodyprepare.h"

#include "bodydocument.h"
#include "darkcolours.h"
#include "htmlscan.h"
#include "tracking.h"

#include <algorithm>

namespace {

constexpr QStringView kLinkKey = u"pm-link";
constexpr qsizetype kMaxAlt = 200;

// Replaces the half-open range from `begin` to `end` of the pass's own source; positions from one
// pass mean nothing in another.
struct Edit
{
    qsizetype begin;
    qsizetype end;
    QString text;
};

// Takes the value decoded and escapes it again, so a quote in it cannot end the attribute. The
// name is written as given.
QString attributeText(QStringView name, const QString &value)
{
    return name.toString() + QStringLiteral("=\"") + bodydoc::escape(value) + u'"';
}

// "600", "600px" or "100%" as a CSS length; empty for anything else.
QString lengthOf(const html::Attribute *attribute, int *pixels = nullptr)
{
    if (!attribute)
        return {};
    const QString value = html::decodeEntities(attribute->value).trimmed();
    // Six digits at most, so toInt() cannot overflow. Of "1234567" the last digit is left over as
    // a unit and the value is refused, as is "12.5" for its ".5".
    qsizetype digits = 0;
    while (digits < value.size() && digits < 6 && value[digits].isDigit())
        ++digits;
    if (digits == 0)
        return {};
    const QStringView number = QStringView(value).first(digits);
    const QStringView unit = QStringView(value).sliced(digits).trimmed();
    // A percentage leaves `pixels` untouched, which tells placeholder() that it has no fixed size
    // to work with.
    if (unit == u"%")
        return number.toString() + u'%';
    if (!unit.isEmpty() && unit.compare(u"px", Qt::CaseInsensitive) != 0)
        return {};
    if (pixels)
        *pixels = number.toInt();
    return number.toString() + QStringLiteral("px");
}

// The picture's own style without what would load or paint a background.
QString keptStyle(const html::Token &image, bool darken)
{
    const html::Attribute *style = image.attribute(u"style");
    if (!style)
        return {};
    const QString declarations = html::decodeEntities(style->value); // the views below point into it
    QString kept;
    for (const auto &[property, value] : html::styleDeclarations(declarations)) {
        // Covers the shorthand and the longer names such as background-image; a plain
        // background-color goes with them.
        if (property.trimmed().startsWith(u"background", Qt::CaseInsensitive))
            continue;
        kept += property.trimmed().toString() + u':' + value.trimmed().toString() + u';';
    }
    return darken ? darkmail::mapDeclarations(kept) : kept;
}

// A box of the picture's size in its place: its own classes, id, alignment
// and style, and its alt text when it is held back (`label`).
QString placeholder(const html::Token &image, bool label, bool darken)
{
    // Stay 0 unless the attribute is a pixel length.
    int width = 0, height = 0;
    const QString w = lengthOf(image.attribute(u"width"), &width);
    const QString h = lengthOf(image.attribute(u"height"), &height);
    QString style = QStringLiteral("display:inline-block;box-sizing:border-box;max-width:100%;overflow:hidden;"
                                   "vertical-align:bottom;");
    if (!w.isEmpty())
        style += QStringLiteral("width:") + w + u';';
    // With 600 by 200 the box gets a width of 600px and a ratio of 600/200, so when max-width
    // narrows it to 300 its height follows to 100. With a width of "100%" there is no ratio, and
    // the height is set by itself.
    if (width > 0 && height > 0)
        style += QStringLiteral("aspect-ratio:%1/%2;").arg(width).arg(height);
    else if (!h.isEmpty())
        style += QStringLiteral("height:") + h + u';';
    // A span has no align attribute that works, so the two values that make text flow around a
    // picture become a float.
    if (const html::Attribute *align = image.attribute(u"align")) {
        const QString side = html::decodeEntities(align->value).trimmed().toLower();
        if (side == u"left" || side == u"right")
            style += QStringLiteral("float:") + side + u';';
    }
    // Comes last, so the mail's own declarations win over those derived from the attributes, as
    // they do on a real picture.
    style += keptStyle(image, darken);

    // Only pm-held has a rule in bodydocument.cpp, so the box left by a tracking picture shows no
    // border or fill from there.
    QString classes = label ? QStringLiteral("pm-held") : QStringLiteral("pm-gone");
    if (const html::Attribute *c = image.attribute(u"class"))
        classes += u' ' + html::decodeEntities(c->value);
    QString out = QStringLiteral("<span ") + attributeText(u"class", classes);
    if (const html::Attribute *id = image.attribute(u"id"))
        out += u' ' + attributeText(u"id", html::decodeEntities(id->value));
    // Only a held-back picture shows its alt text; it serves as label, tooltip and content of the
    // box. For a tracker it is dropped.
    QString alt;
    if (label)
        if (const html::Attribute *a = image.attribute(u"alt"))
            alt = html::decodeEntities(a->value).simplified().left(kMaxAlt);
    if (!alt.isEmpty())
        out += QStringLiteral(" role=\"img\" ") + attributeText(u"aria-label", alt) + u' ' + attributeText(u"title", alt);
    out += u' ' + attributeText(u"style", style) + u'>' + bodydoc::escape(alt) + QStringLiteral("</span>");
    return out;
}

bool srcsetIsRemote(const html::Attribute *srcset)
{
    if (!srcset)
        return false;
    const QString value = html::urlValue(srcset->value);
    for (const QStringView candidate : QStringView(value).split(u','))
        if (html::isRemoteAddress(candidate.trimmed()))
            return true;
    return false;
}

// Remote addresses in CSS text: url(http…) and @import "http…".
int remoteInCss(QStringView css)
{
    // Only counts; the text is not changed. An import written as "@import url(http…" counts once,
    // under "url(", because what follows "@import" there is "url(" and not an address.
    int count = 0;
    for (const QStringView opener : {QStringView(u"url("), QStringView(u"@import")}) {
        for (qsizetype at = css.indexOf(opener, 0, Qt::CaseInsensitive); at >= 0;
             at = css.indexOf(opener, at + opener.size(), Qt::CaseInsensitive)) {
            qsizetype i = at + opener.size();
            while (i < css.size() && (css[i].isSpace() || css[i] == u'"' || css[i] == u'\''))
                ++i;
            count += html::isRemoteAddress(css.sliced(i, std::min<qsizetype>(8, css.size() - i)));
        }
    }
    return count;
}

// What a URL parser makes of a web address's slashes: "https:\\x" and
// "https:x" both go to the host x.
QString webAddress(QString address)
{
    const qsizetype colon = address.indexOf(u':');
    if (colon < 0 || !html::isRemoteAddress(address))
        return address;
    address.replace(u'\\', u'/');
    qsizetype slashes = 0;
    while (colon + 1 + slashes < address.size() && address[colon + 1 + slashes] == u'/')
        ++slashes;
    if (slashes != 2)
        address = address.first(colon + 1) + QStringLiteral("//") + address.sliced(colon + 1 + slashes);
    return address;
}

// One pass over a text of the mail, writing to `html`. The text inside
// style, script, title and the like is gone over again as markup (`nested`):
// where the engine reads it as markup after all (inside svg or math), a
// picture or link there is handled too, and where it is text, changing it
// changes nothing that loads.
class Pass
{
public:
    // `html` is passed apart from `out` although it is the same object's text, and a nested pass
    // gets the same two references, so its output lands in place. Only the outer pass reserves.
    Pass(QStringView source, const BodyOptions &options, PreparedBody &out, QString &html, bool nested)
        : m_source(source)
        , m_options(options)
        , m_out(out)
        , m_html(html)
        , m_nested(nested)
    {
        // Once, for the whole mail: a reserve per style sheet would copy the text again each time.
        if (!nested)
            m_html.reserve(source.size() + source.size() / 8);
    }

    // Each token is written once: copied here, replaced by startTag(), or written by a nested
    // pass. Tokens must be taken in order, because the open link and the pending style sheet
    // depend on those before them.
    void run()
    {
        html::Scanner scanner(m_source, !m_nested);
        bool sheetNext = false;
        for (html::Token t = scanner.next(); t.kind != html::Token::End; t = scanner.next()) {
            const QStringView text = m_source.sliced(t.begin, t.end - t.begin);
            switch (t.kind) {
            case html::Token::Text:
                if (m_openLink >= 0)
                    addLinkText(text);
                m_html += text;
                break;
            case html::Token::RawText:
                // The sheet's colours first: what the markup pass writes stays as it wrote it.
                Pass(sheetNext ? QStringView(sheet(text)) : text, m_options, m_out, m_html, true).run();
                sheetNext = false;
                break;
            case html::Token::EndTag:
                // The end of a block inside a link adds a space, so "<p>Pay</p><p>now</p>" reads
                // "Pay now" and not "Paynow".
                if (t.is(u"a"))
                    closeLink();
                else if (m_openLink >= 0 && (t.is(u"p") || t.is(u"div") || t.is(u"td") || t.is(u"li")))
                    m_linkText += u' ';
                m_html += text;
                break;
            case html::Token::StartTag:
                // Set anew at each start tag, so only raw text that belongs to a style tag outside
                // svg and math is treated as a sheet.
                sheetNext = t.is(u"style") && !scanner.inForeignContent();
                startTag(t, scanner.inForeignContent() && !m_nested);
                break;
            default:
                m_html += text;
                break;
            }
        }
        // A link the mail never closed still gets its text.
        closeLink();
    }

private:
    // The style sheet as the page gets it. Kept by the pass while its markup is read.
    const QString &sheet(QStringView css)
    {
        // The addresses stay in the sheet and are only counted; the document's policy and the
        // interceptor are what stop the loads.
        if (!m_options.remoteContent)
            m_out.heldRemote += remoteInCss(css);
        if (m_out.darkened)
            m_sheet = darkmail::mapSheet(css);
        else if (m_out.ownDark)
            m_sheet = darkmail::preferDark(css);
        else
            m_sheet = css.toString();
        // A reference to the member, overwritten by the next sheet; the caller must be done with
        // it by then.
        return m_sheet;
    }

    void startTag(const html::Token &t, bool foreign)
    {
        if (t.is(u"a"))
            closeLink(); // an "a" inside another ends it, as the parser does
        // When image() returns true it has already written what stands in for the tag, so nothing
        // more may be written.
        if (!foreign && t.is(u"img") && image(t))
            return;
        QList<Edit> edits;
        if (t.is(u"a") || t.is(u"area"))
            link(t, edits);
        else if (m_openLink >= 0 && t.is(u"br"))
            m_linkText += u' ';
        // Not in a nested pass: sheet() has counted the addresses of a style sheet already.
        // Pictures found there are still counted by image().
        if (!m_options.remoteContent && !m_nested)
            countRemote(t);
        if (!foreign && !m_nested && m_out.darkened)
            colours(t, edits);
        write(t, edits);
    }

    // Takes out a tracking picture or holds back a remote one; false when
    // the tag stays as it is.
    bool image(const html::Token &t)
    {
        const html::Attribute *src = t.attribute(u"src");
        const QString address = src ? html::urlValue(src->value) : QString();
        // A picture with a harmless src still counts as remote when its srcset names a web
        // address.
        const bool remote = html::isRemoteAddress(address) || srcsetIsRemote(t.attribute(u"srcset"));
        // Pictures carried in the mail stay, even invisible ones, since showing them asks the
        // network for nothing.
        if (!remote)
            return false;
        // Tested before the remote content option, so trackers go even when pictures may load.
        // They count as trackers and not as held back.
        if (tracking::isInvisible(t) || (!address.isEmpty() && tracking::isTrackerAddress(address))) {
            ++m_out.trackers;
            // Sized by its attributes, the box stays (a spacer holds a table
            // open). Some element always stands in its place: a picture ends
            // svg and math content, and without it the rest would read otherwise.
            const bool sized = !lengthOf(t.attribute(u"width")).isEmpty() || !lengthOf(t.attribute(u"height")).isEmpty();
            m_html += sized && !t.attribute(u"hidden") ? placeholder(t, false, false)
                                                        : QStringLiteral("<span class=\"pm-gone\"></span>");
            return true;
        }
        // Returning false has the tag written as it came, so the picture loads.
        if (m_options.remoteContent)
            return false;
        ++m_out.heldRemote;
        m_html += placeholder(t, true, m_out.darkened);
        return true;
    }

    void link(const html::Token &t, QList<Edit> &edits)
    {
        const html::Attribute *href = t.attribute(u"href");
        if (!href)
            href = t.attribute(u"xlink:href");
        if (!href)
            return;
        const QString address = html::urlValue(href->value);
        if (address.isEmpty() || address.startsWith(u'#'))
            return; // a place in the page
        // The number is the link's place in the list: the first link is written as
        // href="?pm-link=0". Entries must not be removed or reordered later, or clicks would lead
        // to the wrong address.
        const qsizetype index = m_out.links.size();
        m_out.links.append(BodyLink{webAddress(address), QString()});
        // Keeps the name as the mail wrote it, so an xlink:href stays one.
        edits.append({href->begin, href->end, href->name.toString() + QStringLiteral("=\"") + linkHref(index) + u'"'});
        if (t.is(u"area")) {
            // An area has no content to gather, so its alt text serves as the link's text at once.
            if (const html::Attribute *alt = t.attribute(u"alt"))
                m_out.links.last().text = html::decodeEntities(alt->value).simplified().left(kMaxLinkText);
        } else {
            m_openLink = index;
            m_linkText.clear();
        }
    }

    void addLinkText(QStringView text)
    {
        // Reads at most four times the limit from one piece, because an entity takes several
        // characters for one. The result may run over; closeLink() makes the final cut.
        if (m_linkText.size() < kMaxLinkText)
            m_linkText += html::decodeEntities(text.first(std::min(text.size(), 4 * kMaxLinkText)));
    }

    void closeLink()
    {
        // Does nothing when no link is open, so it can be called at a new link, at an end tag and
        // at the end of the text alike.
        if (m_openLink < 0)
            return;
        m_out.links[m_openLink].text = m_linkText.simplified().left(kMaxLinkText);
        m_openLink = -1;
        m_linkText.clear();
    }

    void countRemote(const html::Token &t)
    {
        for (const html::Attribute &a : t.attributes) {
            const QStringView name = a.name;
            // The src and srcset of an img are left out because image() counts them. A plain href
            // counts only on link and image tags, as the one on an "a" loads nothing until it is
            // clicked.
            const bool address = name.compare(u"background", Qt::CaseInsensitive) == 0
                                 || name.compare(u"poster", Qt::CaseInsensitive) == 0
                                 || name.compare(u"data", Qt::CaseInsensitive) == 0
                                 || (name.compare(u"src", Qt::CaseInsensitive) == 0 && !t.is(u"img"))
                                 || (name.compare(u"href", Qt::CaseInsensitive) == 0 && (t.is(u"link") || t.is(u"image")))
                                 || name.compare(u"xlink:href", Qt::CaseInsensitive) == 0;
            if (address && html::isRemoteAddress(html::urlValue(a.value)))
                ++m_out.heldRemote;
            else if (name.compare(u"srcset", Qt::CaseInsensitive) == 0 && !t.is(u"img"))
                m_out.heldRemote += srcsetIsRemote(&a);
            else if (name.compare(u"style", Qt::CaseInsensitive) == 0)
                m_out.heldRemote += remoteInCss(html::decodeEntities(a.value));
        }
    }

    void colours(const html::Token &t, QList<Edit> &edits)
    {
        const auto named = [](const html::Attribute &a, QStringView name) {
            return a.name.compare(name, Qt::CaseInsensitive) == 0;
        };
        for (const html::Attribute &a : t.attributes) {
            if (named(a, u"style")) {
                // The value is decoded before mapping and escaped again on writing. An empty
                // result still replaces the attribute.
                const QString mapped = darkmail::mapDeclarations(html::decodeEntities(a.value));
                edits.append({a.begin, a.end, attributeText(u"style", mapped)});
                continue;
            }
            // The role tells mapColour() what the colour is used for. The same attribute can
            // differ by tag: "color" is a line on an hr and text elsewhere.
            std::optional<darkmail::Role> role;
            if (named(a, u"bgcolor"))
                role = darkmail::Role::Background;
            else if (named(a, u"color"))
                role = t.is(u"hr") ? darkmail::Role::Border : darkmail::Role::Text;
            else if (named(a, u"bordercolor"))
                role = darkmail::Role::Border;
            else if (t.is(u"body") && (named(a, u"text") || named(a, u"link") || named(a, u"vlink") || named(a, u"alink")))
                role = darkmail::Role::Text;
            if (!role)
                continue;
            // A value that does not parse as a colour leaves the attribute as the mail wrote it.
            if (const std::optional<QColor> colour = darkmail::parseAttributeColour(html::decodeEntities(a.value)))
                edits.append({a.begin, a.end,
                              attributeText(a.name, darkmail::colourText(darkmail::mapColour(*colour, *role)))});
        }
    }

    // The tag as written, with the edited attributes replaced (edits come in
    // the order of the attributes).
    void write(const html::Token &t, const QList<Edit> &edits)
    {
        qsizetype at = t.begin;
        QList<Edit> sorted = edits;
        // The href edit is made before the colour edits, so in a tag with style before href they
        // arrive out of order. Without sorting, the style edit would be skipped below.
        std::sort(sorted.begin(), sorted.end(), [](const Edit &a, const Edit &b) { return a.begin < b.begin; });
        for (const Edit &e : std::as_const(sorted)) {
            // An edit that begins inside one already written is dropped; the earlier one stands.
            if (e.begin < at)
                continue;
            m_html += m_source.sliced(at, e.begin - at);
            m_html += e.text;
            at = e.end;
        }
        m_html += m_source.sliced(at, t.end - at);
    }

    // A view only: the text must live as long as the pass.
    QStringView m_source;
    BodyOptions m_options;
    PreparedBody &m_out;
    QString &m_html;
    bool m_nested;
    // Place of the open link in m_out.links, or -1. An index stays valid when the list grows,
    // where a pointer might not.
    qsizetype m_openLink = -1;
    QString m_linkText;
    QString m_sheet;
};

} // namespace

PreparedBody prepareBody(QStringView html, const BodyOptions &options)
{
    PreparedBody out;
    // At most one of the two is true, and neither without `darken`. They must be set before the
    // pass runs, since sheets, tags and boxes all read them. A mail with dark colours of its own
    // keeps its inline colours.
    out.ownDark = options.darken && darkmail::declaresDarkScheme(html);
    out.darkened = options.darken && !out.ownDark;
    Pass(html, options, out, out.html, false).run();
    return out;
}

QString linkHref(qsizetype index)
{
    // Only a query, so the engine resolves it to the document's own address with the number added;
    // linkIndex() relies on that.
    return u'?' + kLinkKey.toString() + u'=' + QString::number(index);
}

qsizetype linkIndex(const QUrl &url, const QUrl &document)
{
    // The path holds the key of the document, so a link left from an earlier one does not match.
    if (url.scheme() != document.scheme() || url.host() != document.host() || url.path() != document.path())
        return -1;
    const QString query = url.query(QUrl::FullyEncoded);
    if (!query.startsWith(kLinkKey.toString() + u'='))
        return -1;
    bool ok = false;
    // The whole rest must be a number: "pm-link=3" gives 3, "pm-link=3&x=1" gives -1. There is no
    // upper limit here; the caller checks the index against its list, as BodyPage::resolve() does.
    const qsizetype index = QStringView(query).sliced(kLinkKey.size() + 1).toLongLong(&ok);
    return ok && index >= 0 ? index : -1;
}
