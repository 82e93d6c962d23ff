// What an operation costs is counted in steps of SQLite's virtual machine, which no clock disturbs, and
// its plans are those that SQLite gives for the statements that it ran.

#include "Fixture.h"

#include <sqlite3.h>

#include <set>

using namespace novix;
using namespace std::string_literals;
using namespace testing;

namespace
{

struct Work
{
    int steps = 0;
    std::string plans;
};

sqlite3* g_connection = nullptr;
int g_steps = 0;
std::set<std::string> g_statements;

int countStatement(unsigned, void*, void* statement, void*)
{
    g_steps += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
    g_statements.emplace(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
}

int watchConnection(sqlite3* connection, char**, const sqlite3_api_routines*)
{
    g_connection = connection;
    return sqlite3_trace_v2(connection, SQLITE_TRACE_PROFILE, countStatement, nullptr);
}

int addPlanLine(void* plans, int columns, char** values, char**)
{
    static_cast<std::string*>(plans)->append(values[columns - 1]) += '\n';
    return 0;
}

int stepsOf(const std::function<void()>& operation)
{
    g_steps = 0;
    operation();
    return g_steps;
}

Work workOf(const std::function<void()>& operation)
{
    g_statements.clear();
    Work work{stepsOf(operation)};
    for (const auto& sql : std::exchange(g_statements, {}))
        EXPECT_EQ(sqlite3_exec(g_connection, ("EXPLAIN QUERY PLAN " + sql).c_str(), addPlanLine, &work.plans, nullptr),
                  SQLITE_OK)
            << sql;
    return work;
}

// Reading a whole table, or a whole draft, takes several steps for each of its rows.
constexpr int kFewSteps = 1500;

void expectLookup(const std::function<void()>& operation)
{
    const Work work = workOf(operation);
    EXPECT_LT(work.steps, kFewSteps);
    EXPECT_THAT(work.plans, HasSubstr("SEARCH"));
    EXPECT_THAT(work.plans, Not(ContainsRegex("SCAN (o|t|main|drafts)|tbl=\\?\\)")));
}

#ifdef __OPTIMIZE__
constexpr int kHosts = 100000;
#else
constexpr int kHosts = 4000;
#endif

class Plans : public DatabaseTest
{
protected:
    Plans() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection)); }
    ~Plans() override { sqlite3_reset_auto_extension(); }

    /// Ten hosts have each site, and the first of them is the parent of all ten.
    static void putHosts(Client& client, int begin, int end)
    {
        for (int i = begin; i < end; ++i)
            client.put("host", "h" + std::to_string(i),
                       {{"site", "s" + std::to_string(i / 10)},
                        {"rank", i},
                        {"active", true},
                        {"parent", refTo("h" + std::to_string(i / 10 * 10))},
                        {"location", client.make("location", "", {{"room", "r" + std::to_string(i)}})}});
        client.commit();
    }

    static void checkLookups(Client& client)
    {
        // The first statement that reads the draft's rows brings their copy in SQL up to date, once.
        client.select("name = 'h0'");

        const std::string parent = "parent\\Uid = '" + uidOf("h20") + "'";
        const auto prefixed = [](const std::string& prefix) {
            size_t rows = 0;
            for (int i = 0; i < kHosts; ++i)
                rows += std::to_string(i).starts_with(prefix);
            return rows;
        };
        constexpr auto kPost = EConditionForm::PostProcessing;
        const struct
        {
            std::string condition;
            size_t rows;
            EConditionForm form = EConditionForm::TableQuery;
        } cases[] = {
            {"Uid = '" + uidOf("h25") + "'", 1},
            {"name = 'h25'", 1},
            {"name IN {'h25','h26'}", 2},
            {"site = 's2'", 10},
            {"site IN {'s2','s3'}", 20},
            {"location\\room = 'r25' OR name = 'h26'", 2},
            {parent, 10},
            {parent + " AND NOT active = 'false'", 10},
            {"active = 'true' AND " + parent, 10},
            {"rank > 100 AND rank < 111", 10},
            {"rank > 100 AND NOT rank > 110 AND active", 10},
            {"rank < 5 OR rank > " + std::to_string(kHosts - 3), 7},
            {"name = 'h3999%'", prefixed("3999"), kPost},
            {"location\\room = 'r3999%' & active", prefixed("3999"), kPost},
            {"name > 'h3999' AND name < 'h4'", prefixed("3999") - 1},
            {"parent\\name = 'h20'", 10},
            {"@parent\\site = 's2'", 10},
            {"@parent\\location\\room = 'r3999%' | name = 'h1'", 1 + (kHosts > 39990 ? 10 : 0), kPost},
        };
        for (const auto& [condition, rows, form] : cases)
        {
            const CSelection selection{"hosts", condition, form};
            const CSelection count{"hosts", condition, form, {}, true};
            SCOPED_TRACE(condition);
            const size_t expected = rows;
            expectLookup([&] { EXPECT_EQ(namesOf(client.transaction.Query({{selection}})).size(), expected); });
            expectLookup([&] { client.transaction.Query({{count}}); });
        }

        // A row that was just read is read again from memory, so that each lookup asks for another.
        CObj object;
        const std::function<void()> operations[] = {
            [&] { client.get("h25"); },
            [&] { client.transaction.Get(object, "hosts", "h26"); },
            [&] { client.transaction.ComplyWithQuery(uidOf("h25"), "active", {}); },
            [&] {
                client.remove("h25");
                client.abort();
            },
        };
        for (const auto& operation : operations)
            expectLookup(operation);

        for (const auto* condition : {"", "active = 'true'"})
            for (const auto& order : {CQuery{{{"hosts", condition}}},
                                      CQuery{{{.table = "hosts", .condition = condition, .sortPaths = {"name"}}},
                                             {ESortDirection::Descending}}})
            {
                const Work page = workOf([&] {
                    client.transaction.Query({order.selections, order.directions, 20, 10});
                });
                EXPECT_THAT(page.plans, AllOf(HasSubstr("SEARCH"), Not(HasSubstr("TEMP B-TREE")))) << condition;
                EXPECT_LT(page.steps, kFewSteps) << condition;
            }
    }
};

} // namespace

