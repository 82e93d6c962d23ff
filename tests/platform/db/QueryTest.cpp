/*
 * Runs conditions, sorting, paging, grouping and partial reads against a handful of hosts and one
 * group, and compares the names that come back with short strings of one-letter names. Most tests
 * run once for each placement of the objects: saved, in the session's draft, or a mixture in which
 * the draft hides saved rows. The constructor brings every placement to the same visible objects,
 * so one expected answer serves them all. A condition's answer is also checked against the test of
 * single objects and against a count. Tests that need their own saves, classes or names use the
 * plain database fixture instead.
 */
#include "Fixture.h"

#include "base/Text.h"
#include "support/Texts.h"

using namespace novix;
using namespace std::string_literals;

namespace
{

constexpr auto kTable = EConditionForm::TableQuery;
constexpr auto kPost = EConditionForm::PostProcessing;
// Longer texts made from this one differ from it only after 300 equal characters, so a comparison
// that looked at a shortened beginning alone would take them for equal.
const std::string kLongText(300, 'x');

// Whatever the placement, a test sees the hosts D, a, b and c and the group g. D sorts first
// because upper case precedes lower case, and c is a gateway, which the table of hosts includes.
class Queries : public DatabaseTest, public testing::WithParamInterface<Placement>
{
protected:
    Queries()
    {
        // These rows are saved first and then overlaid by the draft. The early b has other values
        // than the final one, so if its saved row showed through, "site = 'north'" would give
        // "abc" rather than "ac".
        if (GetParam() == Placement::Mixed)
        {
            client.put("host", "b", {{"site", "north"s}, {"rank", 1}});
            client.put("host", "gone", {{"site", "north"s}});
        }
        // The size is the largest unsigned 64-bit number, which a signed column cannot hold as it
        // is. The tag x occurs twice, yet a condition on it must select a once.
        client.put("host", "a",
                   {{"site", "north"s},
                    {"rank", 10},
                    {"active", true},
                    {"size", ~std::uint64_t{0}},
                    {"tags", CCont{"x"s, "y"s, "x"s, "xy"s}},
                    {"comments", "50%"s},
                    {"location", client.make("location", "", {{"room", "r1"s}})}});
        // The gateway leaves size, active and tags unset, which shows how conditions and orders
        // treat missing values. Its rank is negative, so comparing ranks as text would give a
        // wrong order.
        client.put("gateway", "c", {{"site", "north"s}, {"rank", -3}, {"escape", "a\\b"s}, {"comments", kLongText}});
        client.put("group", "g", {{"members", CCont{refTo("a"), refTo("c")}}});
        if (GetParam() == Placement::Mixed)
        {
            // The saved group refers to a host that the draft then deletes. The removal comes
            // after the save, so the saved row of that host and the reference to it both remain
            // beneath the draft.
            client.put("group", "g", {{"members", CCont{refTo("a"), refTo("gone"), refTo("c")}}});
            client.save();
            client.remove("gone");
        }
        // Rank 9 beside the 10 of a tells numbers from texts, since "10" sorts before "9" as text.
        // The comment holds an underscore, which must not act as a wildcard.
        client.put("host", "b",
                   {{"site", "south"s},
                    {"rank", 9},
                    {"active", false},
                    {"size", std::uint64_t{7}},
                    {"tags", CCont{"y"s}},
                    {"comments", "50_ off"s},
                    {"parent", refTo("a")}});
        // D has neither site nor rank, and its parent is b, whose parent is a, so that paths of
        // two steps can be followed.
        client.put("host", "D", {{"parent", refTo("b")}, {"comments", kLongText + "y"}});
        if (GetParam() == Placement::Saved)
            client.save();
    }

