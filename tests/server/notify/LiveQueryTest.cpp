/*
 * Checks which messages live queries send as rows enter, change and leave them, and to whom. A
 * watcher runs a query live, a session drafts or saves changes to hosts, and the messages taken
 * afterwards are compared in order. Later tests cover identity: when two runs share a live ID, and
 * what a stop or a rollback ends. Two fixtures load a test library before the daemon runs, one for
 * code queries and one for a command that tests an object against a query. Taking messages also
 * empties what is pending, so each check sees only what came since the last.
 */
#include "Watcher.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

using LiveQueries = DaemonTest;

const std::string kNorth = "SELECT name, rank:int FROM hosts WHERE site = 'north'";
// Used only by the LiveCodeQueries tests, whose fixture adds the test library.
const std::string kCodeQuery = "SELECT name FROM CODE QUERY A0000000-A000-A000-A000-A000000000F1";

class LiveCodeQueries : public DaemonTest
{
    void configure() override { daemon.addLibrary("notify_test_components"); }
};

/// Has the command "comply" ask whether a host belongs to every host (tests/server/notify/components).
class Compliance : public testing::Test
{
protected:
    // The library and the command file have to be in place before the daemon starts.
    void SetUp() override
    {
        daemon.addLibrary("notify_test_components");
        daemon.state().write("conf/zel_commands.xml", R"(<vxs:zel_commands xmlns:vxs="urn:zel:schema">
            <vxs:zel_command commandID="comply" handlerProgID="test.comply" argSchema="host" replySchema="host"/>
            </vxs:zel_commands>)");
        // Tracing is on because the test looks for the error in the daemon's trace as well as in
        // the reply.
        daemon.start({"ZEL_TRACE=1"});
    }

    Daemon daemon;
};

} // namespace

TEST_F(LiveQueries, ShowADraftOnlyToItsOwnSession)
{
    Watcher editor(daemon), other(daemon), reader(daemon, "read");
    for (Watcher* watcher : {&editor, &other, &reader})
        watcher->watch(kNorth);

    editor.addHost("web1", R"({"site":"north"})");
    EXPECT_THAT(editor.takeSummary(), ElementsAre("object_add web1"));
    EXPECT_THAT(other.takeSummary(), IsEmpty());
    EXPECT_THAT(reader.takeSummary(), IsEmpty());

    // The editor heard of the host when it was drafted, so its own save brings it nothing new,
    // while the other two sessions first see the row now.
    editor.save();
    EXPECT_THAT(editor.takeSummary(), IsEmpty());
    EXPECT_THAT(other.takeSummary(), ElementsAre("object_add web1"));
    EXPECT_THAT(reader.takeSummary(), ElementsAre("object_add web1"));
}

TEST_F(LiveQueries, SendTheirMessagesOnTheQuerysRequest)
{
    // An exclusive connection works on the public side, and may name its database by the empty default.
    Watcher client(daemon, "exclusive");
    const Reply first =
        client.must("query", Json::object({{"database", ""}, {"query_string", kNorth}, {"live_query", 1}}));
    EXPECT_FALSE(first.isFinal());
    EXPECT_EQ(first["liveID"], "LQ-0");

    const Json host = client.addHost("web1", R"({"site":"north"})");
    client.update(host.with("rank", 2));
    // The comments are not among the selected columns, so this update sends no message.
    client.update(host.with("rank", 2).with("comments", "not selected"));
    // The row stops meeting the condition, which the client hears as a delete although the host
    // still exists.
    client.update(host.with("rank", 2).with("site", "south"));
    EXPECT_EQ(client.stop("LQ-0").body(), Json::parse(R"({"result_code":"0","liveID":"LQ-0"})"));
    // The host is back in the north, but the query has been stopped, so nothing may follow the end
    // message.
    client.update(host);

    const auto messages = client.takeNotifications();
    // Add, update, delete and end: five changes and a stop give four messages, since the
    // unselected comments and the change after the stop are silent.
    ASSERT_EQ(messages.size(), 4u);
    for (const auto& message : messages)
    {
        EXPECT_EQ(message.id(), first.id());
        EXPECT_EQ(message["liveID"], "LQ-0");
        // Compares addresses, so that just the last message may close the request.
        EXPECT_EQ(message.isFinal(), &message == &messages.back());
    }
    EXPECT_THAT(messages[0].body().memberNames(),
                ElementsAre("result_code", "object_type", "object", "message_type", "liveID", "main_uid"));
    EXPECT_EQ(messages[0]["message_type"], "object_add");
    EXPECT_EQ(messages[0]["object_type"], first["object"]["type"]);
    EXPECT_EQ(messages[1]["message_type"], "object_update");
    EXPECT_EQ(messages[1]["object"]["rank"], "2");
    EXPECT_EQ(messages[2].body(),
              Json::object({{"message_type", "object_delete"}, {"main_uid", host["@uid"]}, {"liveID", "LQ-0"}}));
    EXPECT_EQ(messages[3].body(), Json::parse(R"({"message_type":"end_message","liveID":"LQ-0"})"));
}