TEST_F(Plans, UseAnIndexWithAndWithoutADraft)
{
    Client ann(*server, "ann");
    putHosts(ann, 0, kHosts * 3 / 4);
    ASSERT_EQ(ann.save(), vxS_OK);
    putHosts(ann, 20, 25);
    putHosts(ann, kHosts * 3 / 4, kHosts);
    checkLookups(ann);

    Client bob(*server, "bob");
    const Listener listener(*ann.database, &ann);
    putHosts(bob, 50, 51);
    EXPECT_LT(stepsOf([&] { bob.save(); }), 1000);

    ASSERT_EQ(ann.save(), vxS_OK);
    checkLookups(ann);

    // A page of a condition that most hosts meet reads the table in name order rather than the run of its index.
    const Work wide = workOf([&] {
        EXPECT_EQ(namesOf(ann.transaction.Query({{{"hosts", "rank > 5"}}, {}, 10, 10})).size(), 10U);
    });
    // The run is counted only as far as the square root of the page's end times the hosts: fewer steps than hosts.
    EXPECT_LT(wide.steps, kHosts);

    // A whole read of a run checks the run's width only once it has read some of its rows, and reads the table in
    // name order in its place when the run holds a quarter of the hosts or more: each host once, in name order.
    for (const int highest : {kHosts / 5, kHosts - 1})
    {
        Names expected;
        for (int i = 0; i <= highest; ++i)
            expected.push_back("h" + std::to_string(i));
        std::ranges::sort(expected);
        const Work whole = workOf([&] {
            EXPECT_EQ(namesOf(ann.transaction.Query({{{"hosts", "rank < " + std::to_string(highest + 1)}}})), expected);
        });
        EXPECT_THAT(whole.plans, HasSubstr(highest < kHosts / 4 ? "SEARCH main.terms" : "USING INDEX objects_by_name"))
            << highest;
    }

    // A page in the order of a field walks that field's index.
    for (const auto* path : {"rank", "site", "location\\room"})
        for (const auto direction : {ESortDirection::Ascending, ESortDirection::Descending})
        {
            const CQuery page{
                {{.table = "hosts", .condition = "NOT active = 'false'", .sortPaths = {path}}}, {direction}, 10, 10};
            const Work work = workOf([&] { EXPECT_EQ(namesOf(ann.transaction.Query(page)).size(), 10U); });
            EXPECT_THAT(work.plans, AllOf(HasSubstr("SEARCH t"), Not(HasSubstr("SCAN")))) << path;
            EXPECT_LT(work.steps, kFewSteps) << path;
        }

    restart();
    EXPECT_LT(stepsOf([&] { server->Open(""); }), 1000);
}
