// Conditions and orders that the index answers, checked against plain SQLite over a table of the same hosts.

#include "Fixture.h"

#include <sqlite3.h>

#include <map>
#include <set>

using namespace novix;

namespace
{

// The two forms a condition is given in. In the cases below, only the post-processing form has =
// with a % pattern, an ESCAPE, or | and & between comparisons.
constexpr auto kTable = EConditionForm::TableQuery;
constexpr auto kPost = EConditionForm::PostProcessing;
// Long values agree in their first 130 characters and differ only in the one after, so a
// comparison of the beginnings alone cannot tell them apart.
const std::string kLong(130, 'x');

struct Host
{
    std::optional<int> rank;
    std::optional<std::string> site;
    std::optional<std::string> comments;
    std::optional<std::string> parent;
};

/// Hosts h0 to h39 (some named H), of which h4 and later have a parent; some lack each field.
std::map<std::string, Host> firstHosts()
{
    std::map<std::string, Host> hosts;
    // Gives H for 3, 10, 17 and so on and h for the rest, so case matters in names and in the
    // parents made from them.
    const auto nameOf = [](int i) { return (i % 7 == 3 ? "H" : "h") + std::to_string(i); };
    for (int i = 0; i < 40; ++i)
    {
        Host& host = hosts[nameOf(i)];
        // For i below 40 the ranks all differ and lie from -10 to 39: 2 gives 74 % 50 - 10 = 14.
        // Numbers ending in 4 or 9 get none.
        if (i % 5 != 4)
            host.rank = i * 37 % 50 - 10;
        if (i % 6 != 5)
            host.site = (i % 9 == 0 ? "S" : "s") + std::to_string(i % 4);
        if (i % 3 == 0)
            host.comments = kLong + static_cast<char>('a' + i % 5);
        else if (i % 3 == 1)
            host.comments = "50%" + std::to_string(i % 4);
        // The parent's number is a quarter of the host's own, rounded down, so chains end below 4
        // and never form a ring: h13 gets H3, which has no parent.
        if (i >= 4)
            host.parent = nameOf(i / 4);
    }
    return hosts;
}

class Oracle : public DatabaseTest, public testing::WithParamInterface<Placement>
{
protected:
    // Writes one set of hosts to both databases. Drafted commits without saving, Saved saves, and
    // Mixed saves and then lays a committed draft on top; the answers must agree wherever the
    // values lie.
    Oracle()
    {
        sqlite3_open(":memory:", &m_oracle);
        auto hosts = firstHosts();
        putAll(hosts);
        if (GetParam() == Placement::Drafted)
            client.commit();
        else
            EXPECT_EQ(client.save(), vxS_OK) << client.reason;
        if (GetParam() == Placement::Mixed)
            layDraftOver(hosts);

        exec("CREATE TABLE hosts (name TEXT, rank INTEGER, site TEXT, comments TEXT, parent TEXT, parent_uid TEXT)");
        // The SQL rows are written last, because layDraftOver changes the map along with the
        // draft.
        for (const auto& [name, host] : hosts)
        {
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(m_oracle, "INSERT INTO hosts VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            // A parameter that is not bound stays NULL in SQLite, which is how a lacking field
            // gets into the table.
            if (host.rank)
                sqlite3_bind_int(insert, 2, *host.rank);
            if (host.site)
                sqlite3_bind_text(insert, 3, host.site->c_str(), -1, SQLITE_TRANSIENT);
            if (host.comments)
                sqlite3_bind_text(insert, 4, host.comments->c_str(), -1, SQLITE_TRANSIENT);
            if (host.parent)
            {
                sqlite3_bind_text(insert, 5, host.parent->c_str(), -1, SQLITE_TRANSIENT);
                // SQLITE_TRANSIENT makes SQLite copy the text at once, as the temporary string
                // from uidOf is gone before the statement runs. The uid has its own column because
                // the database orders references by it.
                sqlite3_bind_text(insert, 6, uidOf(*host.parent).c_str(), -1, SQLITE_TRANSIENT);
            }
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_finalize(insert);
        }
    }

    ~Oracle() override { sqlite3_close(m_oracle); }

    void put(const std::string& name, const Host& host)
    {
        CObj object = client.make("host", name);
        if (host.rank)
            object.SetField("rank", *host.rank);
        if (host.site)
            object.SetField("site", *host.site);
        if (host.comments)
            object.SetField("comments", *host.comments);
        if (host.parent)
            object.SetField("parent", refTo(*host.parent));
        client.transaction.updateObject(object);
    }

    /// Parents first, as a new reference must find its target.
    void putAll(const std::map<std::string, Host>& hosts)
    {
        std::set<std::string> done;
        // Puts the chain of parents before the host itself. H10 comes first in the map, so h2 is
        // put and then H10; H17 needs h4, which needs h1. A host enters done only after its
        // parents, so a ring would never end.
        const std::function<void(const std::string&)> putOnce = [&](const std::string& name) {
            const Host& host = hosts.at(name);
            if (host.parent && !done.contains(*host.parent))
                putOnce(*host.parent);
            if (done.insert(name).second)
                put(name, host);
        };
        for (const auto& entry : hosts)
            putOnce(entry.first);
    }

    /// Changes, takes away and adds values in a draft, deletes hosts that are nobody's parent, and adds hosts.
    void layDraftOver(std::map<std::string, Host>& hosts)
    {
        int i = 0;
        for (auto& [name, host] : hosts)
        {
            // Takes the first host in name order and then every fourth. By turns they lose their
            // rank or gain 7, counted from 0 if there was none; the site goes if there was one and
            // comes if not.
            if (++i % 4 != 1)
                continue;
            host.rank = i % 8 == 1 ? std::nullopt : std::optional(host.rank.value_or(0) + 7);
            host.site = host.site ? std::nullopt : std::optional<std::string>("s" + std::to_string(i % 3));
            host.comments = i % 3 == 0 ? std::optional(kLong + "b") : std::nullopt;
            put(name, host);
        }
        // No parent has a number above 9, since 39 / 4 is 9, so these three can go without
        // breaking a reference.
        for (const auto* name : {"h21", "h27", "h34"})
        {
            client.remove(name);
            hosts.erase(name);
        }
        for (int j = 40; j < 46; ++j)
        {
            // Odd numbers get ranks 11, 13 and 15, even ones none. The parents are h4 to h8 and
            // h0, which all exist under a small h; number 3 would need H3.
            Host host{j % 2 ? std::optional(j - 30) : std::nullopt,
                      "s" + std::to_string(j % 4),
                      {},
                      "h" + std::to_string(j % 9)};
            hosts["n" + std::to_string(j)] = host;
            put("n" + std::to_string(j), host);
        }
        client.commit();
    }

    void exec(const std::string& sql)
    {
        EXPECT_EQ(sqlite3_exec(m_oracle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // Returns the first column of each row in the order of the result. That column must not be
    // NULL, as a string cannot be made from a null pointer.
    Names oracle(const std::string& sql)
    {
        Names names;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_oracle, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(statement) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return names;
    }

    Client client{*server, "ann"};

private:
    sqlite3* m_oracle = nullptr;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Hosts, Oracle, testing::Values(Placement::Saved, Placement::Drafted, Placement::Mixed),
                         nameOfPlacement);

TEST_P(Oracle, AgreesOnConditions)
{
    // In the oracle, a comparison with a missing value is false, as in the database, and so is its negation there.
    const struct
    {
        std::string condition;
        EConditionForm form;
        // GLOB stands in for the % pattern because it minds case, which LIKE does not do for ASCII
        // letters by default: h1* must leave out H10. Where another comparison already drops
        // missing values, a plain <= can replace NOT >.
        std::string where;
    } cases[] = {
        {"rank > 10 AND rank < 20", kTable, "rank > 10 AND rank < 20"},
        {"rank > -5 AND NOT rank > 3", kTable, "rank > -5 AND rank <= 3"},
        {"NOT rank < 0 AND rank < 30 AND NOT rank < 12", kTable, "rank >= 12 AND rank < 30"},
        {"rank > 15 AND rank < 15", kTable, "0"},
        {"rank > 10 AND rank < 15", kTable, "rank > 10 AND rank < 15"},
        {"rank > 11 AND NOT rank > 17", kTable, "rank > 11 AND rank <= 17"},
        {"NOT rank < 12 AND rank < 15 AND NOT rank > 14", kTable, "rank >= 12 AND rank <= 14"},
        {"rank > -11 AND rank < 40 AND site = 's1'", kTable, "rank > -11 AND rank < 40 AND site = 's1'"},
        {"rank < -8 OR rank > 35", kTable, "rank < -8 OR rank > 35"},
        {"NOT rank < 5", kTable, "NOT coalesce(rank < 5, 0)"},
        {"rank IN {'-3', '4', '11', '50'}", kTable, "rank IN (-3, 4, 11, 50)"},
        {"site > 's1' AND site < 's3'", kTable, "site > 's1' AND site < 's3'"},
        {"site IN {'s1','S1','s9'} AND rank > 0", kTable, "site IN ('s1','S1','s9') AND rank > 0"},
        {"name > 'h2' AND name < 'h3'", kTable, "name > 'h2' AND name < 'h3'"},
        {"comments > '" + kLong + "b'", kTable, "comments > '" + kLong + "b'"},
        {"comments > '" + kLong + "' AND NOT comments > '" + kLong + "c'", kTable,
         "comments > '" + kLong + "' AND comments <= '" + kLong + "c'"},
        {"comments < '50%3'", kTable, "comments < '50%3'"},
        {"name = 'h1%'", kPost, "name GLOB 'h1*'"},
        {"name = 'H%'", kPost, "name GLOB 'H*'"},
        {"site = 'S%' | rank = '2%'", kPost, "site GLOB 'S*' OR CAST(rank AS TEXT) GLOB '2*'"},
        {"comments = '" + kLong + "%'", kPost, "comments GLOB '" + kLong + "*'"},
        {"comments = '50\\%%' ESCAPE '\\'", kPost, "comments GLOB '50%*'"},
        {"comments = '50\\%1' ESCAPE '\\' | comments = '" + kLong + "a'", kPost,
         "comments IN ('50%1', '" + kLong + "a')"},
        {"parent\\site = 's1'", kTable, "parent IN (SELECT name FROM hosts WHERE site = 's1')"},
        {"@parent\\rank > 20 AND rank < 10", kTable,
         "parent IN (SELECT name FROM hosts WHERE rank > 20) AND rank < 10"},
        {"@parent\\@parent\\site IN {'s1','s2'}", kTable,
         "parent IN (SELECT name FROM hosts WHERE parent IN (SELECT name FROM hosts WHERE site IN ('s1','s2')))"},
        {"parent\\name = 'h1%' & site = 's%'", kPost, "parent GLOB 'h1*' AND site GLOB 's*'"},
        {"parent\\Uid = '" + uidOf("h2") + "' OR parent\\comments > '" + kLong + "c'", kTable,
         "parent = 'h2' OR parent IN (SELECT name FROM hosts WHERE comments > '" + kLong + "c')"},
    };
    for (const auto& [condition, form, where] : cases)
    {
        const Names expected = oracle("SELECT name FROM hosts WHERE " + where + " ORDER BY name");
        EXPECT_EQ(client.select(condition, "hosts", form), expected) << condition;
        auto counted = client.transaction.Query({{{"hosts", condition, form, {}, true}}});
        // A count gives exactly one row, even where nothing can match and the count is 0.
        ASSERT_FALSE(counted.IsDone()) << condition;
        CObj count;
        counted.GetNext(count);
        EXPECT_TRUE(counted.IsDone()) << condition;
        EXPECT_EQ(count.GetField(g_szCOUNT_FIELD).ToString(), std::to_string(expected.size())) << condition;
    }
}

TEST_P(Oracle, AgreesOnPagesInTheOrderOfAField)
{
    constexpr auto kUp = ESortDirection::Ascending;
    constexpr auto kDown = ESortDirection::Descending;
    // The oracle sorts missing values first, and last when descending, as the database does.
    const std::pair<const char*, const char*> keys[] = {
        {"rank", "rank"}, {"site", "site"}, {"comments", "comments"}, {"parent", "parent_uid"}};
    // The negated conditions keep hosts that lack the field, so missing values take part in the
    // sorted pages.
    const std::pair<std::string, std::string> conditions[] = {{"", "1"},
                                                              {"NOT rank > 20", "NOT coalesce(rank > 20, 0)"},
                                                              {"NOT site = 's1'", "NOT coalesce(site = 's1', 0)"}};
    // Saved and Drafted have 40 hosts, so the page at offset 40 is empty there. Mixed has 40 - 3 +
    // 6 = 43, so without a condition that page holds 3.
    for (const auto& [path, column] : keys)
        for (const auto& [condition, where] : conditions)
            for (const auto direction : {kUp, kDown})
                for (const auto& [limit, offset] : {std::pair(5U, 0U), {3U, 4U}, {10U, 9U}, {4U, 40U}})
                {
                    // DESC applies to the field alone: hosts with the same value stay in ascending
                    // order of name in both directions, which makes each page definite.
                    const Names expected = oracle(std::string("SELECT name FROM hosts WHERE ") + where + " ORDER BY " +
                                                  column + (direction == kDown ? " DESC" : "") + ", name LIMIT " +
                                                  std::to_string(limit) + " OFFSET " + std::to_string(offset));
                    const CQuery page{
                        {{.table = "hosts", .condition = condition, .sortPaths = {path}}}, {direction}, limit, offset};
                    EXPECT_EQ(namesOf(client.transaction.Query(page)), expected)
                        << path << " " << condition << " " << limit << " " << offset;
                }
}
