/*
 * Runs random edits against a daemon while several clients rebuild their query results and objects
 * from notifications, then compares those copies with fresh answers. Each Session starts from the
 * first replies of its live queries, and replay() applies the queued messages to that copy. A
 * session replays before it rolls back, restarts a query or follows an object, so that an older
 * message does not land on newer content. The fixture draws the edits from a seeded generator, and
 * all sessions count their messages in one shared map.
 */
#include "Watcher.h"
#include "base/Trace.h"

#include <random>

namespace
{

#ifdef __SANITIZE_ADDRESS__
constexpr int kSteps = 60;
#else
constexpr int kSteps = 250;
#endif

// The query for name = 'a%' stays empty, as no name made here has a percent sign; it would gain
// rows if equality were matched as a pattern.
const Texts kQueries = {
    "SELECT name, rank:int FROM hosts WHERE site = 'north'",
    // The same rows, as the same live objects, come and go here without changing.
    "SELECT name, rank:int FROM hosts WHERE active = 'true'",
    "SELECT name, site FROM hosts WHERE rank > 1 ORDER BY rank DESC",
    "SELECT name FROM hosts WHERE name LIKE 'a%'",
    "SELECT name FROM hosts WHERE name = 'a%'",
    "SELECT * AS host FROM hosts WHERE site <> 'south'",
    "SELECT * AS host_group FROM host_groups",
    R"(SELECT name, @parent\site AS above, @parent\@parent\rank AS top:int FROM hosts WHERE rank < 3)",
    "SELECT name, members:array<ref>, @members AS hosts:array<host> FROM host_groups WHERE site <> 'east'",
    "SELECT name, site FROM hosts WHERE site = 'north' UNION ALL SELECT name, site FROM hosts WHERE rank = 1",
    "SELECT name, site FROM hosts WHERE rank = 0 UNION ALL SELECT site, name FROM host_groups",
    R"(SELECT name, site FROM hosts WHERE rank = 0 UNION ALL SELECT name, @parent\site FROM hosts WHERE rank = 2)",
};

/// Objects as text, by UID.
using Rows = std::map<std::string, std::string>;

// Both sides of each comparison pass through here, so a different live id alone does not count as
// a difference.
std::string contentOf(const Json& object)
{
    return object.with("@live_id", {}).dump();
}

// Keyed by UID, so the order of rows is not compared, and of two rows with one UID the last stays.
Rows rowsOf(const Json& objects)
{
    Rows rows;
    for (const auto& object : objects.items())
        rows[object["@uid"].text()] = contentOf(object);
    return rows;
}

/// A client that watches every query and some objects, and knows their state only from its messages.
class Session : public Watcher
{
public:
    /// Counts its messages in `seen`, by their type.
    Session(const Daemon& daemon, const std::string& mode, std::map<std::string, int>& seen)
        : Watcher(daemon, mode), m_seen(seen)
    {
        m_channel = must("open_object_channel").id();
        watchQueries();
    }

    // Pending messages are applied first, so what arrives after the rollback must be final
    // messages only. The queries then start again under new request ids, while followed objects
    // are forgotten until follow() picks them again.
    void rollBack()
    {
        replay();
        must("rollback_session");
        for (const auto& message : takeNotifications())
            EXPECT_TRUE(message.isFinal()) << message;
        m_queries.clear();
        m_objects.clear();
        watchQueries();
    }

    void follow(const std::string& uid)
    {
        replay();
        if (get(uid).exists())
            m_objects[uid] = contentOf(watchObject(uid)["object"]);
    }

    // The index counts in the order of request ids, not in that of kQueries. With the queue
    // emptied by replay(), the stop must leave exactly one final message.
    void restartQuery(size_t index)
    {
        replay();
        const auto query = m_queries.extract(std::next(m_queries.begin(), index));
        ASSERT_EQ(stop(query.mapped().liveId).code(), 0);
        ASSERT_EQ(takeSummary(), Texts{"end_message."});
        watchQuery(query.mapped().text);
    }

    void check()
    {
        replay();
        for (const auto& [request, live] : m_queries)
            ASSERT_EQ(live.rows, rowsOf(query(live.text))) << live.text;
        for (const auto& [uid, content] : m_objects)
            ASSERT_EQ(content, contentOf(get(uid)));
    }

private:
    struct LiveQuery
    {
        std::string text;
        std::string liveId;
        Rows rows;
    };

    void watchQuery(const std::string& text)
    {
        const Reply first = watch(text);
        // Notifications carry the id of the request that started the query, which is how replay()
        // finds these rows.
        m_queries[first.id()] = {text, first["liveID"].text(), rowsOf(first["object"]["objects"])};
    }

    void watchQueries()
    {
        for (const auto& text : kQueries)
            watchQuery(text);
    }

    void replay()
    {
        for (const auto& message : takeNotifications())
        {
            // Messages of the object channel go to the followed objects, all others to the query
            // with their id; at() throws for an id that is not watched.
            Rows& rows = message.id() == m_channel ? m_objects : m_queries.at(message.id()).rows;
            const std::string type = message["message_type"].text();
            const std::string uid = message["main_uid"].text();
            // An add needs a UID that is not held yet, and any other type one that is: a second
            // add, or an update of an unknown row, fails here instead of being absorbed by the
            // map.
            ASSERT_EQ(rows.contains(uid), type != "object_add") << message;
            ++m_seen[type];
            if (type == "object_delete")
                rows.erase(uid);
            else
                rows[uid] = contentOf(message["object"]);
        }
    }

