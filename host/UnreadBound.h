#pragma once

#include <cstddef>
#include <vector>

class CConnection;

/// The replies that all connections together hold unread, and their bound. Past it, the connection that holds the most
/// is cut off first.
class CUnreadBound
{
public:
    explicit CUnreadBound(size_t limit) : m_limit(limit) {}

    void join(CConnection& connection) { m_connections.push_back(&connection); }
    void leave(CConnection& connection);

    void grew(size_t bytes) { m_total += bytes; }
    void shrank(size_t bytes) { m_total -= bytes; }

    /// Cuts connections off, those that hold the most first, until the total is within the bound, and cuts off none
    /// that holds nothing.
    void enforce();

private:
    size_t m_limit;
    size_t m_total = 0;
    std::vector<CConnection*> m_connections;
};
