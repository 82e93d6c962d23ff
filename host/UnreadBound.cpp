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
    while (m_total > m_limit)
    {
        const auto most = std::max_element(m_connections.begin(), m_connections.end(), [](auto* left, auto* right) {
            return left->unreadBytes() < right->unreadBytes();
        });
        (*most)->cutOff(vxFormat("it holds %u MiB of the %u MiB that all clients have not read, the most of any, "
                                 "and the daemon keeps no more than %u MiB",
                                 (*most)->unreadBytes() >> 20, m_total >> 20, m_limit >> 20));
    }
}
