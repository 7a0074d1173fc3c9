/*
 * Builds the HTML page that a message body is shown in, and turns plain text into HTML for it.
 * emailDocument() joins fixed pieces of markup in one order, puts the colours of the light or dark
 * page into the gaps between them, and adds the content as it stands. Plain text therefore has to
 * go through plainToHtml() first, which escapes it and then wraps the web addresses that
 * bodydoc::findUrl() reports. The functions share no state beyond the constants, and most of those
 * are fragments that make sense only next to their neighbours.
 */
#include "bodydocument.h"

namespace {

// Pieces of the document around the content; only the colours and the
// colour scheme differ between the light and the dark page.
constexpr QStringView kCharset = u"<!doctype html><html><head><meta charset=\"utf-8\">\n";
// A policy in a meta tag governs only what follows it, so this piece has to stay ahead of the
// style block and the content. bodyLoadAllowed() repeats the same kinds and schemes for the
// request hook; change the two together.
constexpr QStringView kPolicy =
    u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src https: http: data: cid:; "
    u"style-src 'unsafe-inline' https:; font-src https: data:; media-src https:; form-action 'none'; "
    u"frame-src 'none'; base-uri 'none'\">\n";
// Nothing from the network: pictures only from the message itself.
constexpr QStringView kLocalPolicy =
    u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data: cid:; "
    u"style-src 'unsafe-inline'; font-src data:; media-src 'none'; form-action 'none'; "
    u"frame-src 'none'; base-uri 'none'\">\n";
// Ends inside an open attribute: "dark" or "light" comes next, and kStyleStart closes the quote.
constexpr QStringView kViewport =
    u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    u"<meta name=\"color-scheme\" content=\"";
constexpr QStringView kStyleStart = u"\">\n<style>\nhtml,body{margin:0;padding:0;background:";
// The leading brace closes the html,body rule after the background colour, and the piece stops
// where the text colour goes.
constexpr QStringView kBodyFont =
    u"}\nbody{padding:20px 24px 32px;font:14px/1.5 -apple-system,BlinkMacSystemFont,\"Segoe UI\",Roboto,"
    u"\"Helvetica Neue\",Arial,sans-serif;color:";
constexpr QStringView kRules =
    u";word-wrap:break-word;overflow-wrap:anywhere;-webkit-text-size-adjust:100%}\n"
    u"img{max-width:100%;height:auto;background-image:none!important}\n"
    u"[id=header]{background-image:none!important}\ntable{max-width:100%}\na{color:";
// Plain text keeps its line breaks through the pre-wrap rule here, as plainToHtml() adds no br
// tags. The narrow-page rules match the width attribute exactly: a table with width="600" is
// stretched to the page, one with width="600px" is not.
constexpr QStringView kTail =
    u"}\nblockquote{margin:0 0 0 .8ex;border-left:2px solid #cfd7db;padding-left:1ex;color:#5a6a73}\n"
    u".pm-plain{white-space:pre-wrap;font-size:14px;line-height:1.55}\n"
    u"@media (max-width:640px){body{padding:14px 14px 28px}table,tbody,tr,td,th{max-width:100%!important}"
    u"table{height:auto!important}table[width=\"560\"],table[width=\"580\"],table[width=\"600\"],"
    u"table[width=\"620\"],table[width=\"640\"],table[width=\"650\"],table[width=\"660\"],table[width=\"680\"],"
    u"table[width=\"700\"],table[width=\"720\"],table[width=\"750\"],table[width=\"800\"]{width:100%!important}"
    u"td,th{word-break:break-word}img{height:auto!important}}\n";
constexpr QStringView kHeadEnd = u"</style></head><body>";
// Mail shown dark: quotes and the links it leaves uncoloured, lighter.
constexpr QStringView kDarkHtmlRules = u"blockquote{border-left-color:#3a4a52;color:#a3b1b8}\na{color:#5cc6cc}\n";
// The class is the one placeholder() in bodyprepare.cpp gives to held-back pictures.
constexpr QStringView kHeldRules =
    u".pm-held{background:#eef2f4;border:1px solid #d5dde1;color:#5a6a73;font:12px/1.4 sans-serif;"
    u"text-align:center;text-decoration:none}\n";
constexpr QStringView kDarkHeldRules =
    u".pm-held{background:#222e34;border:1px solid #34444c;color:#a3b1b8;font:12px/1.4 sans-serif;"
    u"text-align:center;text-decoration:none}\n";
constexpr QStringView kEnd = u"</body></html>";

// White space as the address pattern's "\s" knows it (ECMAScript).
bool isPatternSpace(char16_t c)
{
    switch (c) {
    case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case u' ':
    case 0x00a0: case 0x1680: case 0x2028: case 0x2029: case 0x202f: case 0x205f: case 0x3000: case 0xfeff:
        return true;
    default:
        // The range stops before 0x200b, so a zero-width space does not end an address.
        return c >= 0x2000 && c <= 0x200a;
    }
}

// An ampersand passes, so in escaped text "?a=1&amp;b=2" stays part of one address.
bool isAddressChar(char16_t c)
{
    switch (c) {
    case u'<': case u'>': case u'"': case u'\'': case u'[': case u']':
        return false;
    default:
        return !isPatternSpace(c);
    }
}

} // namespace

