#pragma once

#include <functional>
#include <memory>

namespace asio
{
class io_context;
}

/// The daemon's one thread of work. Add-ons know it as their environment, and only pass it to T_event_sched_e.
class CEventLoop
{
public:
    CEventLoop();
    ~CEventLoop();

    asio::io_context& context();

    /// Runs `job` once, after `delayMs` milliseconds. Jobs without a delay run in order on the next turn.
    /// What a job throws is reported, and the loop goes on.
    void schedule(unsigned delayMs, std::function<void()> job);

    /// Runs the jobs without a delay now, and those that they schedule.
    void runDueJobs();

    /// Frees the jobs that have not run. Their code may lie in a library that is about to be unloaded.
    void discardJobs();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

using T_env = CEventLoop;

/// Schedules `job` on the daemon's event loop. The job owns what it captures, whether or not it ever runs.
inline void T_event_sched_e(T_env* environment, unsigned delayMs, std::function<void()> job)
{
    environment->schedule(delayMs, std::move(job));
}
