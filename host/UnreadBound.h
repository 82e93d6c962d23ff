#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CConnection;

/// Bytes as MiB with a tenth, such as "16.2 MiB", for the trace.
std::string inMebibytes(size_t bytes);

/// The bound on what all connections together make the daemon hold for their clients: the replies that they have not
/// read, and the requests that they have sent but that have not been served, a line that has no end yet among them.
/// Past it, the connection that holds the most is cut off, then the one that holds the most of the others, and so on
/// until the sum is within the bound; none that holds nothing is cut off.
class CUnreadBound
{
public:
    /// What one connection holds. It counts from its making to its end, or until the bound cuts its connection off;
    /// it holds the bound meanwhile.
    class Share
    {
    public:
        Share(std::shared_ptr<CUnreadBound> bound, CConnection& connection);
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share() { leave(); }

        /// Says how many bytes the connection holds now, and cuts connections off while the sum is past the bound.
        /// That may be this connection.
        void hold(size_t bytes);
        void leave();

    private:
        friend class CUnreadBound;

        std::shared_ptr<CUnreadBound> m_bound;
        CConnection& m_connection;
        size_t m_bytes = 0;
        bool m_counts = true;
    };

    explicit CUnreadBound(size_t limit) : m_limit(limit) {}

private:
    void enforce();

    size_t m_limit;
    size_t m_total = 0;
    std::vector<Share*> m_shares;
};
