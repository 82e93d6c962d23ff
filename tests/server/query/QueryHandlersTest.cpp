/*
 * Runs queries that components of the library query_test_components answer instead of the stored
 * tables. Some are chosen by the kinds of the tables in the query, others are named in it after
 * CODE QUERY. The components repeat what they were given in their rows, so a test can read from
 * the reply which one ran and with what. The variables table and describe, set by over(), steer
 * the code queries.
 */
#include "QueryTest.h"

namespace
{

// Names a component by its id. The component gives the rows and their order, and the server does
// the rest, such as sorting, limits and paths.
const std::string kFromCode = " FROM CODE QUERY A0000000-A000-A000-A000-A00000000001";

class QueryHandlers : public QueryTest
{
protected:
    void configure() override { daemon.addLibrary("query_test_components"); }

    // The value for table tells a code query whose objects to give, and describe which field to
    // describe. Other handlers see them as ordinary variables.
    static Json over(const std::string& table, const std::string& text, const Json& describe = {})
    {
        return textQuery(text).with("query_variables", Json::object({{"table", table}, {"describe", describe}}));
    }
};

TEST_F(QueryHandlers, AreChosenByTheKindsOfTheTables)
{
    // One handler answers the whole union, even when the tables are of different kinds. A cached
    // table outranks a web table, and the table HXM_a outranks both, wherever they stand in the
    // text.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"web_a"}, "web"},
        {{"hosts", "ext_a", "web_a"}, "web"},
        {{"web_a", "cached_web_a"}, "cached"},
        {{"cached_web_a", "HXM_a", "web_a"}, "services"},
    };
    for (const auto& [tables, handler] : cases)
    {
        std::string text;
        // The inner parentheses matter: they make a std::string first, since two plain literals
        // cannot be added.
        for (const auto& table : tables)
            text += (text.empty() ? "" : " UNION ALL ") + ("SELECT name, comments FROM " + table);
        // Each handler gives its own name as its only row, so a single name also shows that no
        // second handler ran.
        EXPECT_EQ(client->query(text + " ORDER BY name").texts("name"), Rows{handler}) << text;
    }
}

TEST_F(QueryHandlers, MayGiveFrameworkObjects)
{
    // The variable is filled in before the handler sees the condition: it gets a IN {'x'}, with
    // braces for the list.
    const Reply live =
        client->must("query", over("x", "SELECT * AS host FROM web_a WHERE a IN ($table)").with("live_query", 1));
    EXPECT_FALSE(live.isFinal());
    EXPECT_EQ(rowsOf(live["object"]["objects"], {"@class", "comments"}),
              Rows{"host,all; query_string: a IN {'x'}; query_table_name: web_a"});

    // The handler is told where the page starts. It can begin at 30 although no earlier page was
    // ever fetched.
    const Reply page = client->must(
        "get_page",
        variant("SELECT name, comments FROM web_a", "page").with("live_query", 1).with("request_index", 30));
    EXPECT_EQ(page["page_start"], "30");
    EXPECT_THAT(page["object"]["objects"].at(0)["comments"].text(), testing::StartsWith("from 30;"));
}

TEST_F(QueryHandlers, MayAnswerLater)
{
    // Carries both what a query and what a get_page needs, so the same request serves the two
    // subjects.
    const Json request = variant("SELECT name FROM ext_a", "page").with("live_query", 1).with("request_index", 0);
    for (const char* subject : {"query", "get_page"})
    {
        const Reply reply = client->must(subject, request);
        EXPECT_EQ(reply["message_type"], "late");
        EXPECT_TRUE(reply.isFinal());
    }
    // The late reply is final even though the request asked to be live, so nothing may follow it.
    EXPECT_THAT(client->takeNotifications(), testing::IsEmpty());
}

TEST_F(QueryHandlers, GiveTheRowsOfCodeQueries)
{
    // The component gives web2, web1 and gate, and LIMIT 1, 5 skips one of them. Sorting by above
    // compares numbers: gate has no parent and comes first, then web2 with 9 and web1 with 10. As
    // text, 10 would come before 9. In a union the counts of both sides add up, 2 groups and 3
    // hosts.
    const std::pair<std::string, Rows> cases[] = {
        {"SELECT name" + kFromCode, {"web2", "web1", "gate"}},
        {"SELECT * AS host" + kFromCode + " LIMIT 1, 5", {"web1", "gate"}},
        {"SELECT name" + kFromCode + " ORDER BY rank DESC LIMIT 2", {"gate", "web1"}},
        {R"(SELECT name, @parent\rank AS above)" + kFromCode + " ORDER BY above", {"gate", "web2", "web1"}},
        {"SELECT name FROM CODE QUERY A0000000-A000-A000-A000-A00000000002", {"spare"}},
        {"SELECT count(*)" + kFromCode, {"3"}},
        {"SELECT count(*) FROM host_groups UNION ALL SELECT count(*)" + kFromCode, {"5"}},
        {"SELECT name FROM host_groups UNION ALL SELECT site" + kFromCode + " ORDER BY name DESC",
         {"south", "north", "north", "idle", "front"}},
    };
    // A count has no name in the text, so its column is read as count.
    for (const auto& [text, rows] : cases)
        EXPECT_EQ(objects(over("hosts", text)).texts(text.starts_with("SELECT count") ? "count" : "name"), rows)
            << text;
}

