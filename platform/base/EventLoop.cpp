#include "base/EventLoop.h"

#include "base/Status.h"

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <deque>
#include <list>

struct CEventLoop::State
{
    struct DelayedJob
    {
        asio::steady_timer timer;
        std::function<void()> job;
    };

    asio::io_context context{ASIO_CONCURRENCY_HINT_UNSAFE_IO};
    std::deque<std::function<void()>> due;
    std::list<std::shared_ptr<DelayedJob>> delayed;
};

CEventLoop::CEventLoop() : m_state(std::make_unique<State>()) {}

CEventLoop::~CEventLoop() = default;

asio::io_context& CEventLoop::context()
{
    return m_state->context;
}

void CEventLoop::schedule(unsigned delayMs, std::function<void()> job)
{
    if (delayMs == 0)
    {
        if (m_state->due.empty())
            asio::post(context(), [this] { runDueJobs(); });
        m_state->due.push_back(std::move(job));
        return;
    }

    const auto delayed = std::make_shared<State::DelayedJob>(
        State::DelayedJob{asio::steady_timer(context(), std::chrono::milliseconds(delayMs)), std::move(job)});
    m_state->delayed.push_back(delayed);
    delayed->timer.async_wait([this, weak = std::weak_ptr(delayed)](const asio::error_code&) {
        if (const auto expired = weak.lock())
        {
            m_state->delayed.remove(expired);
            schedule(0, std::move(expired->job));
        }
    });
}

void CEventLoop::runDueJobs()
{
    while (!m_state->due.empty())
    {
        const auto job = std::move(m_state->due.front());
        m_state->due.pop_front();
        vxGuard("scheduled job", job);
    }
}

void CEventLoop::discardJobs()
{
    m_state->due.clear();
    m_state->delayed.clear();
}
