#pragma once

#include <QHash>
#include <QString>

// Failed sign-ins counted per address and per client (peer address) over a
// sliding window; once either count is reached, sign-in is refused for both
// until the window has passed.
class LoginThrottle
{
public:
    static constexpr int kPerAddress = 10;
    static constexpr int kPerClient = 50;
    static constexpr qint64 kWindowMs = 15 * 60 * 1000;

    bool allows(const QString &address, const QString &client, qint64 nowMs) const;
    void failed(const QString &address, const QString &client, qint64 nowMs);
    void succeeded(const QString &address);

private:
    struct Window
    {
        qint64 startMs = 0;
        int failures = 0;
    };
    static int failuresIn(const QHash<QString, Window> &windows, const QString &key, qint64 nowMs);
    static void count(QHash<QString, Window> &windows, const QString &key, qint64 nowMs);

    QHash<QString, Window> m_byAddress;
    QHash<QString, Window> m_byClient;
};
