/*
 * Undoes or closes a transaction's writes by means of the images and lock states kept at the first
 * write of each object.
 */
#include "db/engine/Workspace.h"

namespace novix::engine
{

std::vector<std::pair<std::string, Draft::Image>> Workspace::takeBackWrites()
{
    // Must come first, as the loop below empties the undo that it reads.
    restoreLocks();
    std::vector<std::pair<std::string, Draft::Image>> writes;
    writes.reserve(undo.size());
    while (!undo.empty())
    {
        const auto write = undo.begin();
        writes.emplace_back(write->first, draft.exchange(write->first, write->second.image));
        undo.erase(write);
    }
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
    doom.reset();
    undo = TextMap<Undo>();
    uncommitted = {};
}

} // namespace novix::engine
