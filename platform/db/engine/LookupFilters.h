#pragma once

#include "db/engine/KeyFilter.h"
#include "db/engine/Sqlite.h"
#include "db/engine/Stored.h"

#include <optional>

namespace novix::engine
{

/// Filters of the UIDs and of the (table, name) pairs that the saved rows hold, which no other process writes. Most
/// UIDs and names that a load looks for are new, and the filters answer for those without a read of the file. They are
/// made from the two indexes once the look-ups that found nothing in the file have cost about as much, and again once
/// they are full, but never while a write of the file is open; a failure to make them leaves every look-up to the
/// file. They only grow, so that they can answer "may be" wrongly, but never "no", even after a write is undone.
class LookupFilters
{
public:
    /// False only where no saved row holds the UID.
    bool mayHaveUid(Connection& connection, std::string_view uid);
    /// False only where no saved row of the table has the name.
    bool mayHaveName(Connection& connection, PathKey table, std::string_view name);

    /// A look-up that the file answered with nothing: the misses pay for the filters.
    void countMiss() { ++m_misses; }

    /// Takes in the UID and the name of a row that is written, before it is, since a filter must hold every key that
    /// the file may hold.
    void add(const Stored& stored, bool isNew);

private:
    struct Filters
    {
        KeyFilter uids;
        KeyFilter names;
    };

    /// Null when the look-up must ask the file.
    const Filters* current(Connection& connection);

    std::optional<Filters> m_filters;
    bool m_isUnfiltered = false;
    std::int64_t m_misses = 0;
    std::int64_t m_missesWeighed = 0;
};

} // namespace novix::engine
