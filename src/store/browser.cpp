/*
 * Opens addresses in the desktop's browser, or through a replacement function when one is set, and
 * offers separate checks on an address. openInBrowser applies neither check itself.
 */
#include "browser.h"

#include <QDesktopServices>

namespace {
std::function<bool(const QUrl &)> &opener()
{
    // Created on first use, and empty until setBrowserOpener fills it.
    static std::function<bool(const QUrl &)> current;
    return current;
}
} // namespace

bool openInBrowser(const QUrl &address)
{
    if (opener())
        return opener()(address);
    return QDesktopServices::openUrl(address);
}

void setBrowserOpener(std::function<bool(const QUrl &)> replacement)
{
    opener() = std::move(replacement);
}

bool isWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme();
    return address.isValid() && (scheme == u"http" || scheme == u"https") && !address.host().isEmpty()
            && address.userInfo().isEmpty();
}

bool isOnOrigin(const QUrl &address, const QString &origin)
{
    const QUrl base(origin, QUrl::StrictMode);
    if (!isWebAddress(address) || !isWebAddress(base))
        return false;
    const int defaultPort = address.scheme() == u"https" ? 443 : 80;
    return address.scheme() == base.scheme() && address.host() == base.host()
            && address.port(defaultPort) == base.port(defaultPort);
}
