// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

// Steps that wait for the learner, written top to bottom: a function that returns a Task
// runs at once up to its first co_await of a box that is still open, and goes on from there
// when the box closes, with no event loop of its own under it. Awaiting a Task waits for it
// to end and hands on its result or its error. A Task that nobody awaits runs to its end on
// its own and must deal with its own errors (Application::handle does).
template<typename T = void> class [[nodiscard]] Task;

namespace TaskDetail {
template<typename T> class Result
{
public:
    void return_value(T value) { m_value.emplace(std::move(value)); }
    T take() { return std::move(*m_value); }

private:
    std::optional<T> m_value;
};

template<> class Result<void>
{
public:
    void return_void() { }
    void take() { }
};
} // namespace TaskDetail

template<typename T> class [[nodiscard]] Task
{
public:
    class promise_type : public TaskDetail::Result<T>
    {
    public:
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept { return Ending {*this}; }
        void unhandled_exception() { m_error = std::current_exception(); }

    private:
        friend class Task;

        // At its end a Task goes straight on with the steps that await it, in the same
        // call: no click or key comes between a box that closes and the next one. One that
        // nobody holds any more does not stop at its end, and so is freed as it ends, not
        // from inside its own last step.
        struct Ending
        {
            promise_type &promise;

            bool await_ready() noexcept { return promise.m_abandoned && !promise.m_waiting; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<>) noexcept
            {
                if (promise.m_waiting)
                    return promise.m_waiting;
                return std::noop_coroutine();
            }
            void await_resume() noexcept { }
        };

        std::exception_ptr m_error;
        std::coroutine_handle<> m_waiting;
        bool m_abandoned = false;
    };

    Task(Task &&other) noexcept
        : m_handle(std::exchange(other.m_handle, {}))
    { }
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    Task &operator=(Task &&) = delete;
    ~Task()
    {
        if (!m_handle)
            return;
        if (m_handle.done())
            m_handle.destroy();
        else
            m_handle.promise().m_abandoned = true;
    }

    bool await_ready() const noexcept { return m_handle.done(); }
    void await_suspend(std::coroutine_handle<> waiting) noexcept
    {
        m_handle.promise().m_waiting = waiting;
    }
    T await_resume()
    {
        promise_type &promise = m_handle.promise();
        if (promise.m_error)
            std::rethrow_exception(promise.m_error);
        return promise.take();
    }

private:
    using Handle = std::coroutine_handle<promise_type>;

    explicit Task(Handle handle)
        : m_handle(handle)
    { }

    Handle m_handle;
};
