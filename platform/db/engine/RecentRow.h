#pragma once

#include "db/engine/Sqlite.h"
#include "db/engine/Stored.h"

namespace novix::engine
{

/// The last row that a layer looked for by UID, as it is stored, or that there was none, with the settled state of the
/// connection then. An update asks for its UID once to check the object and again to write it, looks up the object's
/// name, and its save reads the row once more; only a change of that state can alter the answer. The row is read anew
/// each time, for what it reads as depends on the classes and on the filter of the call.
class RecentRow
{
public:
    /// Whether the last look-up was for this UID, and nothing has changed since.
    bool knows(std::string_view uid, const Connection& connection) const
    {
        return m_uid == uid && connection.isUnchangedSince(m_in);
    }
    /// Whether it holds this row, and nothing has changed since.
    bool holds(Id id, const Connection& connection) const
    {
        return m_isFound && m_id == id && connection.isUnchangedSince(m_in);
    }
    /// Whether it holds the row of this name, and nothing has changed since.
    bool holds(Owner owner, PathKey table, std::string_view name, const Connection& connection) const
    {
        return m_isFound && m_owner == owner && m_table == table && m_name == name && connection.isUnchangedSince(m_in);
    }

    bool isFound() const { return m_isFound; }
    Id id() const { return m_id; }
    std::string_view body() const { return m_body; }
    CObj read(const COMISchemaClassMgr& classes, const ReferenceFilter& isAbsent) const
    {
        return readObject(m_uid, m_name, m_body, classes, isAbsent);
    }

    /// Keeps what a look-up of `uid` found: a row whose first six columns are uid, name, body, id, owner and table, or
    /// null for none.
    void remember(const Connection& connection, std::string_view uid, const Statement* row);

private:
    std::int64_t m_in = -1;
    std::string m_uid;
    bool m_isFound = false;
    Id m_id = 0;
    Owner m_owner = kSaved;
    PathKey m_table = 0;
    std::string m_name;
    std::string m_body;
};

} // namespace novix::engine