TEST_F(LiveQueries, FollowAReferenceThatMovesToAnObjectWithEqualFields)
{
    Watcher client(daemon);
    const Json before = client.addHost("before", R"({"site":"north"})");
    const Json after = client.addHost("after", R"({"site":"north"})");
    const Json child = client.addHost("child").with("parent", before["@uid"]);
    client.update(child);
    client.watch(R"(SELECT name, @parent\site FROM hosts WHERE name = 'child')");

    // Both parents have the site "north", so the row looks the same and no message is due. The
    // query still has to switch the object it follows, which the next two updates show.
    client.update(child.with("parent", after["@uid"]));
    // The child no longer refers to this parent, so its change is silent.
    client.update(before.with("site", "east"));
    EXPECT_THAT(client.takeSummary(), IsEmpty());
    client.update(after.with("site", "south"));
    EXPECT_THAT(client.takeSummary(), ElementsAre("object_update child"));
}

TEST_F(LiveQueries, ShowNothingThroughADraftedReferenceWhileItsTargetIsGone)
{
    Watcher drafter(daemon), other(daemon);
    const Json parent = other.addHost("parent", R"({"site":"north"})");
    other.save();
    // The child and its reference exist only in the drafter's session, while the parent is saved
    // and later removed by another session.
    drafter.update(drafter.addHost("child").with("parent", parent["@uid"]));
    const std::string query = R"(SELECT name, @parent\site FROM hosts WHERE name = 'child')";
    drafter.watch(query);

    other.remove(parent["@uid"].text());
    other.save();
    // A plain query has to agree with the live one: the row stays, but its site is missing rather
    // than left at "north".
    EXPECT_FALSE(drafter.query(query).at(0)["site"].exists());
    // Updating the removed host brings it back under the same UID, and the drafted reference finds
    // it again.
    other.update(parent.with("site", "south"));
    other.save();

    const auto messages = drafter.takeNotifications();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_FALSE(messages[0]["object"]["site"].exists());
    EXPECT_EQ(messages[1]["object"]["site"], "south");
}

TEST_F(LiveQueries, HearASaveEachAsItsOwnViewShowsIt)
{
    Watcher saver(daemon), first(daemon), second(daemon), drafter(daemon);
    const Json parent = saver.addHost("parent", R"({"site":"north"})");
    const Json child = saver.addHost("child").with("parent", parent["@uid"]);
    saver.update(child);
    saver.save();
    for (Watcher* watcher : {&first, &second, &drafter})
        watcher->watch(R"(SELECT name, rank:int, @parent\site FROM hosts WHERE @parent\site = 'north')");
    // The draft hides the saved site in this session alone, so the child leaves the drafter's
    // result and stays in the others'.
    drafter.update(parent.with("site", "east"));
    EXPECT_THAT(drafter.takeSummary(), ElementsAre("object_delete"));

    saver.update(child.with("rank", 7));
    saver.save();
    // The saved rank reaches no row in the drafter's view, because its own draft still puts the
    // parent in the east.
    EXPECT_THAT(drafter.takeSummary(), IsEmpty());
    const auto heardFirst = first.takeNotifications();
    const auto heardSecond = second.takeNotifications();
    ASSERT_EQ(heardFirst.size(), 1u);
    ASSERT_EQ(heardSecond.size(), 1u);
    const Json row = heardFirst[0]["object"];
    EXPECT_EQ(row["rank"], "7");
    EXPECT_EQ(row["site"], "north");
    // Each session names the row by a live object of its own.
    EXPECT_NE(row["@live_id"], heardSecond[0]["object"]["@live_id"]);
    // The live ID is replaced by the other session's, so the comparison covers everything else in
    // the row.
    EXPECT_EQ(row.with("@live_id", heardSecond[0]["object"]["@live_id"]), heardSecond[0]["object"]);
}

