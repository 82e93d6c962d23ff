// Random queries over saved and drafted objects, checked against a simple model.

#include "QueryTest.h"
#include "base/Guid.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace
{

#ifdef __SANITIZE_ADDRESS__
// The address sanitizer slows down each round, so there are fewer of them.
constexpr int kRounds = 12;
#else
constexpr int kRounds = 40;
#endif

/// A host or a group. A group has no rank.
struct Object
{
    // Made anew for each object built without a uid. A copy keeps it, so a changed copy still
    // updates the same object.
    std::string uid = vxCreateUid();
    std::string name;
    bool isHost = true;
    std::optional<std::string> site;
    std::optional<std::string> comments;
    std::optional<int> rank;

    // A field without a value is sent as an empty one and not left out, so that an update also
    // clears what the object had before.
    Json toJson() const
    {
        const auto optional = [](const auto& value) { return value ? Json(*value) : Json(); };
        return Json::object({{"@class", isHost ? "host" : "host_group"},
                             {"@uid", uid},
                             {"name", name},
                             {"site", optional(site)},
                             {"comments", optional(comments)},
                             {"rank", optional(rank)}});
    }
};

struct Condition
{
    // The text goes to the daemon and holds is asked by the model, so the two must mean the same
    // for every object.
    std::string text;
    std::function<bool(const Object&)> holds;
    // Set if a LIKE is anywhere in the text.
    bool hasPattern = false;
};

/// A row has the columns "name" and "label".
struct Row
{
    std::string name;
    std::optional<std::string> label;
};

struct Query
{
    std::string text;
    /// In name order.
    std::vector<Row> rows;
    // Makes the test add LIMIT 999, which cuts nothing off: three SELECTs over 60 objects give at
    // most 180 rows.
    bool hasPattern = false;
};

// An unset label becomes an empty text, as it does when the rows of a reply are read.
Rows textsOf(const std::vector<Row>& rows)
{
    Rows texts;
    for (const auto& [name, label] : rows)
        texts.push_back(name + "," + label.value_or(""));
    return texts;
}

// An optional without a value is less than one that has a value, so unset labels come first, or
// last when descending. The sort is stable and swaps the operands instead of reversing the result,
// so rows with equal labels stay in name order both ways.
std::vector<Row> byLabel(std::vector<Row> rows, bool descending)
{
    std::ranges::stable_sort(
        rows, [&](const Row& a, const Row& b) { return descending ? b.label < a.label : a.label < b.label; });
    return rows;
}

/// "label,count" for each label, in their order.
Rows groupsOf(const std::vector<Row>& rows)
{
    // The map sorts its keys, with the unset label first, which is the order of the daemon's
    // groups when sorted by label.
    std::map<std::optional<std::string>, int> counts;
    for (const Row& row : rows)
        ++counts[row.label];
    Rows texts;
    for (const auto& [label, count] : counts)
        texts.push_back(label.value_or("") + "," + std::to_string(count));
    return texts;
}

class QueryModel : public DaemonTest
{
protected:
    /// Leaves saved objects under a draft that adds, changes and deletes some.
    void populate(Client& client)
    {
        // The first 50 objects are saved and the last 20 exist only in the draft. The number at
        // the end makes each name unique, so sorting by name leaves no doubt.
        for (int i = 0; i < 70; ++i)
        {
            if (i == 50)
                client.save();
            m_objects.push_back(withRandomFields({.name = word() + std::to_string(i), .isHost = pick(4) != 0}));
            client.update(m_objects.back().toJson());
        }
        // Changes every fifth saved object and deletes the one after it, without saving. That
        // leaves 60 objects, of which 10 differ from their stored form.
        for (size_t i = 0; i < 50; i += 5)
        {
            client.update((m_objects[i] = withRandomFields(m_objects[i])).toJson());
            client.remove(m_objects[i + 1].uid);
            // Only marks the object. Erasing it here would shift the indexes that the loop still
            // uses.
            m_objects[i + 1].uid.clear();
        }
        std::erase_if(m_objects, [](const Object& object) { return object.uid.empty(); });
    }

    Query randomQuery(int selects)
    {
        Query query;
        for (int i = 0; i < selects; ++i)
        {
            const bool ofHosts = pick(4) != 0;
            const bool showsSite = pick(2);
            const Condition condition = randomCondition(ofHosts, pick(4));
            // Only the first SELECT names its column label, since a union takes its names from the
            // left.
            query.text += std::string(i ? " UNION ALL " : "") + "SELECT name, " + (showsSite ? "site" : "comments") +
                          (i ? "" : " AS label") + (ofHosts ? " FROM hosts" : " FROM host_groups") + " WHERE " +
                          condition.text;
            query.hasPattern |= condition.hasPattern;
            // An object that fits two SELECTs is added twice, because UNION ALL keeps duplicates.
            for (const Object& object : m_objects)
                if (object.isHost == ofHosts && condition.holds(object))
                    query.rows.push_back({object.name, showsSite ? object.site : object.comments});
        }
        // The daemon gives rows by name when no order is asked for. The sort is stable, so the two
        // rows of one object stay in the order of their SELECTs.
        std::ranges::stable_sort(query.rows, {}, &Row::name);
        return query;
    }

    // A number from 0 to choices - 1, so choices must not be 0.
    unsigned pick(unsigned choices) { return m_random() % choices; }

private:
    std::string word()
    {
        // Chosen to tell similar things apart: a begins ab, and b and B differ only in case.
        constexpr const char* kWords[] = {"a", "ab", "b", "B", "a_b", "c"};
        return kWords[pick(std::size(kWords))];
    }

    Object withRandomFields(Object object)
    {
        object.site = pick(6) ? std::optional(word()) : std::nullopt;
        object.comments = pick(3) ? std::optional(word()) : std::nullopt;
        // A group stops at the first check and never gets a rank.
        object.rank = object.isHost && pick(5) ? std::optional<int>(pick(15)) : std::nullopt;
        return object;
    }

    Condition randomComparison(bool ofHosts)
    {
        const std::string one = word(), other = word();
        const int number = pick(15);
        // The last two comparisons read rank, which groups do not have, so groups choose among the
        // first five.
        switch (pick(ofHosts ? 7 : 5))
        {
        case 0:
            return {"site = '" + one + "'", [=](const Object& o) { return o.site == one; }};
        case 1:
            // An object without comments counts as different, since an optional without a value is
            // unequal to every text. SQL would leave such a row out.
            return {"comments <> '" + one + "'", [=](const Object& o) { return o.comments != one; }};
        case 2:
            return {"site IN ('" + one + "', '" + other + "')",
                    [=](const Object& o) { return o.site == one || o.site == other; }};
        case 3:
            return {"name LIKE '" + one + "%'", [=](const Object& o) { return o.name.starts_with(one); }, true};
        case 4:
            // No variable unset is ever sent, so the daemon has to use the word in parentheses.
            return {"site > $unset(" + one + ")", [=](const Object& o) { return o.site > one; }};
        case 5:
            // The check for a value is needed because an unset rank would otherwise count as less
            // than every number. The comparison with > below needs none.
            return {"rank < " + std::to_string(number), [=](const Object& o) { return o.rank && o.rank < number; }};
        default:
            // The number is quoted here, yet it must be compared as a number: 10 is more than '9'.
            return {"rank > '" + std::to_string(number) + "'", [=](const Object& o) { return o.rank > number; }};
        }
    }

    Condition randomCondition(bool ofHosts, int depth)
    {
        if (depth == 0)
            return randomComparison(ofHosts);
        // The left side always goes one level down and the right side stops at a random level
        // above the bottom, so the trees are lopsided. Both are drawn even when only one is used.
        const Condition a = randomCondition(ofHosts, depth - 1), b = randomCondition(ofHosts, pick(depth));
        const bool hasPattern = a.hasPattern || b.hasPattern;
        switch (pick(4))
        {
        case 0:
            // Only the left side is in the text, so a pattern in the right side must not count.
            return {"NOT (" + a.text + ")", [=](const Object& o) { return !a.holds(o); }, a.hasPattern};
        case 1:
            return {"(" + a.text + ") AND (" + b.text + ")", [=](const Object& o) { return a.holds(o) && b.holds(o); },
                    hasPattern};
        // Stands for two of the four choices. The right side goes without parentheses on purpose:
        // AND binds tighter than OR, so the meaning stays the same.
        default:
            return {"(" + a.text + ") OR " + b.text, [=](const Object& o) { return a.holds(o) || b.holds(o); },
                    hasPattern};
        }
    }

    // The fixed seed repeats the same objects and queries in each run. Adding or moving a draw
    // changes everything after it.
    std::mt19937 m_random{6};
    std::vector<Object> m_objects;
};

/// The pages of a paged query, one after the other.
Rows allPages(Client& client, Json request, size_t count)
{
    // The first request has no id and opens the paged query, and the following ones carry its
    // liveID. Each starts where the rows so far end. The loop relies on every page bringing at
    // least one row, and with a count of 0 it sends nothing.
    Rows rows;
    while (rows.size() < count)
    {
        const Reply page = client.must("get_page", request.with("live_query", 1).with("request_index", rows.size()));
        request = request.with("paged_query_id", page["liveID"]);
        std::ranges::copy(rowsOf(page["object"]["objects"], {"name", "label"}), std::back_inserter(rows));
    }
    return rows;
}

TEST_F(QueryModel, AgreesWithTheDaemon)
{
    Client client(daemon);
    populate(client);
    const auto run = [&](const Json& request, const std::vector<std::string>& members = {"name", "label"}) {
        return rowsOf(client.must("query", request)["object"]["objects"], members);
    };

    // Stops after the first round that fails, since one query is enough to look at.
    for (int round = 0; round < kRounds && !HasFailure(); ++round)
    {
        // Even rounds have a single SELECT, so that the grouping at the end gets its turn. Odd
        // rounds join one to three.
        const Query query = randomQuery(round % 2 ? 1 + pick(3) : 1);
        SCOPED_TRACE(query.text);
        // A pattern in parentheses is refused unless something else asks for post-processing.
        EXPECT_EQ(run(textQuery(query.text + (query.hasPattern ? " LIMIT 999" : ""))), textsOf(query.rows));

        const bool descending = pick(2);
        const std::string order = descending ? "label DESC" : "label";
        const Rows sorted = textsOf(byLabel(query.rows, descending));
        // The offset may equal the number of rows and the limit may be 0, and both then give no
        // rows. With 5 rows, offset 4 and limit 3, one row is left, which is why the end is
        // capped.
        const size_t offset = pick(sorted.size() + 1), limit = pick(12);
        const std::string limited =
            query.text + " ORDER BY " + order + " LIMIT " + std::to_string(offset) + ", " + std::to_string(limit);
        EXPECT_EQ(run(textQuery(limited)),
                  Rows(sorted.begin() + offset, sorted.begin() + std::min(offset + limit, sorted.size())));

        // The variants ignore the query's own order and limit.
        EXPECT_EQ(run(variant(limited, "count"), {"count"}), Rows{std::to_string(sorted.size())});
        EXPECT_EQ(allPages(client, variant(limited, "page"), sorted.size()), textsOf(query.rows));
        EXPECT_EQ(
            allPages(client, variant(limited, "page", Json::object({{"query_sort_clause", order}})), sorted.size()),
            sorted);
        const Json labels = Json::object({{"query_field_names", "label"}, {"query_sort_clause", "label"}});
        EXPECT_EQ(run(variant(limited, "group-info", labels), {"label", "count"}), groupsOf(query.rows));
        // Distinct values have no count to compare, so only their number is checked against the
        // groups.
        EXPECT_EQ(run(variant(limited, "distinct-vals", labels)).size(), groupsOf(query.rows).size());

        if (query.text.find("UNION") == std::string::npos)
        {
            std::string grouped = query.text + " ORDER BY label";
            // GROUP BY stands before WHERE in this language. SELECT name, site AS label FROM hosts
            // WHERE c becomes SELECT count(*), site AS label FROM hosts GROUP BY label WHERE c.
            // The first name in the text is the column, as it comes before the condition.
            grouped.insert(grouped.find(" WHERE"), " GROUP BY label").replace(grouped.find("name"), 4, "count(*)");
            EXPECT_EQ(run(textQuery(grouped), {"label", "count"}), groupsOf(query.rows));
        }
    }
}

} // namespace
