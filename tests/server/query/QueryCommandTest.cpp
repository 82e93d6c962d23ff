/*
 * Sends query, get_page and drop_page requests to a running daemon and checks rows, error codes,
 * locks and notifications. The tests of Queries cover stored and written queries, their variants,
 * locking, and the agreement between watched and unwatched runs. The tests of Pages follow a paged
 * query from the reply that opens it, whose liveID later requests pass back as paged_query_id.
 * Locks and live queries belong to a connection, so tests that need to see them from outside open
 * a second Client.
 */
#include "QueryTest.h"

using testing::HasSubstr;

namespace
{

// A request for the stored query hosts_by_site, with the value for its one variable.
Json bySite(const std::string& site)
{
    return Json::object({{"query_id", "hosts_by_site"}, {"query_variables", Json::object({{"site", site}})}});
}

class Queries : public QueryTest
{
protected:
    void configure() override
    {
        // A stored query that cannot be parsed. The daemon still starts with it, and the error
        // 1205 only comes when a request asks for it by its id.
        addConfiguration("<QueryDefinitions><query><name>broken</name><expression>SELECT "
                         "FROM</expression></query></QueryDefinitions>");
    }

    // A query_read_only of 0 asks the server to lock the objects that the query finds.
    static Json locking(const std::string& uid)
    {
        return textQuery("SELECT * AS host FROM hosts WHERE Uid = '" + uid + "'").with("query_read_only", 0);
    }