TEST_F(LiveQueries, JudgeASavedRowEachByItsOwnCondition)
{
    Watcher saver(daemon), north(daemon), notSouth(daemon), northRanks(daemon);
    const Json host = saver.addHost("web1", R"({"site":"north","rank":1})");
    saver.save();
    north.watch("SELECT name FROM hosts WHERE site = 'north'");
    notSouth.watch("SELECT name, site FROM hosts WHERE site <> 'south'");
    northRanks.watch(kNorth);

    // From north to east: the two conditions for "north" fail and give deletes, while "not south"
    // still holds and gives an update. One saved row thus has a different outcome for each
    // condition.
    saver.update(host.with("site", "east"));
    saver.save();
    EXPECT_THAT(north.takeSummary(), ElementsAre("object_delete"));
    EXPECT_THAT(notSouth.takeSummary(), ElementsAre("object_update web1"));
    EXPECT_THAT(northRanks.takeSummary(), ElementsAre("object_delete"));
}

TEST_F(LiveQueries, LoseARowThatLeavesThemAsItStopsFittingItsColumns)
{
    Watcher client(daemon);
    const Json host = client.addHost("web1", R"({"site":"7","rank":1})");
    client.watch("SELECT name, site:int FROM hosts WHERE rank = 1");

    // The new site cannot be read as an int, but the rank of 2 has already put the row outside the
    // condition. It has to leave as a normal delete, and not stay behind because its columns
    // cannot be formed.
    client.update(host.with("site", "no number").with("rank", 2));
    // With site "7" and rank 1 restored, the row fits again and comes back as an add.
    client.update(host);
    EXPECT_THAT(client.takeSummary(), ElementsAre("object_delete", "object_add web1"));
}

TEST_F(LiveQueries, NameTheLiveObjectOfARowThatMovesToAnotherOperandsColumns)
{
    Watcher client(daemon);
    const Json host = client.addHost("web1", R"({"site":"north","rank":0})");
    // The operands select the same two columns in opposite order, so a row's columns tell which
    // operand it came through.
    client.watch(
        "SELECT name, site FROM hosts WHERE site = 'north' UNION ALL SELECT site, name FROM hosts WHERE rank = 1");

    // The host leaves the first operand and enters the second in one change, where its site
    // "south" appears under "name".
    client.update(host.with("site", "south").with("rank", 1));
    const auto messages = client.takeNotifications();
    // Just the last message is checked, as it shows the row in its final state; earlier ones are
    // left open.
    ASSERT_FALSE(messages.empty());
    const Reply& last = messages.back();
    EXPECT_EQ(last["message_type"], "object_update");
    EXPECT_EQ(last["object"]["name"], "south");
    EXPECT_TRUE(last["object"]["@live_id"].text().starts_with("LO-")) << last;
}

TEST_F(LiveQueries, AnswerAndHearEveryRowOfAReplyThatIsWrittenInBatches)
{
    // Hundreds of rows make a batch of a live query's reply.
    constexpr int kHosts = 700;
    Watcher client(daemon);
    std::vector<Json> hosts;
    for (int host = 0; host < kHosts; ++host)
        hosts.push_back(Json::object({{"@class", "host"},
                                      {"@uid", vxCreateUid()},
                                      {"name", "web" + std::to_string(1000 + host).substr(1)},
                                      {"site", "north"},
                                      {"rank", host}}));
    // All the hosts go in one request and are saved before the first query runs.
    client.must("update_objects", Client::updateBody(hosts));
    client.save();

    // Counts down to -1 and then -2. The hosts start with ranks from 0 to 699, so each update
    // below is a real change in both passes.
    int rank = 0;
    for (const std::string& query : {kNorth, std::string("SELECT * AS host FROM hosts WHERE site = 'north'")})
    {
        const Reply first = client.watch(query);
        const Json rows = first["object"]["objects"];
        ASSERT_EQ(rows.size(), size_t{kHosts}) << query;
        // The live reply has to match the plain one in full, so that no row is lost, doubled or
        // reordered between batches.
        EXPECT_EQ(rows, client.query(query)) << query;

        --rank;
        // The first, middle and last rows, 0, 350 and 699, show that rows from different parts of
        // the reply are followed.
        for (const int host : {0, kHosts / 2, kHosts - 1})
            client.update(hosts[host].with("rank", rank));
        EXPECT_THAT(client.takeSummary(),
                    ElementsAre("object_update web000", "object_update web350", "object_update web699"))
            << query;
        EXPECT_EQ(client.stop(first["liveID"]).code(), 0) << query;
        // Removes the end message, which would otherwise show up in the next query's summary.
        client.takeNotifications();
    }
}

