#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <array>
#include <memory>

class QTcpSocket;

// A fault-injecting HTTP relay for tests. It listens on a free loopback port
// in front of the stand-in service and relays every request and answer, but
// by a schedule that derives only from its seed and the order of requests
// it delays, stalls, resets connections, cuts answers short, answers 500,
// 502, 503 or 401 itself, loses the service's answer after the service did
// the work, and holds long-poll answers back behind later answers. It reads
// only as much HTTP as it needs to find where a request or an answer ends.
//
// The k-th request of each kind (its path with the ids taken out) meets the
// fault the seed gives that kind and k, so a run under one seed meets the
// same faults however the kinds interleave.
class FaultProxy : public QObject
{
    Q_OBJECT
public:
    enum Fault {
        None,
        Delay,         // forwarded late
        StallRequest,  // never forwarded; held until the client gives up
        StallAnswer,   // forwarded; the answer held until the client gives up
        ResetBefore,   // connection dropped before forwarding
        ResetAfter,    // forwarded; connection dropped instead of the answer
        CutAnswer,     // forwarded; the answer cut short mid-way
        Status500,     // answered by the proxy, not forwarded
        Status502,
        Status503,
        Status401,
        LostAnswer,    // forwarded; the service's answer replaced by a 502
        ReorderWait,   // a long-poll answer held behind later answers
        FaultKinds
    };
    Q_ENUM(Fault)

    explicit FaultProxy(quint64 seed, QObject *parent = nullptr);
    ~FaultProxy() override;

    // Listens on a free loopback port; false when it cannot.
    bool listen();
    QString origin() const;
    quint16 port() const { return m_server.serverPort(); }
    quint64 seed() const { return m_seed; }
    // Where requests go: the service's port on loopback. Connections that are
    // open keep their old upstream until they close.
    void setUpstream(quint16 port) { m_upstream = port; }
    // The share of requests that meet a fault (0 to 1); 0 relays everything.
    void setFaultRate(double rate) { m_rate = rate; }
    double faultRate() const { return m_rate; }
    // Only kinds starting with one of these meet faults (all when empty).
    void setFaultedKinds(QStringList prefixes) { m_faulted = std::move(prefixes); }
    // Drops every client and upstream connection at once (as a restart of
    // the network would).
    void dropConnections();

    // What the schedule gives the k-th request (from 0) of a kind.
    Fault faultFor(const QString &kind, quint64 k) const;
    // The kind of a request: its path with every run of digits made "#".
    static QString kindOf(const QByteArray &path);
    static QString faultName(Fault fault);

    const std::array<int, FaultKinds> &counts() const { return m_counts; }
    int requests() const { return m_requests; }
    // "requests 812; delay 41, stall-request 12, …" (only the faults met).
    QString countsText() const;

private:
    struct Connection;
    void accept();
    void clientReadable(Connection *c);
    void startRequest(Connection *c);
    void forward(Connection *c);
    void upstreamReadable(Connection *c);
    void answered(Connection *c);
    void deliver(Connection *c, const QByteArray &answer);
    void finishRequest(Connection *c);
    void close(Connection *c);
    void answerReleased();
    void count(Fault fault) { ++m_counts[fault]; }
    quint64 draw(const QString &kind, quint64 k, quint64 salt) const;

    quint64 m_seed;
    quint16 m_upstream = 0;
    double m_rate = 0.15;
    QStringList m_faulted;
    QTcpServer m_server;
    QList<Connection *> m_connections;
    QList<Connection *> m_closed; // deleted from the event loop
    QHash<QString, quint64> m_sequence; // requests seen per kind
    std::array<int, FaultKinds> m_counts{};
    int m_requests = 0;
};
