#include "db/engine/Mirror.h"

namespace novix::engine
{

void Mirror::write(Owner owner, const std::function<void()>& work)
{
    m_connection.inDrafts([&] {
        // No statement that writes a draft's copy runs inside a transaction of the file, so this savepoint is the
        // outermost, and one ROLLBACK undoes and ends it.
        m_connection.execute("SAVEPOINT mirror");
        try
        {
            for (const auto& [leaver, id, held] : m_leaving)
                layerOf(leaver).write(id, held.get(), nullptr);
            for (const Owner stale : m_stale)
                layerOf(stale).clear();
            work();
            m_connection.execute("RELEASE mirror");
            m_leaving.clear();
            m_stale.clear();
        }
        catch (...)
        {
            if (!m_connection.rollBack())
                m_stale.insert(owner);
            throw;
        }
    });
}

void Mirror::clear(Owner owner) noexcept
{
    if (vxFailed(vxGuard("deleting a draft", [&] { m_connection.inDrafts([&] { layerOf(owner).clear(); }); })))
        return void(m_stale.insert(owner));
    m_stale.erase(owner);
    std::erase_if(m_leaving, [&](const Leaving& leaving) { return leaving.owner == owner; });
}

void Mirror::leave(Owner owner, Id id, std::shared_ptr<const Stored> held) noexcept
{
    m_leaving.push_back({owner, id, std::move(held)});
}

} // namespace novix::engine
