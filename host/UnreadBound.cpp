#include "host/UnreadBound.h"

#include "base/Trace.h"
#include "host/Connection.h"

#include <algorithm>

void CUnreadBound::leave(CConnection& connection)
{
    std::erase(m_connections, &connection);
}

void CUnreadBound::enforce()
{
    if (m_total <= m_limit)
        return;
    // One pass over the connections, those that hold the most first, ends whatever the accounts say.
    auto byMost = m_connections;
    std::ranges::sort(byMost, std::ranges::greater(), &CConnection::unreadBytes);
    for (CConnection* connection : byMost)
    {
        if (m_total <= m_limit || connection->unreadBytes() == 0)
            break;
        connection->cutOff(vxFormat("it holds %u MiB of the %u MiB that all clients have not read, the most of any, "
                                    "and the daemon keeps no more than %u MiB",
                                    connection->unreadBytes() >> 20, m_total >> 20, m_limit >> 20));
    }
    // With every connection that held something cut off, the total is what the accounts have lost.
    VXASSERT(m_total <= m_limit);
}
