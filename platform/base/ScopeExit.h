#pragma once

#include "base/Status.h"

#include <utility>

/// Runs an action on every way out of a scope, unless dismissed. What the action throws is reported, not passed on.
template <class Action>
class ScopeExit
{
public:
    explicit ScopeExit(Action action) : m_action(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    ~ScopeExit()
    {
        if (m_armed)
            vxGuard("clean-up", m_action);
    }

    void dismiss() { m_armed = false; }

private:
    Action m_action;
    bool m_armed = true;
};