QString emailDocument(QStringView content, bool dark)
{
    // The other fields keep their defaults, so this form lets the network be used and adds neither
    // the dark mail rules nor the box style.
    DocumentLook look;
    look.dark = dark;
    return emailDocument(content, look);
}

QString emailDocument(QStringView content, const DocumentLook &look)
{
    const bool dark = look.dark;
    QString document;
    // The extra 512 covers the pieces not summed here: the colours, the dark rules and the box
    // style.
    document.reserve(kCharset.size() + kPolicy.size() + kViewport.size() + kStyleStart.size() + kBodyFont.size()
                     + kRules.size() + kTail.size() + kHeadEnd.size() + kEnd.size() + content.size() + 512);
    document += kCharset;
    document += look.remoteContent ? kPolicy : kLocalPolicy;
    document += kViewport;
    document += dark ? u"dark" : u"light";
    document += kStyleStart;
    document += dark ? u"#1a2328" : u"#fff";
    document += kBodyFont;
    document += dark ? u"#e3e9ec" : u"#1c2b33";
    document += kRules;
    document += dark ? u"#3fb3ba" : u"#0b6e75";
    document += kTail;
    // These rules must come after kRules and kTail: they have the same selectors, and of two
    // equally specific rules the later one wins.
    if (dark && look.darkHtml)
        document += kDarkHtmlRules;
    if (look.placeholders)
        document += dark ? kDarkHeldRules : kHeldRules;
    document += kHeadEnd;
    document += content;
    document += kEnd;
    return document;
}

namespace bodydoc {

// The apostrophe is left alone, so escaped text fits only into attributes written with double
// quotes. Escaping twice shows: "&amp;" would become "&amp;amp;".
QString escape(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': escaped += u"&amp;"; break;
        case u'<': escaped += u"&lt;"; break;
        case u'>': escaped += u"&gt;"; break;
        case u'"': escaped += u"&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

qsizetype findUrl(QStringView text, qsizetype from, qsizetype *length)
{
    const qsizetype size = text.size();
    // Each start is looked at once, and a failed start reads at most the
    // scheme and one character, so the scan stays linear.
    for (qsizetype i = qMax<qsizetype>(from, 0); i + 7 < size; ++i) {
        if (text[i] != u'h')
            continue;
        const QStringView rest = text.sliced(i);
        qsizetype prefix = 0;
        if (rest.startsWith(u"https://"))
            prefix = 8;
        else if (rest.startsWith(u"http://"))
            prefix = 7;
        else
            continue;
        // Takes the longest run of address characters, so the character after a found address can
        // never belong to it and a search may go on from there.
        qsizetype end = i + prefix;
        while (end < size && isAddressChar(text[end].unicode()))
            ++end;
        if (end > i + prefix) {
            *length = end - i;
            return i;
        }
    }
    return -1;
}

} // namespace bodydoc

QString plainToHtml(QStringView text)
{
    // Escaping comes first, so each address can be copied into both the href and the visible text
    // without further work, and the tags added below are not escaped themselves.
    const QString escaped = bodydoc::escape(text);
    const QStringView view(escaped);
    QString html;
    html.reserve(escaped.size() + 64);
    html += u"<div class=\"pm-plain\">";
    qsizetype done = 0;
    qsizetype length = 0;
    for (qsizetype at = bodydoc::findUrl(view, 0, &length); at >= 0;
         at = bodydoc::findUrl(view, done, &length)) {
        const QStringView url = view.sliced(at, length);
        html += view.sliced(done, at - done);
        html += u"<a href=\"";
        html += url;
        html += u"\">";
        html += url;
        html += u"</a>";
        done = at + length;
    }
    html += view.sliced(done);
    html += u"</div>";
    return html;
}
