#pragma once

#include <QObject>

#include <coroutine>
#include <memory>

// Awaits the next emission of a signal without arguments and resumes from the
// event loop. Unlike qCoro(object, signal) of QCoro 0.8 it stays safe when the
// signal is emitted again before the resumption: those later queued calls hold
// only shared state, never the awaiter, which is gone by then. The awaiting
// coroutine never resumes if the object is destroyed first.
template<typename T>
struct NextEmission
{
    T *object;
    void (T::*signal)();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        auto fired = std::make_shared<bool>(false);
        *connection = QObject::connect(
                object, signal, object,
                [connection, fired, waiting]() {
                    if (*fired)
                        return;
                    *fired = true;
                    QObject::disconnect(*connection);
                    waiting.resume();
                },
                Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};
