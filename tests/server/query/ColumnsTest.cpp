/*
 * Selects columns by path, alias, macro and type, and compares what comes back with objects that
 * QueryTest provides. The single-row tests go through row(), the others send whole queries and
 * read codes, schemas or notifications from the replies. Tests that change an object expect the
 * others at their starting values. The live tests first run their query with live_query set, then
 * make changes, and only then take the notifications, so that order has to stay.
 */
#include "QueryTest.h"

using testing::HasSubstr;

namespace
{

class Columns : public QueryTest
{
protected:
    void configure() override
    {
        // The alias place stands for two columns at once. The alias icon has its own name among
        // its columns, so expanding it must not start over. The path needs a single backslash,
        // hence the raw string, and the less-than sign is escaped because the value is XML.
        addConfiguration(R"(<ResultSetAliases>
            <alias><name>place</name><value>site, location\room</value></alias>
            <alias><name>icon</name><value>icon, tags:o_array&lt;string></value></alias></ResultSetAliases>)");
        // Turns on the feature ranks and leaves other off. A column list with #(ranks)[,
        // rank]#(other)[, site] therefore keeps rank and loses site, which two of the cases below
        // check.
        daemon.state().write("conf/plugins/extra/features.xml",
                             "<features><plugin><feature>ranks</feature></plugin></features>");
    }

