#pragma once

#include <coroutine>

// Awaiting this never resumes. A job on one of the store's work chains whose
// store was destroyed while it waited stops here instead of returning into
// the destroyed chain; its small frame is left behind.
struct NeverResume
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

// Goes on while the owner lives; stops for good (as NeverResume) once it is gone.
template<typename Pointer>
struct StopIfGone
{
    const Pointer &owner;
    bool await_ready() const noexcept { return !owner.isNull(); }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};
template<typename Pointer>
StopIfGone(const Pointer &) -> StopIfGone<Pointer>;
