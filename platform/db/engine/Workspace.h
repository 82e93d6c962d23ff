#pragma once

#include "base/Status.h"
#include "db/engine/ChangeWatch.h"
#include "db/engine/Session.h"

namespace novix
{
class CTransaction;
}

namespace novix::engine
{

/// What one session holds in one database. Its transaction writes straight into the draft, where every query of the
/// session sees it, and keeps what it replaced until it ends.
struct Workspace
{
    struct Undo
    {
        Draft::Image image;
        bool wasLocked;
    };

    SessionSP session;
    Draft draft;
    TextSet locks;
    /// How many saves the database had seen when the draft was begun.
    std::uint64_t savesBeforeDraft = 0;

    /// The transaction that has written and not yet ended.
    const CTransaction* writer = nullptr;
    /// The failure that took some of the transaction's writes out of the draft, after which it may not commit the rest.
    std::optional<std::string> doom;
    TextMap<Undo> undo;
    ChangeWatch uncommitted;

    bool holds(std::string_view uid) const { return locks.contains(uid) || draft.find(uid); }
    bool holdsAnything() const { return !locks.empty() || !draft.isEmpty(); }

    /// Puts what the transaction has written back as it was, locks included, and answers the writes.
    std::vector<std::pair<std::string, Draft::Image>> takeBackWrites();

    /// Gives each object that the transaction has written the lock that it had before.
    void restoreLocks();

    /// Leaves what the transaction has written in the draft.
    void endTransaction();

    /// Runs `work`, which takes writes of the transaction out of the draft or puts them back, and dooms the
    /// transaction if it fails.
    template <class Work>
    void dooming(Work&& work)
    {
        try
        {
            work();
        }
        catch (...)
        {
            doom = vxDescribeCurrentException();
            throw;
        }
    }
};

} // namespace novix::engine
