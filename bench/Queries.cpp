/*
 * Builds the table of reads that are put to both databases, and writes chosen values into their
 * ZELQL text. An entry pairs a label with a ZELQL text, an SQL text, a function that picks the
 * values and a time limit. PostgreSQL gets the values as parameters of a prepared statement, while
 * the daemon gets them inside the text through `zelqlWith`, so both texts must number their places
 * alike. The row counts in the labels are worked out from the number of hosts and are not
 * measured.
 */
#include "Queries.h"

#include "base/Trace.h"

#include <cctype>

namespace
{

// The trailing space matters, since each query appends its clause directly.
constexpr char kColumns[] = "SELECT name, address, site, rank:int FROM hosts ";
// The daemon's rows come in name order, and with their UIDs.
constexpr char kSqlColumns[] = "SELECT uid, name, address, site, rank FROM hosts ";
// Joins the table to itself, `h` being the child and `p` its parent. Both sides have the same
// columns, hence the prefixes, and the inner join drops hosts whose parent is NULL.
constexpr char kSqlChildren[] = "SELECT h.uid, h.name, h.address, h.site, h.rank FROM hosts h "
                                "JOIN hosts p ON p.uid = h.parent ";

std::string text(size_t number)
{
    return std::to_string(number);
}

} // namespace

std::string Query::zelqlWith(const std::vector<std::string>& chosen) const
{
    std::string text;
    for (size_t i = 0; i < zelql.size(); ++i)
    {
        // A `$` counts as a place only when a digit follows; any other, including one at the very
        // end, is copied as it stands.
        if (zelql[i] != '$' || i + 1 == zelql.size() || !std::isdigit(static_cast<unsigned char>(zelql[i + 1])))
        {
            text += zelql[i];
            continue;
        }
        // Takes all the digits that follow, so that `$10` means the tenth value and not the first
        // with a 0 after it.
        size_t number = 0;
        while (i + 1 < zelql.size() && std::isdigit(static_cast<unsigned char>(zelql[i + 1])))
            number = number * 10 + static_cast<size_t>(zelql[++i] - '0');
        // Places count from 1. `at` throws when there are too few values, and for `$0` too, whose
        // index wraps round to the largest `size_t`.
        text += "'" + chosen.at(number - 1) + "'";
    }
    return text;
}

std::vector<Query> queries(size_t hostCount)
{
    const size_t perRank = std::max<size_t>(hostCount / Hosts::kRanks, 1);
    // At least 1, because the next line divides by it.
    const size_t sites = std::max<size_t>(hostCount / Hosts::kPerSite, 1);
    const size_t perSite = hostCount / sites;
    const size_t children = Hosts::kPerParent - 1;
    // Counts the host numbers that begin with 1: for 100 hosts these are 1 and 10 to 19, so 11.
    size_t namedAlike = 0;
    for (size_t i = 0; i < hostCount; ++i)
        namedAlike += text(i).front() == '1';

    constexpr size_t kListed = 10;
    std::string list;
    for (size_t i = 1; i <= kListed; ++i)
        list += vxFormat("%s$%u", i == 1 ? "" : ", ", i);

    return {
        {vxFormat("range: `rank > r AND rank < r + 11`, %u rows", 10 * perRank),
         std::string(kColumns) + "WHERE rank > $1 AND rank < $2",
         std::string(kSqlColumns) + "WHERE rank > $1 AND rank < $2 ORDER BY name",
         [](Hosts& hosts) {
             // Both bounds are exclusive: a low of 5 asks for ranks above 5 and below 16, which
             // are the ten ranks 6 to 15.
             const size_t low = hosts.random(Hosts::kRanks - 11);
             return std::vector{text(low), text(low + 11)};
         },
         2},
        {"prefix: `name LIKE 'host1234%'`, 11 rows or fewer", std::string(kColumns) + "WHERE name LIKE $1",
         std::string(kSqlColumns) + "WHERE name LIKE $1 ORDER BY name",
         [](Hosts& hosts) { return std::vector{vxFormat("host%u%%", 1000 + hosts.random(9000))}; }, 2},
        {vxFormat("prefix: `name LIKE 'host1%%'`, %u rows", namedAlike), std::string(kColumns) + "WHERE name LIKE $1",
         std::string(kSqlColumns) + "WHERE name LIKE $1 ORDER BY name",
         [](Hosts& hosts) { return std::vector{vxFormat("host%u%%", 1 + hosts.random(9))}; }, 2.5},
        {vxFormat("`address IN` a list of %u", kListed), std::string(kColumns) + "WHERE address IN (" + list + ")",
         std::string(kSqlColumns) + "WHERE address IN (" + list + ") ORDER BY name",
         [](Hosts& hosts) {
             std::vector<std::string> addresses;
             // Duplicates are not filtered out, so a host drawn twice makes the reply shorter than
             // the list.
             while (addresses.size() < kListed)
                 addresses.push_back(hosts.any().address);
             return addresses;
         },
         2},
        {vxFormat("through a reference: `parent\\name = 'host5000'`, %u rows", children),
         std::string(kColumns) + "WHERE parent\\name = $1",
         std::string(kSqlChildren) + "WHERE p.name = $1 ORDER BY h.name",
         [](Hosts& hosts) { return std::vector{hosts.anyParent().name}; }, 2},
        {vxFormat("through a reference: `parent\\site = 'site0'`, %u rows", perSite / Hosts::kPerParent * children),
         std::string(kColumns) + "WHERE parent\\site = $1",
         std::string(kSqlChildren) + "WHERE p.site = $1 ORDER BY h.name",
         [sites](Hosts& hosts) { return std::vector{vxFormat("site%u", hosts.random(sites))}; }, 2.5},
        {"`ORDER BY rank LIMIT 20`", std::string(kColumns) + "ORDER BY rank LIMIT 20",
         std::string(kSqlColumns) + "ORDER BY rank, name LIMIT 20", [](Hosts&) { return std::vector<std::string>(); },
         2},
        {"`ORDER BY address DESC LIMIT 20`", std::string(kColumns) + "ORDER BY address DESC LIMIT 20",
         std::string(kSqlColumns) + "ORDER BY address DESC LIMIT 20", [](Hosts&) { return std::vector<std::string>(); },
         2},
        {vxFormat("%u rows: `comments = 'c3'`", hostCount / Hosts::kComments),
         std::string(kColumns) + "WHERE comments = $1", std::string(kSqlColumns) + "WHERE comments = $1 ORDER BY name",
         [](Hosts& hosts) { return std::vector{vxFormat("c%u", hosts.random(Hosts::kComments))}; }, 2.5},
    };
}