    // Shared by all sessions and held by reference, so the map must outlive them.
    std::map<std::string, int>& m_seen;
    std::string m_channel;
    /// By the id of their request.
    std::map<std::string, LiveQuery> m_queries;
    Rows m_objects;
};

/// Few UIDs and few values, so that objects are often recreated, and often change without a query showing it.
class Replay : public DaemonTest, public testing::WithParamInterface<int>
{
protected:
    static constexpr size_t kHosts = 8;
    static constexpr size_t kGroups = 3;
    static constexpr size_t kEditors = 2;

    size_t below(size_t bound) { return m_random() % bound; }
    // Adding 10 keeps the number at two digits, 10 to 20 for the 11 objects, which fills the last
    // group to 12 digits.
    static std::string uidOf(size_t number) { return vxFormat("{00000000-0000-0000-0000-0000000000%u}", number + 10); }
    std::string anyUid() { return uidOf(below(kHosts + kGroups)); }

    Json hostKnownTo(Client& client) { return client.get(uidOf(below(kHosts)))["@uid"]; }

    // Changes one field, possibly to the value it already had. Fields 2 to 5 of a group all mean
    // its members; for a host, both 4 and 5 mean the rank.
    Json withRandomField(Client& client, const Json& object)
    {
        const Json sites[] = {"north", "south", "east", {}};
        const size_t field = below(6);
        if (field == 0)
            return object.with("name", vxFormat("%s%u", below(2) ? "a" : "b", below(1000)));
        if (field == 1)
            return object.with("site", sites[below(4)]);
        if (object["@class"] == "host_group")
        {
            auto members = object["members"].items();
            const Json host = hostKnownTo(client);
            // Toggles membership: with members A and B, drawing B leaves A, and drawing C gives A,
            // B and C.
            if (host.exists() && std::erase(members, host) == 0)
                members.push_back(host);
            return object.with("members", Json::list(members));
        }
        if (field == 2)
            return object.with("active", below(2) ? "true" : "false");
        // One time in three the parent is cleared; otherwise it is a drawn host, which may be the
        // object itself.
        if (field == 3)
            return object.with("parent", below(3) ? hostKnownTo(client) : Json());
        return object.with("rank", below(4));
    }

    Json changedOrNew(Client& client)
    {
        const size_t number = below(kHosts + kGroups);
        if (const Json object = client.get(uidOf(number)); object.exists())
            return withRandomField(client, object);

        // The number fixes the class, 0 to 7 for hosts and 8 to 10 for groups, so a recreated UID
        // keeps its class.
        Json object = Json::object({{"@class", number < kHosts ? "host" : "host_group"},
                                    {"@uid", uidOf(number)},
                                    {"name", vxFormat("new%u", number)}});
        for (int i = 0; i < 5; ++i)
            object = withRandomField(client, object);
        return object;
    }

    // Locks, names and references refuse many of these, which must then change nothing.
    void edit(Session& editor)
    {
        // Of 20 draws, 9 send one object, 2 send two, which may share a UID, 4 delete, 4 save and
        // 1 rolls back. A refused save also rolls back.
        const size_t choice = below(20);
        if (choice < 9)
            editor.call("update_objects", Client::updateBody({changedOrNew(editor)}));
        else if (choice < 11)
            editor.call("update_objects", Client::updateBody({changedOrNew(editor), changedOrNew(editor)}));
        else if (choice < 15)
            editor.call("delete_objects", Json::object({{"all_uids", Json::list({anyUid()})}}));
        else if (choice == 19 || !editor.call("save_session").ok())
            editor.rollBack();
    }

private:
    std::mt19937 m_random{static_cast<unsigned>(GetParam())};
};

} // namespace

TEST_P(Replay, MessagesAppliedToTheFirstResultEqualAFreshQuery)
{
    std::map<std::string, int> seen;
    // The two readers share their live entities.
    std::optional<Session> sessions[kEditors + 2];
    const auto connect = [&](size_t i) { sessions[i].emplace(daemon, i < kEditors ? "edit" : "read", seen); };
    for (size_t i = 0; i < std::size(sessions); ++i)
        connect(i);

    // A failed ASSERT in a helper leaves only that helper, so the loop itself has to look for
    // failures.
    for (int step = 0; step < kSteps && !HasFailure(); ++step)
    {
        SCOPED_TRACE(step);
        // For an edit this picks only who is checked afterwards; the editor is drawn separately.
        // Sessions not picked let messages pile up over several steps, so replay() also meets long
        // queues.
        const size_t i = below(std::size(sessions));
        const size_t choice = below(40);
        if (choice == 0)
        {
            sessions[i]->close();
            connect(i);
        }
        else if (choice < 3)
            sessions[i]->restartQuery(below(kQueries.size()));
        else if (choice < 7)
            sessions[i]->follow(anyUid());
        else
            edit(*sessions[below(kEditors)]);

        sessions[i]->check();
    }
    for (auto& session : sessions)
        session->check();
    // Guards against a run that passes because little happened: with 250 steps each type must
    // occur at least 13 times, with 60 steps at least 4.
    for (const char* type : {"object_add", "object_update", "object_delete"})
        EXPECT_GT(seen[type], kSteps / 20) << type;
}

INSTANTIATE_TEST_SUITE_P(Seeds, Replay, testing::Values(1, 7));
