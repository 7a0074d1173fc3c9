// Plain bodies turned into HTML: the input bytes are the body (UTF-8, invalid
// sequences replaced). The result must hold every character of the text as
// text, never as markup.
#include "bodydocument.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString html = plainToHtml(text);
    constexpr QStringView open = u"<div class=\"pm-plain\">";
    constexpr QStringView close = u"</div>";
    if (!html.startsWith(open) || !html.endsWith(close))
        __builtin_trap();
    // Taking the links out again and reading the entities back gives the text.
    QString inner = html.sliced(open.size(), html.size() - open.size() - close.size());
    QString plain;
    plain.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size();) {
        const QStringView rest = QStringView(inner).sliced(i);
        if (rest.startsWith(u"<a href=\"")) {
            const qsizetype quote = inner.indexOf(u'"', i + 9);
            const qsizetype closeTag = inner.indexOf(u"</a>", quote);
            if (quote < 0 || closeTag < 0 || inner.mid(i + 9, quote - i - 9) != inner.mid(quote + 2, closeTag - quote - 2))
                __builtin_trap();
            plain += inner.mid(quote + 2, closeTag - quote - 2);
            i = closeTag + 4;
            continue;
        }
        if (rest.front() == u'<' || rest.front() == u'>' || rest.front() == u'"')
            __builtin_trap();
        plain += rest.front();
        ++i;
    }
    // Every "&" of the result starts an entity, so "&amp;" can go last.
    plain.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    if (plain != text)
        __builtin_trap();
    const QString document = emailDocument(html, size % 2);
    if (!document.contains(html))
        __builtin_trap();
    return 0;
}