    // Tries to take the lock from another connection, since the client under test may hold it
    // itself. If the try succeeds, that connection now has the lock, so it is rolled back before
    // the answer is given and the check leaves nothing behind.
    bool isLocked(const std::string& uid)
    {
        Client other(daemon);
        const bool refused = !other.call("query", locking(uid)).ok();
        other.must("rollback_session");
        return refused;
    }
};

TEST_F(Queries, ByIdRunWithTheVariablesOfEachRequest)
{
    const Reply reply = client->must("query", bySite("north"));
    EXPECT_TRUE(reply.isFinal());
    EXPECT_EQ(reply["message_type"], "result");
    EXPECT_EQ(rowsOf(reply["object"]["objects"], {"name", "address", "rank"}), (Rows{"gate,7,10", "web1,,9"}));

    // The variant replaces the rows of the stored query by their number: gate and web1 are in the
    // north, so it is 2.
    const Json count = Json::object({{"query_modifier_type", "count"}});
    EXPECT_EQ(objects(bySite("north").with("query_mod", count)).texts("count"), Rows{"2"});
    EXPECT_EQ(objects(bySite("south")).texts("name"), Rows{"web2"});
    // The type of a modifier is case-sensitive here. Written as Count it does not count, and the
    // row web2 comes back as it is.
    EXPECT_EQ(objects(bySite("south").with("query_mod", count.with("query_modifier_type", "Count"))).texts("name"),
              Rows{"web2"});
    // The text wins over the stored query when a request has both. No variable other is given, so
    // the value in parentheses, west, is used and the group idle is found.
    EXPECT_EQ(objects(bySite("south").with("query_string", "SELECT name FROM host_groups WHERE site = $other(west)"))
                  .texts("name"),
              Rows{"idle"});
}

TEST_F(Queries, WithBadInputGetTheirError)
{
    const std::string hosts = "SELECT name FROM hosts";
    // Put into the text as it stands, the quote would end the string and the rest would become a
    // second condition. The value has to be refused rather than pasted in.
    const Json quote = Json::object({{"site", "x' OR name > '"}});
    // Grows to 601 SELECTs, which parse but are too many to run.
    std::string longUnion = hosts;
    for (int i = 0; i < 600; ++i)
        longUnion += " UNION ALL " + hosts;

    // An empty text in a case checks the code alone, because every reply contains it. The filter
    // with the inner parentheses would close the pair put around it and yield a query that parses,
    // so it needs a check of its own before the text is joined.
    const struct
    {
        Json body;
        int code;
        std::string text;
    } cases[] = {
        {Json::object(), 1206, ""},
        {textQuery("SELECT name hosts"), 1205, "Failed to parse query [parse error ]"},
        {textQuery("SELECT #(name FROM hosts"), 1205, "macro preprocessing error: "},
        {Json::object({{"query_id", "broken"}}), 1205, ""},
        {Json::object({{"query_id", "nothing"}}), 51, "nothing"},
        {textQuery("SELECT name FROM nowhere"), 1201, "nowhere"},
        {textQuery(hosts + " WHERE colour = 'red'"), 1201, "colour"},
        {textQuery(hosts + " ORDER BY colour"), 1201, "colour"},
        {textQuery(longUnion), 1201, ""},
        {textQuery("SELECT name:shape FROM hosts"), 11, "shape"},
        {textQuery("SELECT * AS shape FROM hosts"), 56, "shape"},
        {textQuery("SELECT name FROM web_pages"), 1202, ""},
        {textQuery("SELECT name FROM CODE QUERY nobody"), 1202, "Query Handler does not exist"},
        {bySite("").with("query_variables", Json::list({"north"})), 1203, "Failed to deserialize Variable Vector"},
        {bySite("").with("query_variables", {}), 58, "Failed to extract novi query [hosts_by_site]"},
        {bySite("").with("query_variables", quote), 58, "INPUT Variable ERROR"},
        {textQuery(hosts + " WHERE site = $site LIMIT 1").with("query_variables", quote), 58, "INPUT Variable ERROR"},
        {textQuery(hosts + " UNION ALL " + hosts + " WHERE site = $site"), 58, "INPUT Variable ERROR"},
        {variant(hosts, "sum"), 1205, "Failed to re-parse query after applying modifiers"},
        {variant(hosts, "count", Json::object({{"query_filter", "rank = 1) OR (rank = 2"}})), 58, "filter"},
        {variant(hosts, "count", Json::object({{"query_filter", "rank ="}})), 1205, "Modified Query:"},
        {variant(hosts, "page", Json::object({{"query_sort_clause", "name LIMIT 1"}})), 58, "sort clause"},
        {textQuery(hosts).with("database", "other"), 2025, ""},
    };
    for (const auto& [body, code, text] : cases)
    {
        // Each request also asks to be live, which lets the end of the test see whether a failed
        // query was left watching.
        const Reply reply = client->call("query", body.with("live_query", 1));
        EXPECT_EQ(reply.code(), code) << reply;
        EXPECT_TRUE(reply.isFinal());
        EXPECT_THAT(reply.body().dump(), HasSubstr(text));
    }

    // Many of the failed queries read the table hosts, so a new host would be announced if one of
    // them were still live.
    client->create("host", Json::object({{"name", "unheard"}}));
    EXPECT_THAT(client->takeNotifications(), testing::IsEmpty());
}

TEST_F(Queries, WithoutALimitStillHaveTheirOffset)
{
    // The limit is the largest unsigned 32-bit number and stands for having none. Adding the
    // offset to it must not wrap around, or the rows after gate and spare would be lost.
    EXPECT_EQ(client->query("SELECT name FROM hosts LIMIT 4294967295 OFFSET 2").texts("name"), (Rows{"web1", "web2"}));
}

TEST_F(Queries, HaveVariants)
{
    // The condition is an OR, so it has to stay together when a filter is added. Three hosts match
    // it, and the filter leaves web1 and web2. Without parentheses around both parts spare would
    // slip in as a third. The LIMIT 1 plays no part in the variants.
    const std::string hosts = "SELECT name, site AS s FROM hosts WHERE rank = 2 OR rank > 5 ORDER BY rank LIMIT 1";
    // Three hosts and two groups, so the count runs over the joined rows and gives 5.
    const std::string both = "SELECT site FROM hosts WHERE rank > 0 UNION ALL SELECT site FROM host_groups";
    // Counted by its groups: four hosts with three different values of site give 3.
    const std::string grouped = "SELECT site AS s FROM hosts GROUP BY s";
    // A group-info groups by its first field unless query_group_count says more. With s and rank,
    // the two northern hosts share one row with an empty rank, and a count of 2 splits them into
    // ranks 10 and 9. An offset without a limit skips nothing, as the page case with offset 2 and
    // three rows shows.
    const struct
    {
        std::string text, type, modifiers;
        std::vector<std::string> members;
        Rows rows;
    } cases[] = {
        {hosts, "count", "{}", {"count"}, {"3"}},
        {hosts, "count", R"({"query_filter":"name LIKE 'web%' OR name = 'spare'"})", {"count"}, {"2"}},
        {both, "count", "{}", {"count"}, {"5"}},
        {grouped, "count", "{}", {"count"}, {"3"}},
        {grouped + " UNION ALL SELECT site FROM host_groups", "count", "{}", {"count"}, {"5"}},
        {hosts,
         "page",
         R"({"query_sort_clause":"s DESC, rank","query_limit":2,"query_offset":1})",
         {"name"},
         {"web1", "gate"}},
        {hosts, "page", R"({"query_offset":2})", {"name"}, {"gate", "web1", "web2"}},
        {"SELECT * AS host FROM hosts", "page", R"({"query_limit":1})", {"@class", "name"}, {"host,gate"}},
        {hosts,
         "group-info",
         R"({"query_field_names":"s, rank","query_sort_clause":"s DESC"})",
         {"s", "rank", "count"},
         {"south,,1", "north,,2"}},
        {hosts,
         "group-info",
         R"({"query_field_names":"s, rank","query_group_count":2})",
         {"s", "rank", "count"},
         {"north,10,1", "north,9,1", "south,2,1"}},
        {hosts, "group-info", R"({"query_field_names":"active"})", {"active", "count"}, {"true,1", ",2"}},
        {hosts, "distinct-vals", R"({"query_field_names":"parent"})", {"parent"}, {"", gate, web1}},
        {both,
         "group-info",
         R"({"query_field_names":"site","query_sort_clause":"site"})",
         {"site", "count"},
         {"north,3", "south,1", "west,1"}},
        {both,
         "distinct-vals",
         R"({"query_field_names":"site","query_sort_clause":"site DESC"})",
         {"site"},
         {"west", "south", "north"}},
    };
    for (const auto& [text, type, modifiers, members, rows] : cases)
        EXPECT_EQ(rowsOf(objects(variant(text, type, Json::parse(modifiers))), members), rows)
            << type << ' ' << modifiers << ' ' << text;
}

TEST_F(Queries, ThatCountOrPageDoNotBuildTheRowsThatTheySkip)
{
    // The comments of the first host are no number.
    const std::string text = "SELECT name, comments:int FROM hosts";
    // A plain run converts the comments of each row, so the first host makes it fail.
    EXPECT_EQ(client->call("query", textQuery(text)).code(), 9);
    // A count has no use for the values, so it gets past the same host.
    EXPECT_EQ(objects(variant(text, "count")).texts("count"), Rows{"4"});
    // Offset 1 steps over the first host before its columns are converted, and spare is the next
    // by name.
    EXPECT_EQ(objects(variant(text, "page", Json::object({{"query_limit", 1}, {"query_offset", 1}}))).texts("name"),
              Rows{"spare"});
}

TEST_F(Queries, LockAllTheirObjectsOrNone)
{
    // Matches gate and web1, which makes it possible to have one of the two locked by somebody
    // else.
    const Json north = textQuery("SELECT * AS host FROM hosts WHERE site = 'north'");
    // Neither leaving out query_read_only nor setting it to true takes a lock.
    objects(north);
    objects(north.with("query_read_only", "true"));
    EXPECT_FALSE(isLocked(gate));

    Client holder(daemon);
    holder.must("query", locking(web1));
    // gate is free and web1 is not. The request must give back what it already locked on the way
    // to the refusal, which the check of gate after it shows.
    const Reply refused = client->call("query", north.with("query_read_only", 0));
    EXPECT_EQ(refused.code(), 56);
    EXPECT_THAT(refused.body().dump(), HasSubstr("Locking Data"));
    EXPECT_FALSE(isLocked(gate));

    // Frees web1, so that the same request can now lock both.
    holder.must("rollback_session");
    objects(north.with("query_read_only", 0));
    EXPECT_TRUE(isLocked(gate));
    EXPECT_TRUE(isLocked(web1));
    EXPECT_FALSE(isLocked(web2));
}

TEST_F(Queries, ThatNobodyWatchesGiveTheRowsAndFailuresOfThoseThatAreWatched)
{
    // A watched query makes an object of each row, the others write its form straight from the stored row.
    for (const char* columns :
         {"name, site, rank, address, active:bool, comments",
          "name, rank:int, rank AS r:uint, uid, icon, ToolTip, misspelt",
          R"(name, @parent\name AS above, @parent\@parent\rank AS top:int, parent:ref)",
          R"(name, address AS name, location\room)", "name, tags:o_array<string>, @parent AS p:host", "name, rank:bool",
          "name, comments:int", "name, ToolTip:int", "rank:int, name:int"})
    {
        // Some of these column lists fail, such as rank:bool, and then the two ways must fail
        // alike. The order by name makes both meet the same row first.
        const Json query = textQuery(std::string("SELECT ") + columns + " FROM hosts ORDER BY name");
        const Reply sent = client->call("query", query);
        const Reply watched = client->call("query", query.with("live_query", 1));
        // The schema of a new class comes with the first reply that has it.
        const auto answerOf = [](const Reply& reply) { return reply.body().with("liveID", {}).with("Schema", {}); };
        // The liveID is blanked because only the watched reply has one, and the rest has to be
        // equal to the last member.
        EXPECT_EQ(answerOf(sent), answerOf(watched)) << columns;
        // The status stands outside the body, so it needs its own comparison.
        EXPECT_EQ(sent.line["status"], watched.line["status"]) << columns;
    }
}

TEST_F(Queries, ThatNobodyWatchesFailWholeWhicheverBatchOfTheReplyHoldsTheRowThatFails)
{
    // Their replies are written a few hundred rows at a time.
    constexpr int kHosts = 600;
    std::vector<Json> hosts;
    // Adding 1000 and cutting off the first digit pads the number: host 7 becomes 1007 and then
    // row007. Sorting by name is then the same as sorting by number, and a row's place in the
    // reply is known.
    for (int host = 0; host < kHosts; ++host)
        hosts.push_back(Json::object({{"@class", "host"},
                                      {"@uid", vxCreateUid()},
                                      {"name", "row" + std::to_string(1000 + host).substr(1)},
                                      {"site", "rows"},
                                      {"comments", std::to_string(host)}}));
    client->must("update_objects", Client::updateBody(hosts));
    client->save();

    const Json query = textQuery("SELECT name, comments:int FROM hosts WHERE site = 'rows' ORDER BY name");
    // The expected reply is the same for each place of the bad row and has no rows in it, even if
    // hundreds were written before.
    const Json failure = Json::parse(R"({"result_code":"9",
        "err_string":"The field 'comments' takes a signed 32-bit number, not 'x'"})");
    // The first row, one shortly after it, one in the middle and the very last, so that the
    // failure falls at the start, inside and at the end of the reply.
    for (const int row : {0, 3, kHosts / 2, kHosts - 1})
    {
        // Only this row gets comments that are no number. It is saved because the unwatched run
        // reads stored rows.
        client->update(hosts[row].with("comments", "x"));
        client->save();
        const Reply sent = client->call("query", query);
        EXPECT_FALSE(sent.ok()) << row;
        EXPECT_TRUE(sent.isFinal()) << row;
        EXPECT_EQ(sent.body(), failure) << row;
        EXPECT_EQ(sent.line["status"], client->call("query", query.with("live_query", 1)).line["status"]) << row;

        // Nothing of the rows written before the failure is left on the connection.
        client->update(hosts[row]);
        client->save();
        // Braces turn the constant into a size_t without a narrowing error, which works only as
        // long as kHosts is constexpr.
        EXPECT_EQ(objects(query).size(), size_t{kHosts}) << row;
    }
}

