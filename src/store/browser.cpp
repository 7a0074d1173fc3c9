#include "browser.h"

#include <QDesktopServices>

namespace {
std::function<bool(const QUrl &)> &opener()
{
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
