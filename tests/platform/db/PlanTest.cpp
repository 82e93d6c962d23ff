// What an operation costs is counted in steps of SQLite's virtual machine, which no clock disturbs.

#include "Fixture.h"

#include <sqlite3.h>

using namespace novix;
using namespace std::string_literals;

namespace
{

struct Work
{
    int steps = 0;
    int sorts = 0;
};

Work g_work;

int countStatement(unsigned, void*, void* statement, void*)
{
    g_work.steps += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
    g_work.sorts += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_SORT, 1);
    return 0;
}

int watchConnection(sqlite3* connection, char**, const sqlite3_api_routines*)
{
    return sqlite3_trace_v2(connection, SQLITE_TRACE_PROFILE, countStatement, nullptr);
}

Work workOf(const std::function<void()>& operation)
{
    g_work = {};
    operation();
    return g_work;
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
                        {"active", true},
                        {"parent", refTo("h" + std::to_string(i / 10 * 10))},
                        {"location", client.make("location", "", {{"room", "r" + std::to_string(i)}})}});
        client.commit();
    }

    static void checkLookups(Client& client)
    {
        // Reading a whole table, or a whole draft, takes several steps for each of its rows.
        constexpr int kFewSteps = 1500;
        const std::string parent = "parent\\Uid = '" + uidOf("h20") + "'";
        const std::pair<std::string, size_t> cases[] = {
            {"Uid = '" + uidOf("h25") + "'", 1},
            {"name = 'h25'", 1},
            {"name IN {'h25','h26'}", 2},
            {"site = 's2'", 10},
            {"site IN {'s2','s3'}", 20},
            {"location\\room = 'r25' OR name = 'h26'", 2},
            {parent, 10},
            {parent + " AND NOT active = 'false'", 10},
            {"active = 'true' AND " + parent, 10},
        };
        for (const auto& [condition, rows] : cases)
        {
            const CSelection selection{"hosts", condition};
            const CSelection count{"hosts", condition, {}, {}, true};
            Names names;
            EXPECT_LT(workOf([&] { names = namesOf(client.transaction.Query({{selection}})); }).steps, kFewSteps)
                << condition;
            EXPECT_LT(workOf([&] { client.transaction.Query({{count}}); }).steps, kFewSteps) << condition;
            EXPECT_EQ(names.size(), rows) << condition;
        }

        CObj object;
        const std::function<void()> operations[] = {
            [&] { client.get("h25"); },
            [&] { client.transaction.Get(object, "hosts", "h25"); },
            [&] { client.transaction.ComplyWithQuery(uidOf("h25"), "active", {}); },
            [&] { client.remove("h25"); },
            [&] { client.abort(); },
        };
        for (const auto& operation : operations)
            EXPECT_LT(workOf(operation).steps, kFewSteps) << &operation - operations;

        for (const auto* condition : {"", "active = 'true'"})
            for (const auto& order : {CQuery{{{"hosts", condition}}},
                                      CQuery{{{.table = "hosts", .condition = condition, .sortPaths = {"name"}}},
                                             {ESortDirection::Descending}}})
            {
                const Work page = workOf([&] {
                    client.transaction.Query({order.selections, order.directions, 20, 10});
                });
                EXPECT_EQ(page.sorts, 0) << condition;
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
    EXPECT_LT(workOf([&] { bob.save(); }).steps, 1000);

    ASSERT_EQ(ann.save(), vxS_OK);
    checkLookups(ann);

    restart();
    EXPECT_LT(workOf([&] { server->Open(""); }).steps, 1000);
}
