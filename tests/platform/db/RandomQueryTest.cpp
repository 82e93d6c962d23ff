// Random conditions and orders over saved and drafted hosts: what the index finds is what reading every row finds.

#include "Fixture.h"

#include "base/Text.h"

#include <random>
#include <set>

using namespace novix;
using namespace std::string_literals;

namespace
{

// Stored comments can be this text plus one letter, so two of them agree in their first 130
// characters and differ in the last. Both must still rank above the bare text when a condition
// compares with it.
const std::string kLong(130, 'x');

// The parameter seeds the generator, so a failing seed can be replayed. Hosts and queries draw
// from one stream: a draw added or removed anywhere changes what follows it.
class RandomQueries : public DatabaseTest, public testing::WithParamInterface<int>
{
protected:
    // The items come as a temporary array in the call, so the returned reference ends with the
    // full expression; callers copy the item at once.
    template <class Item, size_t size>
    const Item& any(const Item (&items)[size])
    {
        return items[m_random() % size];
    }

    bool chance(int percent) { return static_cast<int>(m_random() % 100) < percent; }

    std::string nameOf(int number) { return "h" + std::to_string(number); }

    void putHost()
    {
        const int number = static_cast<int>(m_random() % 40);
        CObj host = client.make("host", nameOf(number));
        // Ranks run from -5 to 20. The cast comes before the subtraction because the generator's
        // numbers are unsigned: 2 - 5 would wrap instead of giving -3.
        if (chance(80))
            host.SetField("rank", static_cast<int>(m_random() % 26) - 5);
        if (chance(80))
            host.SetField("site", std::string(any({"a", "ab", "b", "ba", "B", "a%"})));
        if (chance(60))
            host.SetField("comments", chance(50) ? kLong + any({"a", "b"}) : std::string(any({"c", "d%", "50"})));
        if (chance(40))
            host.SetField("tags", CCont{std::string(any({"a", "b", "c"})), std::string(any({"a", "b", "c"}))});
        // A parent is drawn from the hosts known to exist, which may include the host itself.
        if (const int parent = static_cast<int>(m_random() % 40); m_hosts.contains(parent) && chance(70))
            host.SetField("parent", refTo(nameOf(parent)));
        if (failureOf([&] { client.transaction.updateObject(host); }) == vxS_OK)
            m_hosts.insert(number);
    }

    void removeHost()
    {
        // A host that is a parent stays.
        const int number = static_cast<int>(m_random() % 40);
        if (failureOf([&] { client.remove(nameOf(number)); }) == vxS_OK)
            m_hosts.erase(number);
    }

    /// A number for a path that ends in the rank.
    std::string value(bool isNumber)
    {
        if (isNumber)
            return "'" + std::string(any({"-3", "0", "4", "9", "15", "21"})) + "'";
        return "'" + std::string(any({"0", "9", "a", "ab", "b", "B", "c", "d", "50", "x", "h1", "h3"})) + "'";
    }

    std::string comparison()
    {
        const std::string path = any(
            {"rank", "site", "comments", "tags", "name", "parent\\rank", "@parent\\site", "@parent\\@parent\\rank"});
        // Each call draws anew, so IN may get two different values or the same one twice.
        const auto value = [&] { return this->value(path.ends_with("rank")); };
        switch (m_random() % 5)
        {
        case 0:
            return path + " < " + value();
        case 1:
            // The long bound goes with comments alone, where stored texts can begin with it.
            return path + " > " + (chance(20) && path == "comments" ? "'" + kLong + "'" : value());
        case 2:
            return path + " = " + value();
        case 3:
            return path + " IN {" + value() + "," + value() + "}";
        default:
            // A prefix match. The drawn a\% becomes 'a\%%', a literal a% and then anything, so it
            // finds the site a% but not ab.
            return path + " = '" + any({"a", "b", "", "x", "a\\%", "1", "5", "h1"}) + "%' ESCAPE '\\'";
        }
    }

    std::string condition(int depth)
    {
        // Depth falls by one per level, so condition(3) holds at most eight comparisons; about
        // three times in ten a level stops early.
        if (depth == 0 || chance(30))
            return comparison();
        switch (m_random() % 3)
        {
        case 0:
            return "(" + condition(depth - 1) + " AND " + condition(depth - 1) + ")";
        case 1:
            return "(" + condition(depth - 1) + " OR " + condition(depth - 1) + ")";
        default:
            return "NOT " + condition(depth - 1);
        }
    }

    /// No index answers a negation, so this reads every row.
    static std::string scanned(const std::string& condition) { return "NOT (NOT (" + condition + ") AND 1 = 1)"; }

    std::string rows(const CQuery& query) { return vxJoin(namesOf(client.transaction.Query(query)), " "); }

    void check()
    {
        for (int i = 0; i < 40; ++i)
        {
            const std::string tested = condition(3);
            EXPECT_EQ(client.select(tested, "hosts", kPost), client.select(scanned(tested), "hosts", kPost)) << tested;
        }
        for (int i = 0; i < 30; ++i)
        {
            const auto direction = chance(50) ? ESortDirection::Ascending : ESortDirection::Descending;
            const std::string tested = chance(50) ? "" : chance(50) ? condition(2) : scanned(condition(2));
            const CSelection selection{.table = "hosts",
                                       .condition = tested,
                                       .form = kPost,
                                       .sortPaths = {any({"rank", "site", "comments", "parent", "name", "tags"})}};
            // The whole result is the yardstick for the page below. Hosts with equal sort values
            // must therefore come in the same order in both queries.
            const Names all = namesOf(client.transaction.Query({{selection}, {direction}}));
            const auto limit = static_cast<std::uint32_t>(m_random() % 6 + 1);
            const auto offset = static_cast<std::uint32_t>(m_random() % 12);
            const Names page = namesOf(client.transaction.Query({.selections = {selection},
                                                                 .directions = {direction},
                                                                 .limit = limit,
                                                                 .offset = offset,
                                                                 .makesRowsWhenTaken = chance(50)}));
            // Both ends are clamped to the result. With 8 rows, offset 6 and limit 5 the slice is
            // rows 6 and 7, counted from 0; with offset 11 it is empty.
            const Names expected(all.begin() + std::min<size_t>(offset, all.size()),
                                 all.begin() + std::min<size_t>(offset + limit, all.size()));
            EXPECT_EQ(page, expected) << selection.sortPaths.front() << " " << tested << " " << limit << " " << offset;
        }
    }

    static constexpr auto kPost = EConditionForm::PostProcessing;
    std::mt19937 m_random = std::mt19937(GetParam());
    std::set<int> m_hosts;
    Client client{*server, "ann"};
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Seeds, RandomQueries, testing::Range(1, 6));

TEST_P(RandomQueries, AgreeWithReadingEveryRow)
{
    for (int round = 0; round < 6; ++round)
    {
        for (int i = 0; i < 25; ++i)
            putHost();
        for (int i = 0; i < 4; ++i)
            removeHost();
        client.commit();
        check();
        // In the rounds without a save the commits stay drafts, so later checks meet saved and
        // drafted rows together.
        if (chance(60))
        {
            EXPECT_EQ(client.save(), vxS_OK) << client.reason;
        }
        // The checks above use EXPECT and go on; this stops at the first round that failed, since
        // the next ones build on the same data.
        ASSERT_FALSE(HasFailure()) << "in round " << round;
    }
}
