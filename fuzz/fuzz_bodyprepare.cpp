// Mail HTML through the pass before the body document: the first byte picks
// the options, the rest is the mail (UTF-8, invalid sequences replaced). Read
// back as the pass reads it, the result holds no picture tag that would
// reach the network when remote content is held back, no tracking picture
// in any case, and only links of its own numbers.
#include "bodyprepare.h"
#include "htmlscan.h"
#include "tracking.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    BodyOptions options;
    options.remoteContent = data[0] & 1;
    options.darken = data[0] & 2;
    const QString mail = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const PreparedBody prepared = prepareBody(mail, options);
    if (prepared.trackers < 0 || prepared.heldRemote < 0 || (prepared.darkened && prepared.ownDark))
        __builtin_trap();
    // Read as the pass reads: raw text gone over again as markup.
    const auto check = [&](auto &self, QStringView text, bool nested) -> void {
        html::Scanner scanner(text, !nested);
        for (html::Token t = scanner.next(); t.kind != html::Token::End; t = scanner.next()) {
            if (t.kind == html::Token::RawText)
                self(self, text.sliced(t.begin, t.end - t.begin), true);
            if (t.kind != html::Token::StartTag)
                continue;
            if (t.is(u"img") && (nested || !scanner.inForeignContent())) {
                const html::Attribute *src = t.attribute(u"src");
                const QString address = src ? html::urlValue(src->value) : QString();
                if (html::isRemoteAddress(address)
                    && (!options.remoteContent || tracking::isInvisible(t) || tracking::isTrackerAddress(address)))
                    __builtin_trap();
            }
            if (t.is(u"a") || t.is(u"area")) {
                const html::Attribute *href = t.attribute(u"href");
                const QString address = href ? html::urlValue(href->value) : QString();
                if (!address.isEmpty() && !address.startsWith(u'#') && !address.startsWith(u"?pm-link="))
                    __builtin_trap();
            }
        }
    };
    check(check, prepared.html, false);
    // A second pass finds nothing more to take out.
    if (prepareBody(prepared.html, options).trackers != 0)
        __builtin_trap();
    return 0;
}