    /// What the query selects, after checking that the test of each object agrees, also when it names the table.
    std::string select(const std::string& condition, EConditionForm form)
    {
        const Names names = client.select(condition, "hosts", form);
        Names complying, complyingInTable;
        // The names stand in the order in which a query returns them, so the lists can be compared
        // without sorting.
        for (const auto* name : {"D", "a", "b", "c"})
        {
            auto& transaction = client.transaction;
            if (transaction.ComplyWithQuery(uidOf(name), condition, form) == vxS_OK)
                complying.push_back(name);
            if (transaction.ComplyWithQuery(uidOf(name), condition, form, "hosts") == vxS_OK)
                complyingInTable.push_back(name);
            // A host is no row of the groups, so naming that table must give false even where the
            // condition holds.
            EXPECT_EQ(transaction.ComplyWithQuery(uidOf(name), condition, form, "groups"), vxS_FALSE) << condition;
        }
        EXPECT_EQ(names, complying) << condition;
        EXPECT_EQ(names, complyingInTable) << condition;
        // A count without groups is one row with an empty site, also when nothing matches: two
        // rows give ":2" and none gives ":0".
        EXPECT_EQ(counts({{{"hosts", condition, form, {}, true}}}), ":" + std::to_string(names.size())) << condition;
        return vxJoin(names, "");
    }

    // Joining without a separator stays unambiguous because the names are single letters.
    std::string rows(const CQuery& query) { return vxJoin(namesOf(client.transaction.Query(query)), ""); }

    // Describes each row as its site and its count, as in "north:2 :1 south:1", where the middle
    // group is that of the hosts without a site.
    std::string counts(const CQuery& query)
    {
        Names counted;
        auto result = client.transaction.Query(query);
        for (CObj row; !result.IsDone();)
        {
            result.GetNext(row);
            // A row of counts stands for no single object, so it must not bear the UID of one.
            EXPECT_NE(row.GetObjectUid(), uidOf(row.GetName()));
            counted.push_back(row.GetField("site").ToString() + ":" + row.GetField(g_szCOUNT_FIELD).ToString());
        }
        return vxJoin(counted, " ");
    }

