/*
 * Counts failed sign-ins per address and per client; allows() changes nothing, so the caller must
 * report each outcome through failed() or succeeded().
 */
#include "loginthrottle.h"

namespace {
// Past this many tracked keys, expired windows are dropped so memory stays bounded.
constexpr qsizetype kPruneAbove = 10000;
} // namespace

int LoginThrottle::failuresIn(const QHash<QString, Window> &windows, const QString &key, qint64 nowMs)
{
    const auto it = windows.constFind(key);
    if (it == windows.cend() || nowMs - it->startMs >= kWindowMs)
        return 0;
    return it->failures;
}

void LoginThrottle::count(QHash<QString, Window> &windows, const QString &key, qint64 nowMs)
{
    if (windows.size() > kPruneAbove)
        windows.removeIf([nowMs](const auto &entry) { return nowMs - entry.value().startMs >= kWindowMs; });
    Window &window = windows[key];
    // A new key starts at time 0 and so counts as expired. The window runs from its first failure,
    // and later failures do not extend it.
    if (nowMs - window.startMs >= kWindowMs)
        window = {nowMs, 0};
    ++window.failures;
}

bool LoginThrottle::allows(const QString &address, const QString &client, qint64 nowMs) const
{
    return failuresIn(m_byAddress, address, nowMs) < kPerAddress && failuresIn(m_byClient, client, nowMs) < kPerClient;
}

void LoginThrottle::failed(const QString &address, const QString &client, qint64 nowMs)
{
    count(m_byAddress, address, nowMs);
    count(m_byClient, client, nowMs);
}

void LoginThrottle::succeeded(const QString &address)
{
    // The client's count stays, so one good sign-in does not clear failures on other addresses.
    m_byAddress.remove(address);
}
