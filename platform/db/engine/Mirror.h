#pragma once

#include "db/engine/Layer.h"

#include <set>

namespace novix::engine
{

/// The drafts database, where each draft is copied for the SQL that reads the saved rows and the draft's together.
/// The drafts themselves are in memory, and a copy is only brought up to date before such a statement.
/// Rows whose objects have left their draft, and rows that could not be deleted, go before anything else is written
/// here, so that no stale row ever holds a number or a UID that another draft needs.
class Mirror
{
public:
    Mirror(Connection& connection, const COMISchemaClassMgr& classes) : m_connection(connection), m_classes(classes) {}

    Layer layerOf(Owner owner) const { return {m_connection, m_classes, owner}; }

    /// Whether the rows of `owner` are to be purged: until then, what they hold is unknown.
    bool isStale(Owner owner) const { return m_stale.contains(owner); }

    /// Whether rows are yet to go, which a statement that reads the rows of their owner would see.
    bool hasLeftovers() const { return !m_leaving.empty() || !m_stale.empty(); }

    /// Runs `work`, which writes rows of `owner`, in one savepoint, after the leftovers are gone. A failure is
    /// NOVI_E_STORAGE, and leaves the rows as they were; should even undoing them fail, the rows of `owner` are stale.
    void write(Owner owner, const std::function<void()>& work);

    /// Deletes the rows of `owner`, or else notes them as stale.
    void clear(Owner owner) noexcept;

    /// Makes room for leave().
    void prepareToLeave() { m_leaving.reserve(m_leaving.size() + 1); }

    /// Notes that the row `id` of `owner`, which holds `held`, is to go before the next write. prepareToLeave() must
    /// have been called.
    void leave(Owner owner, Id id, std::shared_ptr<const Stored> held) noexcept;

private:
    struct Leaving
    {
        Owner owner;
        Id id;
        std::shared_ptr<const Stored> held;
    };

    Connection& m_connection;
    const COMISchemaClassMgr& m_classes;
    std::vector<Leaving> m_leaving;
    std::set<Owner> m_stale;
};

} // namespace novix::engine
