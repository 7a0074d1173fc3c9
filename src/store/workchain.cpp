#include "workchain.h"

#include "neverresume.h"
#include "nextemission.h"

#include <QPointer>

WorkChain::WorkChain(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<void> WorkChain::waitFor(quint64 ticket)
{
    while (m_done < ticket)
        co_await NextEmission<WorkChain>{this, &WorkChain::advanced};
}

QCoro::Task<void> WorkChain::run(Job job)
{
    const quint64 ticket = m_next++;
    QPointer<WorkChain> self(this);
    co_await waitFor(ticket);
    std::exception_ptr failure;
    try {
        co_await job();
    } catch (...) {
        failure = std::current_exception();
    }
    // The chain (and its store) may be gone by now: touch nothing and return to no one.
    co_await StopIfGone{self};
    ++m_done;
    Q_EMIT advanced();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> WorkChain::drained()
{
    co_await waitFor(m_next);
}
