// Links and loads of a message body, as the page asks for them: the input
// byte 0 picks who started it and the kind of load, the rest is the address.
// A page never navigates by itself, a mailto: link gives at most one line of
// addresses, and nothing but the document's own scheme loads as a document.
#include "bodypolicy.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString address = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const bool userStarted = data[0] & 1;
    const NavigationDecision decision = decideNavigation(address, userStarted);
    if (!userStarted && decision.action != NavigationAction::Refuse)
        __builtin_trap();
    if (decision.action == NavigationAction::Compose) {
        for (const QChar c : decision.address)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                __builtin_trap();
        if (decision.address.size() > kMaxMailtoLength)
            __builtin_trap();
    }
    if (decision.action == NavigationAction::OpenExternally && decision.url.scheme() != u"http"
        && decision.url.scheme() != u"https")
        __builtin_trap();
    const QUrl url(address);
    const auto kind = LoadKind((data[0] >> 1) % 6);
    if (bodyLoadAllowed(kind, url) && kind == LoadKind::Document && url.scheme() != kBodyScheme)
        __builtin_trap();
    if (bodyLoadAllowed(LoadKind::Other, url))
        __builtin_trap();
    return 0;
}
