// Random live entities of several sessions and random changes, checked after each step against a model of who holds
// what: the tables of every live notification manager must say what the model says.

#include "Holdings.h"
#include "Watcher.h"

#include <functional>
#include <random>

namespace
{

#ifdef __SANITIZE_ADDRESS__
constexpr int kSteps = 50;
#else
constexpr int kSteps = 150;
#endif

struct Host
{
    std::string name, site;
    int rank = 0;
};

struct Query
{
    std::string text, table;
    std::function<bool(const Host&)> selects;
};

const std::vector<Query> kQueries = {
    {"SELECT name FROM hosts WHERE site = 'north'", "hosts", [](const Host& h) { return h.site == "north"; }},
    {"SELECT name, rank:int FROM hosts WHERE rank > 2", "hosts", [](const Host& h) { return h.rank > 2; }},
    {"SELECT * AS host FROM hosts WHERE site <> 'north'", "hosts", [](const Host& h) { return h.site != "north"; }},
    {"SELECT name FROM host_groups", "host_groups", {}},
};

/// Its one page holds every host.
const std::string kPaged = "SELECT name FROM hosts";

/// What one session holds, by the ids that the daemon gave it.
struct Session
{
    std::unique_ptr<Watcher> client;
    bool isEditing = false;
    std::map<size_t, std::string> queries;
    /// By UID.
    std::map<std::string, std::string> objects;
    /// The rows of each paged query, and its page until it is dropped.
    std::map<std::string, std::pair<std::set<std::string>, std::optional<Reply>>> paged;
};

/// A daemon with a writer and four watchers, and the model of what each watcher holds.
class Registry
{
public:
    Registry()
    {
        daemon.addLibrary("notify_test_components");
        daemon.state().write("conf/zel_commands.xml", R"(<vxs:zel_commands xmlns:vxs="urn:zel:schema">
            <vxs:zel_command commandID="holdings" handlerProgID="test.holdings" argSchema="host" replySchema="host"/>
            </vxs:zel_commands>)");
        daemon.start();
        writer.emplace(daemon);
        group = writer->create("host_group", Json::object({{"name", "g"}}));
        for (int i = 0; i < 4; ++i)
            store(vxCreateUid(), {"h" + std::to_string(i), i % 2 ? "north" : "south", i});
        for (const char* mode : {"read", "read", "edit", "edit"})
            connect(sessions.emplace_back(), mode);
    }

    void run(unsigned seed);

private:
    void connect(Session& session, const std::string& mode)
    {
        session = {std::make_unique<Watcher>(daemon, mode), mode == "edit"};
        session.client->must("open_object_channel");
    }

    void store(const std::string& uid, const Host& host)
    {
        writer->update(Json::object(
            {{"@class", "host"}, {"@uid", uid}, {"name", host.name}, {"site", host.site}, {"rank", host.rank}}));
        writer->save();
        hosts[uid] = host;
    }

    void remove(const std::string& uid)
    {
        writer->remove(uid);
        writer->save();
        hosts.erase(uid);
        gone.push_back(uid);
        // Nothing holds a deleted object any more, not even when it comes back.
        for (auto& session : sessions)
        {
            session.objects.erase(uid);
            for (auto& paged : session.paged)
                paged.second.first.erase(uid);
        }
    }

    /// The sessions that share the manager of this one: each edit session has its own, and all read sessions have one.
    /// A manager lives while it holds something, and until somebody disconnects.
    std::vector<const Session*> managerOf(const Session& session) const
    {
        std::vector<const Session*> sharing;
        for (const auto& other : sessions)
            if (&other == &session || (!session.isEditing && !other.isEditing))
                sharing.push_back(&other);
        return sharing;
    }

    std::string expectedManager(const std::vector<const Session*>& sharing) const
    {
        // Sessions that share a manager share its live queries and live objects too.
        std::map<size_t, std::string> queries;
        std::map<std::string, std::string> objects;
        CZelDBNotificationManager::CHoldings holdings;
        for (const Session* session : sharing)
        {
            std::set<vxzel::CZelString> held;
            for (const auto& [index, id] : session->queries)
                held.insert(queries[index] = id);
            for (const auto& [uid, id] : session->objects)
                held.insert(objects[uid] = id);
            for (const auto& [id, paged] : session->paged)
            {
                held.insert(id);
                for (const auto& uid : paged.first)
                    holdings.m_moUids[uid].insert(id);
            }
            if (!held.empty())
                holdings.m_moSessions[std::to_string(holdings.m_moSessions.size())] = std::move(held);
        }
        for (const auto& [index, id] : queries)
        {
            holdings.m_moTables[kQueries[index].table].insert(id);
            for (const auto& uid : rowsOf(index))
                holdings.m_moUids[uid].insert(id);
        }
        for (const auto& [uid, id] : objects)
            holdings.m_moUids[uid].insert(id);
        return holdings.m_moSessions.empty() ? "" : describe(true, false, holdings);
    }

    std::string expected() const
    {
        std::vector<std::string> managers;
        bool hasReaders = false;
        for (const auto& session : sessions)
            if (session.isEditing || !std::exchange(hasReaders, true))
                if (auto manager = expectedManager(managerOf(session)); !manager.empty())
                    managers.push_back(std::move(manager));
        return describe(managers);
    }

    /// The id that the session, or another of its manager, has under that key in `member`; empty when none has one.
    template <class Member, class Key>
    std::string idInManager(const Session& session, Member member, const Key& key) const
    {
        for (const Session* other : managerOf(session))
            if (const auto found = (other->*member).find(key); found != (other->*member).end())
                return found->second;
        return {};
    }