    // The first row for an object found by name. The name front is looked up among the groups and
    // every other name among the hosts, so a new group needs its own entry here.
    Json row(const std::string& columns, const std::string& name)
    {
        const std::string table = name == "front" ? "host_groups" : "hosts";
        return client->query("SELECT " + columns + " FROM " + table + " WHERE name = '" + name + "'").at(0);
    }
};

TEST_F(Columns, ShowWhatTheirPathsLeadTo)
{
    // An empty value means that the column is there to be asked for but leads to nothing. Paths
    // are followed one reference at a time: from web2, the first @parent gives web1 and the second
    // gives gate, whose room is r1.
    const struct
    {
        std::string name, columns, member;
        Json value;
    } cases[] = {
        {"gate", "rank", "rank", "10"},
        {"gate", "address AS number:int", "number", "7"},
        {"gate", "active:bool", "active", "true"},
        {"gate", "tags:o_array<string>", "tags", Json::list({"b", "a"})},
        {"gate", R"(location\room)", "room", "r1"},
        {"gate", R"(location\uid AS owner:ref)", "owner", gate},
        {"gate", "uid, name", "@uid", gate},
        {"gate", "ToolTip", "ToolTip", "the door|||||||||"},
        {"gate", "place", "room", "r1"},
        {"gate", "name#(ranks)[, rank]#(other)[, site]", "rank", "10"},
        {"gate", "name#(ranks)[, rank]#(other)[, site]", "site", {}},
        {"web2", "parent:ref", "parent", web1},
        {"web2", R"(@parent\@parent\location\room)", "room", "r1"},
        {"web2", R"(parent\@any\name AS above)", "above", "web1"},
        {"web2", R"(@parent\uid AS above:ref)", "above", web1},
        {"spare", R"(@parent\name AS above)", "above", {}},
        {"spare", "no_such_field", "no_such_field", {}},
        {"front", "members:array<ref>", "members", Json::list({web2, web1})},
    };
    for (const auto& [name, columns, member, value] : cases)
        EXPECT_EQ(row(columns, name)[member], value) << columns;
}

TEST_F(Columns, MayGoRoundARingOfReferencesAnyNumberOfTimes)
{
    // web2 already leads to web1 and web1 to gate, so this last reference closes a ring of three.
    client->update(client->get(gate).with("parent", web2));
    std::string path;
    // 30,000 steps are 10,000 full turns that end at gate again, and the one step more ends at
    // web2. A walk that stopped early or refused the ring would not give that name.
    for (int i = 0; i < 3 * 10'000 + 1; ++i)
        path += R"(@parent\)";
    EXPECT_EQ(row(path + "name", "gate")["name"], "web2");
}

TEST_F(Columns, OfAnAliasThatNamesItselfComeOnceInAPageToo)
{
    // Expanding icon gives icon and tags. If the page variant expanded the icon in that result
    // once more, tags would be asked for twice.
    EXPECT_EQ(objects(variant("SELECT icon FROM hosts", "page")).at(0)["tags"], Json::list({"b", "a"}));
}

TEST_F(Columns, OfAClassHoldWholeObjects)
{
    EXPECT_EQ(row("location:location", "gate")["location"]["room"], "r1");
    EXPECT_EQ(row("@parent AS above:host", "web1")["above"]["location"]["room"], "r1");
    EXPECT_EQ(rowsOf(row("@members:array<host>", "front")["members"], {"name", "rank"}), (Rows{"web2,2", "web1,9"}));

    // With no class named, the parent comes as a default_static_scheme that carries its uid and
    // name. Its rank stays empty although gate has rank 10.
    const Json parent = row("@parent", "web1")["parent"];
    EXPECT_EQ(rowsOf(Json::list({parent}), {"@class", "@uid", "name", "rank"}),
              Rows{"default_static_scheme," + gate + ",gate,"});
    EXPECT_EQ(row("@this AS self", "gate")["self"]["ToolTip"], "the door|||||||||");
}

TEST_F(Columns, ThatDoNotFitTheirFieldsAreRefused)
{
    // Code 46 goes with paths that lead nowhere or to the wrong kind of thing, 58 with a value
    // type that does not match the field, and 11 with a type or class that is unknown.
    const struct
    {
        std::string columns;
        int code;
        std::string text;
    } cases[] = {
        {"@parent AS p:string", 46, "FieldPath:  is illegal [FAILURE: parent] NOVIX TYPE = "},
        {"location", 46, " Regular ResultSet "},
        {"name:int", 58, "Please set field type to STRING"},
        {R"(location\uid AS u)", 58, "FieldPath: locationType Mismatch. Please set field type to REFERENCE"},
        {"site:location", 46, "ISN'T a container while the novix field IS NOT an Object"},
        {R"(@site\name)", 46, "is illegal [FAILURE: site]"},
        {R"(site\a\b)", 46, R"(FieldPath: site is illegal [FAILURE: site\a] NOVIX TYPE = )"},
        {R"(site\name)", 46, R"( - path: site\name)"},
        {"tags", 46, "[ ZEL is Unary while novix is a container]"},
        {"site:array<string>", 46, "[ ZEL is array while novix not]"},
        {"rank:bool", 58, "Field Type Mismatch for ZEL field: rank"},
        {"location:no_such_type", 11, "no_such_type"},
        {"@parent AS whole:no_class", 11, "no_class"},
    };
    for (const auto& [columns, code, text] : cases)
    {
        const Reply reply = client->call("query", textQuery("SELECT " + columns + " FROM hosts"));
        EXPECT_EQ(reply.code(), code) << columns;
        // The explanation may be in either member, so both are searched as one text.
        EXPECT_THAT(reply["dbg_msg"].text() + reply["details"].text(), HasSubstr(text));
    }
}

TEST_F(Columns, ComeWithTheirSchemaUnlessTheClientHoldsIt)
{
    // A second connection, because the server keeps track for each client of the classes it has
    // been sent.
    Client other(daemon);
    const Json ranks = textQuery("SELECT name, rank:int FROM hosts");
    const Reply first = client->must("query", ranks);
    EXPECT_EQ(first["Schema"].memberNames(), Rows{first["object"]["type"].text()});
    // The columns are swapped, rank is a num instead of an int and the table is another one, yet
    // the schema is the same. The class of a row depends on none of these.
    EXPECT_EQ(other.must("query", textQuery("SELECT rank:num, name FROM host_groups"))["Schema"], first["Schema"]);

    other.must("get_schema");
    EXPECT_FALSE(other.must("query", ranks)["Schema"].exists());
    // Rows of whole hosts come in the class host, so no class has to be described for their
    // columns.
    EXPECT_FALSE(client->must("query", textQuery("SELECT * AS host FROM hosts"))["Schema"].exists());
}

TEST_F(Columns, OfAUnionHaveTheLeftNamesAndTheirOwnValues)
{
    const std::string text = R"(SELECT name AS what, site AS place_name FROM hosts WHERE rank > 5
        UNION ALL SELECT name, location\room FROM hosts WHERE name = 'gate'
        UNION ALL SELECT site, comments FROM host_groups)";
    // The third SELECT puts its comments under place_name, so west and north there are the sites
    // of the groups. Sorting covers the joined rows: r1 first, then the three rows with north
    // ordered by what, then east.
    EXPECT_EQ(rowsOf(client->query(text + " ORDER BY place_name DESC, what"), {"what", "place_name"}),
              (Rows{"gate,r1", "gate,north", "web1,north", "west,north", "north,east"}));
    EXPECT_EQ(rowsOf(objects(variant(text, "group-info",
                                     Json::object({{"query_field_names", "place_name"},
                                                   {"query_sort_clause", "count DESC, place_name"}}))),
                     {"place_name", "count"}),
              (Rows{"north,3", "east,1", "r1,1"}));

    // An alias is one column to the parser, and two when it is run.
    EXPECT_EQ(rowsOf(client->query(
                         "SELECT place FROM hosts WHERE rank = 2 UNION ALL SELECT place FROM hosts WHERE rank = 10"),
                     {"site", "room"}),
              (Rows{"north,r1", "south,"}));
    // The alias place turns into site and room, while the other side has one column. The parser
    // sees one column on each side, so the mismatch only shows when the query runs.
    EXPECT_EQ(client->call("query", textQuery("SELECT place FROM hosts UNION ALL SELECT site FROM hosts")).code(), 46);
}

TEST_F(Columns, OfALiveUnionKeepTheirOwnValuesThroughChanges)
{
    // Hosts of rank 10 belong to the second SELECT, which fills the column text from address. The
    // name comes from the first SELECT, which fills it from site.
    client->must("query", textQuery("SELECT name, site AS text FROM hosts WHERE rank = 1 "
                                    "UNION ALL SELECT name, address FROM hosts WHERE rank = 10")
                              .with("live_query", 1));
    client->update(client->get(gate).with("address", "8"));
    client->create("host", Json::parse(R"({"name":"new","site":"east","address":"9","rank":10})"));

    Rows heard;
    for (const Reply& message : client->takeNotifications())
        heard.push_back(message["message_type"].text() + " " + message["object"]["text"].text());
    // The new host has site east and address 9. Hearing east would mean that the change was read
    // with the columns of the first SELECT.
    EXPECT_EQ(heard, (Rows{"object_update 8", "object_add 9"}));
}

TEST_F(Columns, OfReferencesDependOnTheirTargets)
{
    // The rows are groups, but their second column is made from hosts, so a change to a host has
    // to reach the row of its group.
    client->must("query", textQuery("SELECT members:array<ref>, @members AS all_hosts:array<host> FROM host_groups")
                              .with("live_query", 1));
    client->update(client->get(web2).with("rank", 3));

    const auto messages = client->takeNotifications();
    ASSERT_EQ(messages.size(), 1u);
    // The message carries the whole list again, in the order of the members: web2 with its new
    // rank 3, then web1 with 9.
    EXPECT_EQ(messages[0]["object"]["all_hosts"].texts("rank"), (Rows{"3", "9"}));
}

} // namespace
