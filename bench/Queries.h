#pragma once

#include "Hosts.h"

#include <functional>
#include <string>
#include <vector>

/// A read that the daemon and PostgreSQL both answer, with the same rows in the same order, each with the same
/// indexes: the daemon's terms, and an index on each of PostgreSQL's columns.
struct Query
{
    std::string work;
    /// Each with $1, $2, … where the values of one run go.
    std::string zelql, sql;
    /// The values of one run, chosen anew each time.
    std::function<std::vector<std::string>(Hosts&)> values;
    /// At most this many times PostgreSQL's time.
    double limit;

    /// The ZELQL text of one run, each value quoted.
    std::string zelqlWith(const std::vector<std::string>& chosen) const;
};

/// The reads that only a look-up in an index keeps from reading every host: ranges, prefixes, lists of values,
/// conditions through a reference, the first rows in the order of a field, and a tenth of all hosts.
std::vector<Query> queries(size_t hostCount);