TEST_F(Queries, ThatAreLiveReadAPatternAsTheirRunDid)
{
    // With an equals sign the percent sign is an ordinary character, so this query waits for a
    // host that is really called db%.
    const Reply literal =
        client->must("query", textQuery("SELECT name FROM hosts WHERE name = 'db%'").with("live_query", 1));
    const Reply pattern =
        client->must("query", textQuery("SELECT name FROM hosts WHERE name LIKE 'db%'").with("live_query", 1));
    // A live query stays open for notifications, so its first reply is not the final one.
    EXPECT_FALSE(literal.isFinal());
    EXPECT_THAT(literal["liveID"].text(), testing::StartsWith("LQ-"));

    client->create("host", Json::object({{"name", "db1"}}));
    const auto messages = client->takeNotifications();
    ASSERT_EQ(messages.size(), 1u);
    // The new host db1 fits only the pattern. A second message would mean that the literal was
    // matched as a pattern when the change was checked.
    EXPECT_EQ(messages[0].id(), pattern.id());
}

class Pages : public QueryTest
{
protected:
    // Asks for a live page of all host names. The given members are set last and replace the
    // defaults, which lets a case turn live_query off or bring its own query_mod.
    Reply getPage(const Json& members)
    {
        Json body = variant("SELECT name FROM hosts", "page").with("live_query", 1);
        for (const auto& name : members.memberNames())
            body = body.with(name, members[name]);
        return client->call("get_page", body);
    }

