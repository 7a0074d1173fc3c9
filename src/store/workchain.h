#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>

// Runs queued jobs one after another, in the order queued. A failed job does
// not stop the chain; its failure reaches only the caller of run().
class WorkChain : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<QCoro::Task<void>()>;

    explicit WorkChain(QObject *parent = nullptr);

    QCoro::Task<void> run(Job job);
    // Completes when every job queued before this call has ended.
    QCoro::Task<void> drained();
    bool isIdle() const { return m_done == m_next; }

Q_SIGNALS:
    void advanced();

private:
    QCoro::Task<void> waitFor(quint64 ticket);

    quint64 m_next = 0;
    quint64 m_done = 0;
};