    /// What the daemon holds. Managers without entities are left out unless `withEmpty`.
    std::string actual(bool withEmpty = false)
    {
        const Json probe = Json::object({{"@class", "host"}, {"@uid", vxCreateUid()}, {"name", "probe"}});
        const Json body = Json::object({{"zel_command", "holdings"}, {"object_type", "host"}, {"object", probe}});
        std::string text = writer->must("plugin_command", body)["object"]["object"]["comments"].text();
        if (withEmpty)
            return text;
        std::string kept;
        for (size_t at = 0, next; at < text.size(); at = next)
        {
            next = std::min(text.find("\n\n", at) + 2, text.size());
            if (const std::string manager = text.substr(at, next - at); manager.find(" empty\n") == std::string::npos)
                kept += manager;
        }
        return kept;
    }

    std::vector<std::string> rowsOf(size_t index) const
    {
        if (!kQueries[index].selects)
            return {group};
        std::vector<std::string> rows;
        for (const auto& [uid, host] : hosts)
            if (kQueries[index].selects(host))
                rows.push_back(uid);
        return rows;
    }

    Daemon daemon;
    std::optional<Watcher> writer;
    std::string group;
    std::map<std::string, Host> hosts;
    /// Deleted hosts, which may come back under their UIDs.
    std::vector<std::string> gone;
    std::vector<Session> sessions;
};

void Registry::run(unsigned seed)
{
    std::mt19937 random(seed);
    const auto pick = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    const auto anyOf = [&](const auto& map) { return std::next(map.begin(), pick(map.size()))->first; };

    for (int step = 0; step < kSteps; ++step)
    {
        Session& session = sessions[pick(sessions.size())];
        Watcher& client = *session.client;
        const size_t action = pick(12);
        std::string done;
        if (action < 3)
        {
            const size_t index = pick(kQueries.size());
            const std::string shared = idInManager(session, &Session::queries, index);
            const std::string id = client.watch(kQueries[index].text)["liveID"].text();
            EXPECT_EQ(id, shared.empty() ? id : shared) << "the sessions of a manager share a query";
            if (session.queries.contains(index))
            {
                // A second run of the same query is a second sender on its entity: stop one of them at once.
                EXPECT_EQ(id, session.queries[index]);
                EXPECT_EQ(client.stop(id).code(), 0);
            }
            session.queries[index] = id;
            done = "watch " + kQueries[index].text;
        }
        else if (action == 3 && !session.queries.empty())
        {
            const size_t index = anyOf(session.queries);
            EXPECT_EQ(client.stop(session.queries[index]).code(), 0);
            session.queries.erase(index);
            done = "stop " + kQueries[index].text;
        }
        else if (action == 4)
        {
            const std::string uid = anyOf(hosts);
            const std::string shared = idInManager(session, &Session::objects, uid);
            const std::string id = client.watchObject(uid)["liveID"].text();
            EXPECT_EQ(id, shared.empty() ? id : shared) << "the sessions of a manager share a live object";
            session.objects[uid] = id;
            done = "watch " + uid;
        }
        else if (action == 5 && !session.objects.empty())
        {
            const std::string uid = anyOf(session.objects);
            EXPECT_EQ(client.stop(session.objects[uid]).code(), 0);
            session.objects.erase(uid);
            done = "stop " + uid;
        }
        else if (action == 6)
        {
            const Reply page = client.page(kPaged, 0);
            std::set<std::string> rows;
            for (const auto& [uid, host] : hosts)
                rows.insert(uid);
            session.paged[page["liveID"].text()] = {rows, page};
            done = "page " + page["liveID"].text();
        }
        else if (action == 7 && !session.paged.empty())
        {
            auto& [rows, page] = session.paged[anyOf(session.paged)];
            EXPECT_EQ(page ? client.dropPage(*page).code() : 0, 0);
            rows.clear();
            page.reset();
            done = "drop a page";
        }
        else if (action == 8 && !session.paged.empty())
        {
            const std::string id = anyOf(session.paged);
            EXPECT_EQ(client.stop(id).code(), 0);
            session.paged.erase(id);
            done = "stop " + id;
        }
        else if (action == 9)
        {
            client.close();
            connect(session, session.isEditing ? "edit" : "read");
            EXPECT_EQ(actual(true), actual()) << "left behind at step " << step;
            done = "reconnect";
        }
        else if (action == 10 && hosts.size() > 2)
        {
            const std::string uid = anyOf(hosts);
            remove(uid);
            done = "delete " + uid;
        }
        else
        {
            const bool isNew = hosts.size() < 8 && pick(3) == 0;
            std::string uid = isNew ? vxCreateUid() : anyOf(hosts);
            if (isNew && !gone.empty() && pick(2) == 0)
            {
                uid = gone.back();
                gone.pop_back();
            }
            Host host = isNew ? Host{"n" + std::to_string(step)} : hosts[uid];
            host.site = pick(2) ? "north" : "south";
            host.rank = static_cast<int>(pick(5));
            if (pick(4) == 0)
                host.name = "r" + std::to_string(step);
            store(uid, host);
            done = "store " + uid;
        }
        ASSERT_EQ(actual(), expected()) << "seed " << seed << ", step " << step << ": " << done;
    }

    for (auto& session : sessions)
        session.client->close();
    // The sessions' entities went with them, and with those every manager.
    EXPECT_EQ(actual(true), "") << "seed " << seed;
}

} // namespace

TEST(Registry, HoldsWhatItsSessionsAskedForAndNothingElse)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u})
        Registry().run(seed);
}