    // Both ids are passed on as they are, so an empty one can stand for an id that is not given.
    Reply dropPage(const Json& queryId, const Json& pageId)
    {
        return client->call("drop_page", Json::object({{"paged_query_id", queryId}, {"server_page_id", pageId}}));
    }
};

TEST_F(Pages, FillTheGapsBetweenThoseThatTheClientHolds)
{
    // No paged_query_id is given, so this opens a paged query. By name the hosts are gate, spare,
    // web1 and web2 at 0 to 3, and the page runs from 2 to the end.
    const Reply first = getPage(Json::object({{"request_index", 2}}));
    EXPECT_TRUE(first.isFinal());
    EXPECT_EQ(rowsOf(Json::list({first.body()}), {"message_type", "page_start", "server_page_id"}),
              Rows{"result,2,P-0"});
    EXPECT_EQ(first["object"]["objects"].texts("name"), (Rows{"web1", "web2"}));

    const Json same = Json::object({{"paged_query_id", first["liveID"]}});
    // Index 1 lies in the gap before the page already held. The new page starts at 0 and stops
    // short of 2, so no row is sent twice.
    const Reply before = getPage(same.with("request_index", 1));
    EXPECT_EQ(rowsOf(Json::list({before.body()}), {"liveID", "page_start", "server_page_id"}),
              Rows{first["liveID"].text() + ",0,P-1"});
    EXPECT_EQ(before["object"]["objects"].texts("name"), (Rows{"gate", "spare"}));

    // Index 3 is part of P-0, which the client still holds, so asking for it is an error until
    // that page is dropped.
    EXPECT_EQ(getPage(same.with("request_index", 3)).code(), 68);
    EXPECT_EQ(dropPage(first["liveID"], "P-0").code(), 0);
    // The page is gone after the first drop, and dropping it again fails with the code of a bad
    // page request.
    EXPECT_EQ(dropPage(first["liveID"], "P-0").code(), 68);
    // With P-0 dropped the index is free again, and the new page begins right at it.
    EXPECT_EQ(getPage(same.with("request_index", 3))["object"]["objects"].texts("name"), Rows{"web2"});
}