TEST_F(LiveQueries, ThatCountAreOnlyReset)
{
    Watcher client(daemon);
    // Both operands count the same table, yet one change has to give one reset and not two.
    const Json liveId = client.watch("SELECT count(*) FROM hosts UNION ALL SELECT count(*) FROM hosts")["liveID"];

    const Json host = client.addHost("web1");
    // The query does not read this table, so the two messages below stem from adding and removing
    // the host.
    client.create("host_group", Json::object({{"name", "another table"}}));
    client.remove(host["@uid"].text());

    const auto messages = client.takeNotifications();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages)
    {
        EXPECT_EQ(message["message_type"], "query_reset");
        EXPECT_EQ(message["liveID"], liveId);
        EXPECT_EQ(message["object"]["@live_id"], liveId);
    }
}

TEST_F(LiveQueries, AreSharedOnlyWhenTheySelectTheSameRows)
{
    const std::string all = "SELECT name FROM hosts";
    const std::string both = " UNION ALL " + all;
    // The texts differ in one respect at a time, such as the operator, the limit, or whether a
    // clause stands before or after the union, so that ignoring it would merge two queries.
    const Texts queries = {all,
                           all + " LIMIT 1",
                           all + " LIMIT 2",
                           all + " LIMIT 2 OFFSET 1",
                           all + " ORDER BY name DESC LIMIT 2",
                           all + " GROUP BY site",
                           all + " GROUP BY rank",
                           all + " WHERE name = 'a%'",
                           all + " WHERE name LIKE 'a%'",
                           all + both,
                           all + both + " LIMIT 1",
                           all + both + " GROUP BY site",
                           all + " GROUP BY site" + both,
                           all + " WHERE name = 'a%'" + both,
                           all + " WHERE name LIKE 'a%'" + both};
    Watcher client(daemon);
    std::map<std::string, std::string> byLiveId;
    for (const auto& query : queries)
    {
        const Json liveId = client.watch(query)["liveID"];
        // If the live ID was already given to another query, the map keeps the earlier text, and
        // the failure shows both.
        EXPECT_EQ(byLiveId.try_emplace(liveId.text(), query).first->second, query);
        EXPECT_EQ(client.watch(query)["liveID"], liveId) << query;
    }

    // The query is named by its ID and has no text here, so the variables alone tell two runs
    // apart.
    const auto watchSite = [&](const char* site) {
        return client.must("query", Json::object({{"query_id", "hosts_by_site"},
                                                  {"query_variables", Json::object({{"site", site}})},
                                                  {"live_query", 1}}))["liveID"];
    };
    EXPECT_EQ(watchSite("north"), watchSite("north"));
    EXPECT_NE(watchSite("north"), watchSite("south"));

    // The distinct values of a union are grouped across its operands, which no text can say.
    const std::string sites = "SELECT site FROM hosts GROUP BY site";
    const Json distinct = Json::parse(
        R"({"query_mod":{"query_modifier_type":"distinct-vals","query_field_names":"site"},"live_query":1})");
    EXPECT_NE(client.must("query", distinct.with("query_string", all + both))["liveID"],
              client.watch(sites + " UNION ALL " + sites)["liveID"]);
}

TEST_F(LiveQueries, ThatRanTwiceStopOneByOneAndRollBackTogether)
{
    Watcher client(daemon), editor(daemon);
    const Reply first = client.watch(kNorth);
    client.watch(kNorth);
    client.watch(kNorth);

    // Three runs share one live ID, and a stop ends one of them. The two that remain each report
    // web1.
    client.stop(first["liveID"]);
    editor.addHost("web1", R"({"site":"north"})");
    editor.save();
    EXPECT_THAT(client.takeSummary(), ElementsAre("end_message.", "object_add web1", "object_add web1"));

    client.must("rollback_session");
    client.addHost("web2", R"({"site":"north"})");
    // The rollback ends both remaining runs at once, with one closing entry each, and web2 no
    // longer brings an add.
    EXPECT_THAT(client.takeSummary(), ElementsAre(".", "."));
}

