#include "db/engine/LookupFilters.h"

#include "db/engine/Failure.h"

#include <algorithm>

namespace novix::engine
{

namespace
{

// The filters have room for twice the rows when they are made, and no less than this.
constexpr size_t kLeastFiltered = 16384;
// A look-up that finds nothing in the file costs about as much as reading this many keys to make the filters.
constexpr std::int64_t kKeysAMissCosts = 8;

// The indexes alone are read, as the look-ups would read them.
constexpr char kLastId[] = "SELECT max(id) FROM main.objects";
constexpr char kUids[] = "SELECT uid FROM main.objects INDEXED BY objects_by_uid";
constexpr char kNames[] = "SELECT tbl, name FROM main.objects INDEXED BY objects_by_name";

std::uint64_t uidHash(std::string_view uid)
{
    return std::hash<std::string_view>()(uid);
}

std::uint64_t nameHash(PathKey table, std::string_view name)
{
    return std::hash<std::string_view>()(name) ^ static_cast<std::uint64_t>(table) * 0x9E3779B97F4A7C15;
}

} // namespace

bool LookupFilters::mayHaveUid(Connection& connection, std::string_view uid)
{
    const Filters* known = current(connection);
    return !known || known->uids.mayHave(uidHash(uid));
}

bool LookupFilters::mayHaveName(Connection& connection, PathKey table, std::string_view name)
{
    const Filters* known = current(connection);
    return !known || known->names.mayHave(nameHash(table, name));
}

void LookupFilters::add(const Stored& stored, bool isNew)
{
    // What is written may yet be undone, and a name that is given up stays: a filter only grows.
    if (!m_filters)
        return;
    if (isNew)
        m_filters->uids.add(uidHash(stored.uid));
    m_filters->names.add(nameHash(stored.table, stored.name));
}

const LookupFilters::Filters* LookupFilters::current(Connection& connection)
{
    if (m_isUnfiltered || !connection.isOpen())
        return nullptr;
    if (m_filters && m_filters->uids.size() <= m_filters->uids.capacity() &&
        m_filters->names.size() <= m_filters->names.capacity())
        return &*m_filters;
    // Made from what a write has changed, they would miss what it removed once it is undone. Made before it, they only
    // grow with it, and hold every key that the file holds whether it stands or not.
    if (connection.isWritingFile())
        return nullptr;

    // Whether the misses have paid for the first filters is weighed after one miss, two, four and so on.
    const bool isWeighing = !m_filters && m_misses != m_missesWeighed && (m_misses & (m_misses - 1)) == 0;
    if (!m_filters && !isWeighing)
        return nullptr;
    m_missesWeighed = m_misses;
    m_filters.reset();
    try
    {
        const Id lastRow = connection.integer(kLastId);
        if (isWeighing && m_misses * kKeysAMissCosts < lastRow)
            return nullptr;
        const auto capacity = std::max(kLeastFiltered, 2 * static_cast<size_t>(lastRow));
        Filters made{KeyFilter(capacity), KeyFilter(capacity)};
        for (auto rows = connection.query(kUids); rows.step();)
            made.uids.add(uidHash(rows.bytes(0)));
        for (auto rows = connection.query(kNames); rows.step();)
            made.names.add(nameHash(rows.integer(0), rows.bytes(1)));
        return &m_filters.emplace(std::move(made));
    }
    catch (const CNovixException&)
    {
        // Each look-up then asks the file, and fails only if it needs what cannot be read.
        m_isUnfiltered = true;
        return nullptr;
    }
}

} // namespace novix::engine
