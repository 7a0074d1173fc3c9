/*
 * Accepts typed text as a link only if strict parsing succeeds, and hands back its fully encoded
 * form.
 */
#include "linkaddress.h"

#include <QUrl>

namespace {

constexpr qsizetype kMaxLink = 2048;

} // namespace

std::optional<QString> linkAddress(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || text.size() > kMaxLink)
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return url.toString(QUrl::FullyEncoded);
    // The address sits in the path, so an "@" found only in the query does not count.
    if (scheme == u"mailto" && url.path().contains(u'@'))
        return url.toString(QUrl::FullyEncoded);
    return std::nullopt;
}
