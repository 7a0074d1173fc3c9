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
