#pragma once

#include "Hosts.h"
#include "Measure.h"
#include "Queries.h"
#include "support/Client.h"
#include "support/Daemon.h"

#include <optional>

/// A daemon, the hosts that it is to hold, and the work that is measured on it over its socket.
/// The timed client writes prepared lines, and parses each reply whole and reads every value of it, as libpq does.
class Workload
{
public:
    explicit Workload(size_t hostCount);

    Hosts& hosts() { return m_hosts; }

    Seconds load();
    double memoryMiB() const;
    /// What a live query adds to the daemon's memory, against what it held before.
    struct LiveMemory
    {
        /// Its proportional share, while the query stays open and the daemon idles after its reply.
        double heldMiB;
        /// In RAM at the most, from the request until then.
        double peakMiB;
    };
    LiveMemory liveQuery(const std::string& text);

    Seconds getObject(int iterations);
    Seconds readSite(int iterations);
    Seconds countSite(int iterations);
    Seconds readPage(int iterations);
    Seconds select(int iterations, const Query& query);
    /// The number of rows of one run of the query with these values.
    size_t rowCount(const Query& query, const std::vector<std::string>& values);
    Seconds updateAndSave(int iterations);
    Seconds saveToWatchers(int iterations, size_t watcherCount);
    Seconds startUp();
    /// From a stop until the daemon has answered a get of one object.
    Seconds restart();

    struct Rulebase
    {
        std::string uid;
        /// The placement of one of its sections.
        std::string section;
    };

    /// Saves a rulebase of sections of 50 rules.
    Rulebase buildRulebase(size_t ruleCount);
    Seconds readRulebase(int iterations, const Rulebase& rulebase);
    Seconds addRule(int iterations, const Rulebase& rulebase);

private:
    void connect();
    void exchange(const std::string& line);
    Seconds measureRequest(int iterations, const std::string& subject, const std::function<Json()>& makeBody);
    Json changed(const Host& host);

    Hosts m_hosts;
    Daemon m_daemon;
    std::optional<Client> m_client;
    int m_lastRank = 1000;
};
