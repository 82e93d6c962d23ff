#include "db/engine/Workspace.h"

namespace novix::engine
{

std::vector<std::pair<std::string, Draft::Image>> Workspace::takeBackWrites()
{
    restoreLocks();
    std::vector<std::pair<std::string, Draft::Image>> writes;
    for (const auto& [uid, before] : std::exchange(undo, {}))
        writes.emplace_back(uid, draft.exchange(uid, before.image));
    return writes;
}

void Workspace::restoreLocks()
{
    for (const auto& [uid, before] : undo)
    {
        if (before.wasLocked)
            locks.insert(uid);
        else
            locks.erase(uid);
    }
}

void Workspace::endTransaction()
{
    writer = nullptr;
    undo = TextMap<Undo>();
    uncommitted = {};
}

} // namespace novix::engine
