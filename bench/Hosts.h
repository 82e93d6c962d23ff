#pragma once

#include "base/Guid.h"

#include <algorithm>
#include <random>
#include <vector>

struct Host
{
    std::string uid, name, address, site, comments;
    int rank;
    /// The UID of the host that this one refers to; empty for none.
    std::string parent;
    /// The items of the host's one container field.
    std::vector<std::string> tags;
};

/// The data that both the daemon and the plain table are given.
class Hosts
{
public:
    static constexpr size_t kPerSite = 1000;
    static constexpr size_t kPerRequest = 1000;
    /// Each value of the comments is shared by a tenth of the hosts, and each rank by ten of them.
    static constexpr size_t kComments = 10;
    static constexpr size_t kRanks = 10'000;
    /// A tenth of the hosts are parents, each of nine others that come after them.
    static constexpr size_t kPerParent = 10;

    /// The hosts of a site are spread over the whole table, and names do not come in their order.
    explicit Hosts(size_t count)
    {
        const size_t sites = std::max<size_t>(count / kPerSite, 1);
        m_parents = std::max<size_t>(count / kPerParent, 1);
        for (size_t i = 0; i < count; ++i)
            m_hosts.push_back(
                {vxCreateUid(),
                 "host" + std::to_string(i),
                 "10." + std::to_string(i >> 16) + "." + std::to_string(i >> 8 & 255) + "." + std::to_string(i & 255),
                 "site" + std::to_string(i % sites),
                 "c" + std::to_string(i % kComments),
                 static_cast<int>(i % kRanks),
                 i < m_parents ? std::string() : m_hosts[i % m_parents].uid,
                 {"web", "blue"}});
    }

    const std::vector<Host>& all() const { return m_hosts; }
    size_t size() const { return m_hosts.size(); }
    const Host& any() { return m_hosts[m_random() % m_hosts.size()]; }
    /// One of the hosts that others refer to.
    const Host& anyParent() { return m_hosts[m_random() % m_parents]; }
    size_t random(size_t below) { return m_random() % below; }

private:
    std::vector<Host> m_hosts;
    size_t m_parents = 1;
    std::minstd_rand m_random;
};
