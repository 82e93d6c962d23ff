#include "host/UnreadBound.h"

#include "base/Trace.h"
#include "host/Connection.h"

#include <algorithm>

std::string inMebibytes(size_t bytes)
{
    const size_t tenths = bytes * 10 >> 20;
    return vxFormat("%u.%u MiB", tenths / 10, tenths % 10);
}

CUnreadBound::Share::Share(std::shared_ptr<CUnreadBound> bound, CConnection& connection)
    : m_bound(std::move(bound)), m_connection(connection)
{
    m_bound->m_shares.push_back(this);
}

void CUnreadBound::Share::hold(size_t bytes)
{
    if (!m_counts)
        return;
    m_bound->m_total += bytes;
    m_bound->m_total -= std::exchange(m_bytes, bytes);
    m_bound->enforce();
}

void CUnreadBound::Share::leave()
{
    if (!std::exchange(m_counts, false))
        return;
    m_bound->m_total -= m_bytes;
    std::erase(m_bound->m_shares, this);
}

void CUnreadBound::enforce()
{
    // Each cut takes one share out, so this ends after one pass over the connections at most.
    while (m_total > m_limit && !m_shares.empty())
    {
        Share& most = **std::max_element(m_shares.begin(), m_shares.end(),
                                         [](auto* left, auto* right) { return left->m_bytes < right->m_bytes; });
        if (most.m_bytes == 0)
            break;
        const size_t total = m_total;
        most.leave();
        most.m_connection.cutOff(vxFormat("it holds %s (%s) of the %s that the daemon holds for all clients, the most "
                                          "of any, and the daemon keeps no more than %u MiB",
                                          inMebibytes(most.m_bytes), most.m_connection.holdings(), inMebibytes(total),
                                          m_limit >> 20));
    }
    // The total is the sum of the shares, and with every one that held something cut off, it is none.
    VXASSERT(m_total <= m_limit);
}
