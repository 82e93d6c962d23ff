/*
 * Copies a looked-up row and the connection state it was read in.
 */
#include "db/engine/RecentRow.h"

namespace novix::engine
{

void RecentRow::remember(const Connection& connection, std::string_view uid, const Statement* row)
{
    m_in = connection.settledState();
    m_uid = uid;
    m_isFound = row != nullptr;
    // A miss leaves the old fields, which holds() ignores through m_isFound.
    if (!row)
        return;
    m_name = row->bytes(1);
    m_body = row->bytes(2);
    m_id = row->integer(3);
    m_owner = row->integer(4);
    m_table = row->integer(5);
}

} // namespace novix::engine