TEST_F(QueryHandlers, CountAndPageCodeQueriesButAddNothingToTheirRows)
{
    // The query always has an order by rank, which lets the page cases show that a variant drops
    // it.
    const auto ofCode = [&](const std::string& type, const Json& modifiers = Json::object()) {
        return over("hosts", "SELECT name" + kFromCode + " ORDER BY rank")
            .with("query_mod", modifiers.with("query_modifier_type", type));
    };
    const Json page = Json::object({{"query_sort_clause", "name"}, {"query_limit", 2}, {"query_offset", 1}});
    EXPECT_EQ(objects(ofCode("count")).texts("count"), Rows{"3"});
    // By name the rows are gate, web1 and web2, and offset 1 leaves the last two.
    EXPECT_EQ(objects(ofCode("page", page)).texts("name"), (Rows{"web1", "web2"}));
    // A variant drops the query's own order, and then the rows keep the order of the code query's component.
    const Reply paged = client->must("get_page", ofCode("page").with("live_query", 1).with("request_index", 0));
    EXPECT_EQ(paged["object"]["objects"].texts("name"), (Rows{"web2", "web1", "gate"}));
    const Rows plain = objects(over("hosts", "SELECT name" + kFromCode)).texts("name");
    // A smaller limit must cut the same sequence short, not choose other rows.
    for (const int limit : {1, 2})
        EXPECT_EQ(objects(ofCode("page", Json::object({{"query_limit", limit}}))).texts("name"),
                  Rows(plain.begin(), plain.begin() + limit))
            << limit;

    const Json name = Json::object({{"query_field_names", "name"}});
    // The server can count, sort and cut what a component gives, but a filter or a grouping would
    // have to go into the component's own query, so these are refused with 58.
    for (const Json& refused : {ofCode("count", Json::object({{"query_filter", "rank = 2"}})),
                                ofCode("page", page.with("query_filter", "rank = 2")), ofCode("group-info", name),
                                ofCode("distinct-vals", name)})
        EXPECT_EQ(client->call("query", refused).code(), 58) << refused;
    // The component is looked for under a variant too, and a missing one keeps its code 1202.
    EXPECT_EQ(client->call("query", variant("SELECT name FROM CODE QUERY nobody", "count")).code(), 1202);
}

TEST_F(QueryHandlers, DecideWhatJoinsALiveCodeQuery)
{
    // The query names no table, so the server cannot tell by itself which new objects belong to
    // it. The component says yes to the host and no to the group, and one message comes.
    client->must("query", over("hosts", "SELECT name" + kFromCode + " ORDER BY name").with("live_query", 1));
    client->create("host", Json::object({{"name", "new"}}));
    client->create("host_group", Json::object({{"name", "elsewhere"}}));

    const auto messages = client->takeNotifications();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["object"]["name"], "new");
}

TEST_F(QueryHandlers, WhoseRowsCannotBeSentLeaveOnlyTheEarlierRunLive)
{
    const Json query = over("hosts", "SELECT name" + kFromCode).with("live_query", 1);
    // The same query runs live first. The failing run after it differs only in its variables and
    // must not disturb it.
    const Reply earlier = client->must("query", query);
    // The variable cut_off makes the component give rows that cannot be sent.
    const Json cutOff = Json::object({{"table", "hosts"}, {"cut_off", 1}});
    EXPECT_FALSE(client->call("query", query.with("query_variables", cutOff)).ok());

    client->create("host", Json::object({{"name", "new"}}));
    const auto messages = client->takeNotifications();
    ASSERT_EQ(messages.size(), 1u);
    // One message with the id of the earlier run shows both that it is still live and that the
    // failed one is not.
    EXPECT_EQ(messages[0].id(), earlier.id());
    EXPECT_EQ(messages[0]["message_type"], "object_add");
}

TEST_F(QueryHandlers, MayDescribeFieldsAndAttachValues)
{
    const std::string text = "SELECT attributes" + kFromCode;
    // The attributes come as one text, with a # between name and value and a _ between the pairs:
    // nillable is true and the type is vxo:num.
    EXPECT_EQ(objects(over("hosts", text, "rank")).at(0)["attributes"], "nillable#true_type#vxo:num");
    EXPECT_EQ(objects(over("hosts", text, "tags")).at(0)["attributes"],
              "maxOccurs#unbounded_minOccurs#0_type#vxo:string");
    // A field that exists but cannot be described gets 21, and an unknown one 46.
    EXPECT_EQ(client->call("query", over("hosts", text, "location")).code(), 21);
    EXPECT_EQ(client->call("query", over("hosts", text, "colour")).code(), 46);
}

TEST_F(QueryHandlers, FailWithTheirOwnCodes)
{
    // No variables are sent here, and the component's own error code has to reach the client
    // unchanged.
    EXPECT_EQ(client->call("query", textQuery("SELECT name" + kFromCode + " LIMIT 1")).code(), 4242);
    EXPECT_EQ(client->call("query", over("host_groups", "SELECT name" + kFromCode)).code(), 55);

    // The server's own handlers are no code queries.
    for (const std::string own : {"7264FBE6-BB25-43d5-904D-BEEFE0B559AA", "8E00E482-D69B-492f-9C22-DA2A91E02E2E",
                                  "9212EF65-C937-4c20-949B-12BBB3C8B394"})
        EXPECT_EQ(client->call("query", textQuery("SELECT name FROM CODE QUERY " + own + " LIMIT 1")).code(), 1202)
            << own;
}

} // namespace
