#pragma once

#include "Hosts.h"
#include "Measure.h"
#include "Queries.h"

#include <memory>

/// The daemon's work done by another database server, through its own client library, as a client of it would: the
/// same hosts and the same durability, each statement prepared once.
class Peer
{
public:
    virtual ~Peer() = default;

    /// Every host, `Hosts::kPerRequest` a durable step, into the table with all its indexes, as the daemon keeps its
    /// own.
    virtual void load(const Hosts& hosts) = 0;
    /// The same into the bare table, and then the indexes, as a bulk load without other users is best done.
    virtual void loadThenIndex(const Hosts& hosts) = 0;
    /// An empty table again, as before the first load.
    virtual void clear() = 0;
    /// What its users do after a bulk load and before they query, which the daemon has no need of. Not timed.
    virtual void settle() = 0;
    virtual void getObject(const Host& host) = 0;
    virtual void readSite(const std::string& site) = 0;
    virtual void countSite(const std::string& site) = 0;
    /// 20 rows in name order.
    virtual void readPage(size_t offset) = 0;
    /// Answers the number of rows.
    virtual size_t select(const Query& query, const std::vector<std::string>& values) = 0;
    /// A durable change of one row.
    virtual void setRank(const Host& host, int rank) = 0;

    /// The time from a durable change of `host` until each of `watcherCount` other connections, which watch its site,
    /// has heard of it.
    virtual Seconds saveToWatchers(int iterations, const Host& host, size_t watcherCount) = 0;
    /// The time from a stop until the server has answered its first query, for `host`.
    virtual Seconds restart(const Host& host) = 0;
    /// The memory of all of the server's processes.
    virtual double memoryMiB() const = 0;
};

/// PostgreSQL 15 on a private cluster, which takes `connections` at once and is removed with it. Null, with the reason
/// in `missing`, when this build or this machine lacks it.
std::unique_ptr<Peer> startPostgres(size_t connections, std::string& missing);