TEST_F(Pages, NeedAnIndexAndAQueryToBelongTo)
{
    // An id that is given but unknown gets 53, while a missing one gets 1204 before anything is
    // looked up.
    EXPECT_EQ(dropPage("PQ-0", "P-0").code(), 53);
    EXPECT_EQ(dropPage("PQ-0", {}).code(), 1204);
    EXPECT_EQ(dropPage({}, "P-0").code(), 1204);

    // Only the case without request_index gets 2021. Index 4 is just past the last of the four
    // hosts, so there is nothing to start a page with.
    const std::pair<const char*, int> cases[] = {
        {"{}", 2021},
        {R"({"request_index":0,"live_query":0})", 68},
        {R"({"request_index":0,"paged_query_id":"PQ-77"})", 68},
        {R"({"request_index":0,"query_string":"","query_id":"nothing"})", 51},
        {R"({"request_index":0,"query_mod":{}})", 1205},
        {R"({"request_index":4})", 68},
        {R"({"request_index":0,"request_uid":"any"})", 68},
    };
    for (const auto& [members, code] : cases)
        EXPECT_EQ(getPage(Json::parse(members)).code(), code) << members;

    // Those that opened a paged query closed it again, so their ids lead nowhere.
    for (const char* id : {"PQ-0", "PQ-1", "PQ-2", "PQ-3"})
        EXPECT_THAT(getPage(Json::object({{"request_index", 0}, {"paged_query_id", id}}))["err_string"].text(),
                    HasSubstr("Unable to locate"));
}

TEST_F(Pages, ThatFailLeaveNoLocks)
{
    const Json locking = Json::parse(R"({"query_string":"SELECT * AS host FROM hosts","query_read_only":0})");
    // Opened read-only, so it holds no lock of its own. Its page covers index 3, which a later
    // page can then run into.
    const Reply first = getPage(locking.with("request_index", 3).with("query_read_only", 1));

    // The objects are locked before it turns out that the page, of a query that now starts elsewhere, overlaps.
    const Json same = locking.with("paged_query_id", first["liveID"]).with("request_index", 0);
    // Turns the order round, so the page already held no longer fits the rows of the new run.
    const Json reversed = Json::parse(R"({"query_modifier_type":"page","query_sort_clause":"name DESC"})");
    EXPECT_FALSE(getPage(same.with("query_mod", reversed)).ok());
    EXPECT_FALSE(getPage(same.with("live_query", 0)).ok());
    // A new connection locks every host. This succeeds only if neither failed request above kept a
    // lock.
    Client(daemon).must("query", textQuery("SELECT * AS host FROM hosts").with("query_read_only", 0));
}

} // namespace