TEST_F(LiveQueries, StopAnswersByTheKindOfId)
{
    Watcher owner(daemon, "read"), stranger(daemon, "read"), idle(daemon);
    const Json liveId = owner.watch(kNorth)["liveID"];

    // The code depends on the ID's prefix, in either case, and on the session. The idle client
    // gets 0 for "LO-7" and 2018 for "PQ-7"; the owner, who runs a query, gets 2018 for "LO-7" and
    // 0 for "LQ-7". An empty ID gives 2015, and another session's live ID gives 2018.
    const struct
    {
        Watcher& client;
        Json liveId;
        int code;
    } cases[] = {{idle, {}, 2015},       {idle, "LO-7", 0},       {idle, "lo-7", 0},  {idle, liveId, 2018},
                 {idle, "PQ-7", 2018},   {owner, "LO-7", 2018},   {owner, "LQ-7", 0}, {owner, "pq-7", 0},
                 {owner, "nonsense", 0}, {stranger, liveId, 2018}};
    for (const auto& [client, id, code] : cases)
        EXPECT_EQ(client.stop(id).code(), code) << id;

    // The owner's query is still running after idle and stranger tried to stop it by its live ID.
    idle.addHost("web1", R"({"site":"north"})");
    idle.save();
    EXPECT_THAT(owner.takeSummary(), ElementsAre("object_add web1"));
}

TEST_F(LiveCodeQueries, AreToldApartByTheirVariables)
{
    Watcher client(daemon);
    // The code query is tried alone, with an order and as the second operand of a union, since the
    // variables have to count in each form.
    for (const std::string& query :
         {kCodeQuery, kCodeQuery + " ORDER BY name", "SELECT name FROM hosts WHERE rank = 9 UNION ALL " + kCodeQuery})
    {
        const auto watchSite = [&](const char* site) {
            return client.must("query", Json::object({{"query_string", query},
                                                      {"query_variables", Json::object({{"site", site}})},
                                                      {"live_query", 1}}))["liveID"];
        };
        const Json north = watchSite("north");
        const Json south = watchSite("south");
        EXPECT_NE(north, south) << query;
        EXPECT_EQ(watchSite("south"), south) << query;

        // The live ID in the name keeps the hosts of the three passes apart. Only the query with
        // site "north" may report the host.
        client.addHost("web" + north.text(), R"({"site":"north"})");
        const auto messages = client.takeNotifications();
        ASSERT_EQ(messages.size(), 1u) << query;
        EXPECT_EQ(messages[0]["liveID"], north);
        // South ran twice and north once, so three stops are needed before the next pass.
        for (const Json& liveId : {north, south, south})
            client.stop(liveId);
        client.takeNotifications();
    }
}

TEST_F(LiveCodeQueries, LetGoOfARowWhoseTestFails)
{
    Watcher client(daemon);
    const Json shown = client.addHost("shown");
    const Json unchanged = client.addHost("unchanged");
    const Json liveId = client.watch(kCodeQuery)["liveID"];
    client.watch("SELECT name FROM hosts WHERE site = 'faulty'");

    // The query that fails does not keep the change from the one behind it.
    client.update(shown.with("name", "renamed").with("site", "faulty"));
    client.update(unchanged.with("site", "faulty"));
    // Both adds come from the second query. The code query, whose test fails for these rows, sends
    // neither an update nor a delete.
    EXPECT_THAT(client.takeSummary(), ElementsAre("object_add renamed", "object_add unchanged"));

    // The site is no longer "faulty", so the second query reports a delete. The code query reports
    // an add, not an update, because it let go of the row when the test failed.
    client.update(unchanged);
    EXPECT_EQ(client.stop(liveId).code(), 0);
    EXPECT_THAT(client.takeSummary(), ElementsAre("object_delete", "object_add unchanged", "end_message."));
}

TEST_F(Compliance, IsAnErrorWithoutADefaultTransaction)
{
    Watcher client(daemon);
    const Json host = client.addHost("web1");
    const struct
    {
        std::string asked, answer;
    } cases[] = {{"", "complies"}, {"alone", "No default transaction to test the object in"}};
    for (const auto& [asked, answer] : cases)
    {
        const Json body = Json::object(
            {{"zel_command", "comply"}, {"object_type", "host"}, {"object", host.with("comments", asked)}});
        // The command itself succeeds in both cases; the verdict or the error text comes back in
        // the comments of the returned object.
        EXPECT_EQ(client.must("plugin_command", body)["object"]["object"]["comments"], answer) << asked;
    }
    EXPECT_THAT(daemon.trace(), testing::HasSubstr("CZelQueryManager::complyWithQuery: ERROR: No default transaction"));
}