    // Members of the base class are built before this one, so the server exists here, and the
    // constructor's body can already use the client.
    Client client{*server, "ann"};
};

// Rewrites a condition by plain text replacement: " NOT tags IN {'x'}" becomes " !tags = ('x')".
// Quoted values are not spared, so a case must not hold an operator or, beside a list, a closing
// brace within quotes.
std::string inSecondForm(std::string text)
{
    // This has to precede the replacements below, which remove the " IN {" by which a list is
    // recognised.
    if (text.find(" IN {") != text.npos)
        std::ranges::replace(text, '}', ')');
    const std::pair<std::string, const char*> spellings[] = {
        {" AND ", " & "}, {" OR ", " | "}, {"NOT ", "!"}, {" IN {", " = ("}};
    // Each search starts again from the beginning. It ends because no replacement contains the
    // text that it replaces.
    for (const auto& [first, second] : spellings)
        for (size_t at; (at = text.find(first)) != text.npos;)
            text.replace(at, first.size(), second);
    return text;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Objects, Queries, testing::Values(Placement::Saved, Placement::Drafted, Placement::Mixed),
                         nameOfPlacement);

TEST_P(Queries, SelectTheSameRowsInBothForms)
{
    // An unset field meets no comparison but does meet its negation: "rank < 10" leaves D out,
    // while "NOT rank < 10 AND NOT rank > 10" gives D and a. Values are read in the type of the
    // field, so '009' equals rank 9. Two quoted constants compare as texts, so '9' < '10' is
    // false. A container meets a condition when one of its elements does.
    const std::pair<std::string, const char*> cases[] = {
        {"", "Dabc"},
        {"site = 'north'", "ac"},
        {"site = north", "ac"},
        {"site = 'North'", ""},
        {" NOT (site = 'north')", "Db"},
        {"site > 'north'", "b"},
        {"name < 'a'", "D"},
        {"name IN {'c','a','gone'}", "ac"},
        {"name IN {'c','a','c'}", "ac"},
        {"site IN {'north','gone','north'}", "ac"},
        {"Uid = '" + uidOf("b") + "'", "b"},
        {"uid = '" + uidOf("b") + "'", "b"},
        {"Uid = '" + uidOf("g") + "'", ""},
        {"rank > '9'", "a"},
        {"rank < 10", "bc"},
        {"rank = '-3' OR rank = '009'", "bc"},
        {"rank < '99999999999'", "abc"},
        {"size > '9223372036854775807'", "a"},
        {"size = '18446744073709551615'", "a"},
        {"size > '-1'", "ab"},
        {"active = 'false'", "b"},
        {"active = 1", "a"},
        {" NOT active", "Dbc"},
        {"tags = 'x'", "a"},
        {"tags IN {'x','y'}", "ab"},
        {" NOT tags IN {'x'}", "Dbc"},
        {"site IN {}", ""},
        {" NOT site IN {}", "Dabc"},
        {"site IN {} OR rank = 9", "b"},
        {"comments IN {'50%'}", "a"},
        {"comments = '" + kLongText + "'", "c"},
        {"location\\room = 'r1'", "a"},
        {"location\\inner\\room = 'r1'", ""},
        {"parent\\Uid = '" + uidOf("a") + "'", "b"},
        {"@parent\\site = 'north'", "b"},
        {"@parent\\name = 'b'", "D"},
        {"@parent\\@parent\\location\\room = 'r1'", "D"},
        {"escape = 'a\\b'", "c"},
        {" NOT (site = 'south') AND rank = '10'", "a"},
        {"site = 'south' OR site = 'north' AND rank < '0'", "bc"},
        {"(site = 'south' OR site = 'north') AND rank < '0'", "c"},
        {"site = 'north' AND tags = 'y' AND name = 'a'", "a"},
        {"name = 'D' OR tags = 'x' OR rank = 9", "Dab"},
        {"site = 'x\"; DROP TABLE objects; --\n'", ""},
        {"1 = 1", "Dabc"},
        {"'9' < '10' AND 'b' < 'a'", ""},
        {"9 < rank", "a"},
        {"rank > 0 AND rank < 10", "b"},
        {"rank > '-4' AND NOT rank > 9", "bc"},
        {"NOT rank < 10 AND NOT rank > 10", "Da"},
        {"rank > 9 AND rank < 9", ""},
        {"rank > 0 AND rank < 10 AND site = 'south'", "b"},
        {"size > '6' AND NOT size > '9223372036854775808'", "b"},
        {"size > '9223372036854775807' AND rank > 0", "a"},
        {"comments > '" + kLongText + "'", "D"},
        {"comments < '" + kLongText + "y' AND comments > '5'", "abc"},
        {"NOT comments < '" + kLongText + "' AND comments < '" + kLongText + "y'", "c"},
        {"tags > 'x' AND tags < 'y'", "a"},
        {"name > 'a' AND name < 'c'", "b"},
        {"name > 'D' AND NOT name > 'a' OR name < 'b' AND name > 'a'", "a"},
        {"Uid < '" + uidOf("b") + "' AND NOT Uid < '" + uidOf("b") + "'", ""},
        {"@parent\\site > 'north'", "D"},
        {"parent\\name = 'a' OR parent\\name = 'b'", "Db"},
        {"@parent\\rank > 9 AND site = 'south'", "b"},
        {"@parent\\@parent\\name IN {'a','b'}", "D"},
    };
    for (const auto& [condition, expected] : cases)
    {
        EXPECT_EQ(select(condition, kTable), expected) << condition;
        // A percent sign after a plain equals would be a pattern in this form. The case with '50%'
        // therefore uses a list, whose values are compared literally in both forms.
        EXPECT_EQ(select(inSecondForm(condition), kPost), expected) << inSecondForm(condition);
    }
    EXPECT_EQ(client.select("members\\Uid = '" + uidOf("c") + "'", "groups"), Names{"g"});
    // In the mixed placement the saved group still lists the deleted host, but neither its UID nor
    // a path through it may find the group.
    EXPECT_EQ(client.select("members = '" + uidOf("gone") + "' OR @members\\name = 'gone'", "groups"), Names{});
    EXPECT_EQ(client.select("members = '" + uidOf("gone") + "'", "groups"), Names{});
}

// The group has a number field spelt uid, and the exact spelling picks it, while Uid still means
// the object's identifier. Hosts are also found by "uid" in the cases above, where it stands for
// the identifier.
TEST_P(Queries, TellAFieldCalledUidFromTheUid)
{
    client.put("group", "staff", {{"uid", 1000U}});
    client.put("host", "e", {{"peers", CCont{refTo("staff")}}});
    EXPECT_EQ(client.select("uid = 1000 AND Uid = '" + uidOf("staff") + "'", "groups"), Names{"staff"});
    EXPECT_EQ(client.select("@peers\\uid > 999"), Names{"e"});
}

TEST_P(Queries, MatchPatternsInTheSecondFormOnly)
{
    // Only the percent sign is a wildcard, and it may stand for nothing. The parts around it may
    // not overlap, so 'nor%rth' does not match north. A backslash is an ordinary character unless
    // ESCAPE names it: 'a\%' finds a\b, but '50\%' with ESCAPE finds exactly 50%. Numbers are
    // matched by their decimal text, so '1%' finds rank 10, and an unset field does not match even
    // '%'.
    const std::pair<std::string, const char*> cases[] = {
        {"site = '%th'", "abc"},
        {"site = 'n%r%h'", "ac"},
        {"site = 'nor%rth'", ""},
        {"site = 'N%'", ""},
        {"site = '%'", "abc"},
        {" !(site = '%')", "D"},
        {"site = 'n_rth%'", ""},
        {"comments = '50%'", "ab"},
        {"rank = '1%'", "a"},
        {"comments = '50\\%' ESCAPE '\\'", "a"},
        {"escape = 'a\\%'", "c"},
        {"comments = '%\\_%' ESCAPE '\\'", "b"},
        {"escape = '\\a\\\\b' ESCAPE '\\'", "c"},
        {"escape = 'a\\\\%' ESCAPE '\\' & name = 'c'", "c"},
        {"name = 'a%'", "a"},
        {"name = '%'", "Dabc"},
        {"tags = 'x%'", "a"},
        {"comments = '" + kLongText + "%'", "Dc"},
        {"comments = '50\\%%' ESCAPE '\\'", "a"},
        {"site = 'no%' & rank > 0", "a"},
        {" !(site = 'n%')", "Db"},
        {"@parent\\name = 'a%'", "b"},
        {"@parent\\site = 'so%' | name = 'c%'", "Dc"},
    };
    for (const auto& [condition, expected] : cases)
        EXPECT_EQ(select(condition, kPost), expected) << condition;
    // In the table form the same text is literal, so b with its "50_ off" is not found.
    EXPECT_EQ(select("comments = '50%'", kTable), "a");
}

TEST_P(Queries, SortPageGroupAndUnite)
{
    constexpr auto kUp = ESortDirection::Ascending;
    constexpr auto kDown = ESortDirection::Descending;
    const auto hostsBy = [](Names paths) { return CSelection{.table = "hosts", .sortPaths = std::move(paths)}; };

    // Unset values come first going up: D has no rank, then come -3, 9 and 10.
    EXPECT_EQ(rows({{hostsBy({"rank"})}, {kUp}}), "Dcba");
    // Descending order puts unset values last, and the hosts that tie, D and c, keep ascending
    // name order.
    EXPECT_EQ(rows({{hostsBy({"size"})}, {kDown}}), "abDc");
    // When the name is itself a key it follows its own direction, so c comes before a within the
    // site north.
    EXPECT_EQ(rows({{hostsBy({"site", "name"})}, {kDown, kDown}}), "bcaD");
    EXPECT_EQ(rows({{hostsBy({"@parent\\name"})}, {kDown}}), "Dbac");
    // a and c have the same site, and come in name order whichever way the site goes.
    for (const auto& [direction, order] : {std::pair{kUp, "Dacb"}, {kDown, "bacD"}})
        for (std::uint32_t offset = 0; offset < 4; ++offset)
            EXPECT_EQ(rows({{hostsBy({"site"})}, {direction}, 1, offset}), std::string(1, order[offset]));
    // A page in the order of a field with one value is walked from the index, and holds what the whole order holds.
    for (const auto* path : {"rank", "size", "site", "comments", "active", "parent", "location\\room", "@parent\\name"})
        for (const auto* condition : {"", "NOT rank = 9", "NOT rank > 9 OR name = 'D'"})
            for (const auto direction : {kUp, kDown})
            {
                CSelection selection{.table = "hosts", .condition = condition, .sortPaths = {path, "rank"}};
                // Two keys come first because the resize below can only cut the list; growing it
                // again would add an empty path.
                for (const size_t keys : {2, 1})
                {
                    selection.sortPaths.resize(keys);
                    // The braces build a list of as many equal directions as there are keys,
                    // because a size does not convert to a direction.
                    const std::string all = rows({{selection}, {keys, direction}});
                    // The offset runs past the end on purpose. The condition "NOT rank = 9" leaves
                    // three rows, so offset 4 must give an empty page, and the clamp keeps substr
                    // from throwing there.
                    for (std::uint32_t offset = 0; offset < 5; ++offset)
                        EXPECT_EQ(rows({{selection}, {keys, direction}, 2, offset}),
                                  all.substr(std::min<size_t>(offset, all.size()), 2))
                            << path << " " << condition << " " << keys << " " << offset;
                }
            }
    EXPECT_EQ(rows({{hostsBy({"name"})}, {kDown}, 2, 1}), "ba");
    EXPECT_EQ(rows({{hostsBy({"name"})}, {kUp}, {}, 2}), "bc");
    // A limit of zero gives no rows, unlike an absent limit, which gives all that remain.
    EXPECT_EQ(rows({{{"hosts"}}, {}, 0}), "");
    for (const auto* table : {"hosts", "groups"})
        for (std::uint32_t offset = 0; offset < 7; ++offset)
        {
            const std::string all = rows({{{table}}});
            EXPECT_EQ(rows({{{table}}, {}, 3, offset}), all.substr(std::min<size_t>(offset, all.size()), 3));
        }
    // The selections are merged in name order and a host found by two of them is kept twice: the
    // whole is "aabcg", from which offset 1 takes "abcg".
    EXPECT_EQ(rows({{{"groups"}, {"hosts", "rank > 0"}, {"hosts", "site = north"}}, {}, 4, 1}), "abcg");

    // Each group is shown by its first host in name order: D for no site, a for north (a and c),
    // and b for south.
    EXPECT_EQ(rows({{{.table = "hosts", .groupPaths = {"site"}}}}), "Dab");
    EXPECT_EQ(rows({{{.table = "hosts", .groupPaths = {"site"}, .sortPaths = {"rank"}}}, {kDown}}), "abD");
    // Sorting by the count puts north first, and the two groups of one stay in the order of their
    // site, the unset one ahead.
    EXPECT_EQ(counts({{{"hosts", "", kTable, {"site"}, true, false, {"count"}}}, {kDown}}), "north:2 :1 south:1");
    EXPECT_EQ(counts({{{"hosts", "tags = y", kTable, {"site", "active"}, true}}}), "north:1 south:1");
    // The counts of two tables form one result and are sorted together, so the one group comes
    // before the four hosts.
    EXPECT_EQ(
        counts({{{"hosts", "", kTable, {}, true, false, {"count"}}, {"groups", "", kTable, {}, true, false, {"count"}}},
                {kUp}}),
        ":1 :4");
}

TEST_P(Queries, ReadTheSameRowsWholeAndByThePage)
{
    // A whole result and a first page in order read their rows in the statement that finds them; another page reads
    // them once it knows them.
    const auto rowsOf = [&](const CQuery& query) {
        Names described;
        auto result = client.transaction.Query(query);
        for (CObj row; !result.IsDone();)
        {
            result.GetNext(row);
            const CFieldValue& members = row.GetField("members");
            // Hosts have no container of members, and are described with 0.
            described.push_back(
                row.GetName() + " " + row.GetObjectUid() + " " + row.GetField("rank").ToString() + " " +
                std::to_string(members.GetType() == EFieldValueType::Container ? members.As<CCont>().size() : 0));
        }
        return described;
    };
    for (const auto* table : {"hosts", "groups"})
    {
        const Names whole = rowsOf({{{table}}});
        Names paged;
        // An empty page would make at() throw, so a row missing from the paged reading fails the
        // test rather than passing unnoticed.
        for (std::uint32_t offset = 0; offset < whole.size(); ++offset)
            paged.push_back(rowsOf({{{table}}, {}, 1, offset}).at(0));
        EXPECT_EQ(whole, paged) << table;
    }
    // The member that the session deleted in its draft is not read.
    EXPECT_EQ(rowsOf({{{"groups"}}}), Names{"g " + uidOf("g") + "  2"});
}

TEST_P(Queries, ReadTheFieldsAskedForAloneAndRefuseTheOthers)
{
    const auto fieldsOf = [](const CObj& row, std::initializer_list<const char*> names) {
        std::string described = row.GetName();
        for (const char* name : names)
            described += " " + row.GetField(name).ToString();
        return described;
    };
    const std::vector<std::string> shown{"rank", "location", "tags", "escape", "nothing"};
    auto whole = client.transaction.Query({{{"hosts"}}});
    auto partial = client.transaction.Query({{{.table = "hosts", .fields = shown}}});
    // The two results are read in step, which relies on both giving their rows in the same order.
    for (CObj wholeRow, row; !whole.IsDone();)
    {
        whole.GetNext(wholeRow);
        partial.GetNext(row);
        ASSERT_TRUE(row.IsPartial()) << row.GetName();
        EXPECT_EQ(fieldsOf(row, {"rank", "escape", "nothing"}), fieldsOf(wholeRow, {"rank", "escape", "nothing"}));
        EXPECT_EQ(row.GetUID(), wholeRow.GetUID());
        // An unset field holds no container, so the pointer is null and counts as zero tags.
        const auto* tags = std::get_if<CCont>(&row.GetField("tags"));
        EXPECT_EQ(tags ? tags->size() : 0,
                  wholeRow.HasField("tags") ? wholeRow.GetField("tags").As<CCont>().size() : 0);
        // The embedded object comes with its own fields although only its name was asked for. Only
        // a has one.
        const auto* location = std::get_if<CObj>(&row.GetField("location"));
        EXPECT_EQ(location ? location->GetField("room").ToString() : "", row.GetName() == "a" ? "r1" : "");
        // A field left out is no unset field, and a partial object is neither written nor copied whole.
        EXPECT_THROW(row.GetField("site"), CNovixException) << row.GetName();
        EXPECT_THROW(row.GetFields(), CNovixException);
        EXPECT_THROW(row.GetObjectSet(), CNovixException);
        EXPECT_THROW(row.SetField("rank", 1), CNovixException);
        EXPECT_THROW(client.transaction.updateObject(row), CNovixException);
    }
    // The loop ends with the whole result, so this catches a partial result that has rows left
    // over.
    EXPECT_TRUE(partial.IsDone());

    // Neither counts nor groups are read in part, nor classes all of whose fields are asked for (a gateway is a host).
    EXPECT_EQ(counts({{{.table = "hosts", .groupPaths = {"site"}, .counted = true, .fields = shown}}}),
              ":1 north:2 south:1");
    // The fields are taken from the class of the gateway c, so that the list leaves out none that
    // a gateway or a plain host has.
    std::vector<std::string> all;
    for (const auto& field : client.get("c").GetClassDefinition()->fields)
        all.push_back(field.name);
    auto rows = client.transaction.Query({{{.table = "hosts", .fields = all}}});
    for (CObj row; !rows.IsDone();)
    {
        rows.GetNext(row);
        EXPECT_FALSE(row.IsPartial()) << row.GetName();
    }
}

TEST_P(Queries, MakeTheRowsOfTheirMomentWhenTheyAreTaken)
{
    // Each row whole: its selection, name, UID, whether it is partial, and the fields it holds.
    const auto described = [](CQueryResult result) {
        Names rows;
        for (CObj row; !result.IsDone();)
        {
            // The 9 marks a row for which no selection is reported, and cannot be confused with
            // the index 0 or 1 of these queries.
            const auto selection = result.GetNext(row);
            std::string text = std::to_string(selection.value_or(9)) + " " + row.GetName() + " " + row.GetObjectUid();
            // The site was not among the fields asked for, and reading it from a partial row would
            // throw.
            for (const char* field : {"site", "rank", "tags", "parent"})
                if (!row.IsPartial() || field != "site"s)
                    text += " " + row.GetField(field).ToString();
            rows.push_back(text + (row.IsPartial() ? " partial" : ""));
        }
        return rows;
    };
    const std::vector<std::string> shown{"rank", "tags", "parent"};
    const CQuery queries[] = {
        {{{"hosts"}}},
        {{{.table = "hosts", .condition = "site = 'north'", .fields = shown}}},
        {{{.table = "hosts", .sortPaths = {"rank"}}, {.table = "groups", .sortPaths = {"name"}}},
         {ESortDirection::Descending}},
        {{{.table = "hosts", .sortPaths = {"site"}, .fields = shown}}, {ESortDirection::Descending}, 2, 1},
    };
    std::vector<Names> made;
    std::vector<CQueryResult> late;
    // The query is copied because the flag is set on it after the first run, which has to make its
    // rows at once.
    for (CQuery query : queries)
    {
        made.push_back(described(client.transaction.Query(query)));
        query.makesRowsWhenTaken = true;
        EXPECT_EQ(described(client.transaction.Query(query)), made.back());
        // This result is left unread until after the save, whereas the one above is consumed
        // immediately; both must equal the first.
        late.push_back(client.transaction.Query(query));
    }
    // What a save changes after the query is not in the rows that it has found, however late they are taken.
    client.put("host", "a", {{"site", "east"s}, {"rank", 11}});
    // D is in the rows already found, so the late results must still deliver it after its deletion
    // is saved.
    client.remove("D");
    client.save();
    for (size_t i = 0; i < late.size(); ++i)
        EXPECT_EQ(described(std::move(late[i])), made[i]) << i;
}

TEST_F(DatabaseTest, PagesInTheOrderOfAFieldSeeWhatEachSaveChangesInIt)
{
    // Whether any saved host lacks the rank decides what a walk of its index reads; each save may change that.
    Client ann(*server, "ann");
    const auto firstByRank = [&] {
        return vxJoin(namesOf(ann.transaction.Query(
                          {{{.table = "hosts", .sortPaths = {"rank"}}}, {ESortDirection::Ascending}, 2})),
                      " ");
    };
    ann.put("host", "a", {{"rank", 2}});
    ann.put("host", "b", {{"rank", 1}});
    ASSERT_EQ(ann.save(), vxS_OK);
    EXPECT_EQ(firstByRank(), "b a");
    // A host without a rank precedes every ranked one going up, so c must now head the page,
    // although it has no value to be found by.
    ann.put("host", "c");
    ASSERT_EQ(ann.save(), vxS_OK);
    EXPECT_EQ(firstByRank(), "c b");
    // The last unset rank disappears with this save, and c, now with the highest rank, must leave
    // the page of two again.
    ann.put("host", "c", {{"rank", 3}});
    ASSERT_EQ(ann.save(), vxS_OK);
    EXPECT_EQ(firstByRank(), "b a");
}

TEST_F(DatabaseTest, PagesInTheOrderOfATextHoldTheRowsOfEachValueInNameOrder)
{
    // Where every saved host has a site, a walk of its index reads the runs of one site in name order and stops at the
    // end of the page, but for sites that the index shortened and for a draft, whose runs are put in order whole.
    Client ann(*server, "ann");
    // The long sites differ only in their 131st character, so a shortened index entry cannot tell
    // them apart.
    const std::string shortened(130, 'x');
    // In the run that the index shortened, the last name has the first site.
    const std::pair<const char*, std::string> hosts[] = {{"e", "north"}, {"b", "south"},        {"g", shortened + "c"},
                                                         {"d", "north"}, {"a", "south"},        {"h", shortened + "a"},
                                                         {"c", "north"}, {"f", shortened + "b"}};
    for (const auto& [name, site] : hosts)
        ann.put("host", name, {{"site", site}});
    ASSERT_EQ(ann.save(), vxS_OK);

    // Takes the full order going up and going down, and checks pages of several sizes at each
    // offset, including the one just past the last row, where substr gives an empty text and the
    // page must be empty too.
    const auto expectPages = [&](const std::string& up, const std::string& down) {
        for (const auto& [direction, order] :
             {std::pair{ESortDirection::Ascending, up}, {ESortDirection::Descending, down}})
            for (const std::uint32_t limit : {1U, 2U, 4U})
                for (std::uint32_t offset = 0; offset <= order.size(); ++offset)
                {
                    Names expected;
                    for (const char name : order.substr(offset, limit))
                        expected.emplace_back(1, name);
                    EXPECT_EQ(namesOf(ann.transaction.Query(
                                  {{{.table = "hosts", .sortPaths = {"site"}}}, {direction}, limit, offset})),
                              expected)
                        << up << " " << limit << " " << offset;
                }
    };
    // Going up, north gives c, d, e, south gives a, b, and the long sites give h, f, g by their
    // last letters. Going down reverses the sites, but the names within one site still ascend.
    expectPages("cdeabhfg", "gfhabcde");
    // This host stays unsaved, so the pages must merge a draft row into the saved run of north,
    // ahead of c because digits sort before letters.
    ann.put("host", "0", {{"site", "north"}});
    expectPages("0cdeabhfg", "gfhab0cde");
}

TEST_P(Queries, RefuseWhatTheyCannotAnswer)
{
    // NOVI_E_INVALID answers a condition that can be read but does not fit the classes, such as an
    // unknown field or a text for a number, and also a path of 1000 steps. NOVI_E_BAD_CONDITION
    // answers broken syntax and conditions that are too long or too deeply nested; these must fail
    // with a status instead of exhausting the stack.
    const std::pair<std::string, vxStatus> cases[] = {
        {"colour = 'red'", NOVI_E_INVALID},
        {"site\\room = 'r1'", NOVI_E_INVALID},
        {"location = 'r1'", NOVI_E_INVALID},
        {"rank = 'ten'", NOVI_E_INVALID},
        {repeat("@parent\\", 1000) + "name = 'a'", NOVI_E_INVALID},
        {"site = 'north", NOVI_E_BAD_CONDITION},
        {"site = 'a' AND", NOVI_E_BAD_CONDITION},
        {"site = $x", NOVI_E_BAD_CONDITION},
        {repeat("(", 100000), NOVI_E_BAD_CONDITION},
        {repeat("rank = 1 OR ", 5000) + "active", NOVI_E_BAD_CONDITION},
        {repeat("NOT (active AND ", 100) + "active" + repeat(")", 100), NOVI_E_BAD_CONDITION},
    };
    for (const auto& test : cases)
        EXPECT_EQ(failureOf([&] { client.select(test.first); }), test.second) << test.first.substr(0, 60);
    EXPECT_EQ(failureOf([&] { client.select("", "nowhere"); }), NOVI_E_INVALID);

    // The host refers to itself twice, so each step of a path doubles the ways to go. The 60 steps
    // below would make 2^60 of them if each were followed separately.
    client.put("host", "a", {{"active", true}, {"peers", CCont{refTo("a"), refTo("a")}}});
    EXPECT_EQ(select(repeat("@peers\\", 60) + "name = 'b'", kTable), "");
    // The 900 alternatives, like the 24 levels and the long list after them, must still be
    // answered, so the limits lie between these sizes and the refused ones.
    EXPECT_EQ(select(repeat("rank = 1 OR ", 900) + "active", kTable), "a");
    // Where active holds, each level inverts the one inside it, and 24 inversions leave a
    // selected. For the other hosts the AND fails and its negation holds, so they are selected
    // too.
    EXPECT_EQ(select(repeat("NOT (active AND ", 24) + "active" + repeat(")", 24), kTable), "Dabc");
    // The value '1' is repeated 12000 times and matches no host, so b is found by the single '9'
    // at the end.
    EXPECT_EQ(select("rank IN {" + repeat("'1',", 12000) + "'9'}", kTable), "b");
}

TEST_F(DatabaseTest, MatchPatternsOnAFieldOfTextsInOneClassAndNumbersInAnother)
{
    classes[0].fields.push_back({"code"});
    classes[1].fields.push_back({"code", EFieldValueType::Int32});
    // The server has to start again to take up the changed classes, and this must precede the
    // client, which is made from the server.
    restart();
    Client client(*server, "ann");
    client.put("host", "a", {{"code", "1a"s}});
    client.put("host", "b", {{"code", "b1"s}});
    client.put("gateway", "c", {{"code", 12}});
    client.put("gateway", "d", {{"code", 21}});
    client.save();
    // These two stay in the draft, so that each class has saved and unsaved rows to match.
    client.put("host", "e", {{"code", "10"s}});
    client.put("gateway", "f", {{"code", 1}});
    // The pattern '1%' takes the texts 1a and 10 as well as the numbers 12 and 1. The third
    // condition bounds the names above b and up to e, which drops a and f from those four.
    for (const auto& [condition, names] : {std::pair{"code = '1%'", Names{"a", "c", "e", "f"}},
                                           {"code = '2%' | code = 'b%'", Names{"b", "d"}},
                                           {"code = '1%' & name > 'b' & NOT name > 'e'", Names{"c", "e"}}})
        EXPECT_EQ(client.select(condition, "hosts", kPost), names) << condition;
}
