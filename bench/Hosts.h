#pragma once

#include "base/Guid.h"

#include <algorithm>
#include <random>
#include <vector>

struct Host
{
    std::string uid, name, address, site;
    int rank;
};

/// The data that both the daemon and the plain table are given.
class Hosts
{
public:
    static constexpr size_t kPerSite = 1000;
    static constexpr size_t kPerRequest = 1000;

    /// The hosts of a site are spread over the whole table, and names do not come in their order.
    explicit Hosts(size_t count)
    {
        const size_t sites = std::max<size_t>(count / kPerSite, 1);
        for (size_t i = 0; i < count; ++i)
            m_hosts.push_back(
                {vxCreateUid(), "host" + std::to_string(i),
                 "10." + std::to_string(i >> 16) + "." + std::to_string(i >> 8 & 255) + "." + std::to_string(i & 255),
                 "site" + std::to_string(i % sites), static_cast<int>(i % 100)});
    }

    const std::vector<Host>& all() const { return m_hosts; }
    size_t size() const { return m_hosts.size(); }
    const Host& any() { return m_hosts[m_random() % m_hosts.size()]; }

private:
    std::vector<Host> m_hosts;
    std::minstd_rand m_random;
};
