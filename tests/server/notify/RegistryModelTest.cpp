// Random live entities of several sessions and random changes, checked after each step against a model of who holds
// what: the tables of every live notification manager must say what the model says.

#include "Holdings.h"
#include "Watcher.h"

#include <cstdio>
#include <functional>
#include <random>

namespace
{

#ifdef __SANITIZE_ADDRESS__
constexpr int kSteps = 60;
#else
constexpr int kSteps = 200;
#endif

struct Host
{
    std::string name, site;
    int rank = 0;
    /// A UID, or empty.
    std::string parent;
};

struct Query
{
    std::string text;
    /// Empty for the query of the group.
    std::function<bool(const Host&)> selects;
    /// Whether a row reads its parent, or the group its members.
    bool readsReferences = false;
};

const std::vector<Query> kQueries = {
    {"SELECT name FROM hosts WHERE site = 'north'", [](const Host& h) { return h.site == "north"; }},
    {"SELECT name, rank:int FROM hosts WHERE rank > 2", [](const Host& h) { return h.rank > 2; }},
    {"SELECT * AS host FROM hosts WHERE site <> 'north'", [](const Host& h) { return h.site != "north"; }},
    {R"(SELECT name, @parent\site AS above FROM hosts WHERE rank < 3)", [](const Host& h) { return h.rank < 3; }, true},
    {"SELECT name FROM host_groups", {}},
    {"SELECT name, @members AS hosts:array<host> FROM host_groups", {}, true},
};

/// Its one page holds every host.
const std::string kPaged = "SELECT name FROM hosts";
/// A live dereference reads the parent.
const Json kThroughParent = Json::object({{"result_set", R"(name, @parent\site)"}});

/// What one session holds, by the ids that the daemon gave it.
struct Session
{
    std::unique_ptr<Watcher> client;
    bool isEditing = false;
    std::map<size_t, std::string> queries;
    /// By UID.
    std::map<std::string, std::string> objects, dereferenced;
    /// The rows of each paged query, and its page until it is dropped.
    std::map<std::string, std::pair<std::set<std::string>, std::optional<Reply>>> paged;
};

/// A daemon with a writer and four watchers, and the model of what each watcher holds.
class Registry
{
public:
    explicit Registry(unsigned seed) : m_seed(seed), m_random(seed)
    {
        m_daemon.addLibrary("notify_test_components");
        m_daemon.state().write("conf/zel_commands.xml", R"(<vxs:zel_commands xmlns:vxs="urn:zel:schema">
            <vxs:zel_command commandID="holdings" handlerProgID="test.holdings" argSchema="host" replySchema="host"/>
            </vxs:zel_commands>)");
        m_daemon.start();
        m_writer.emplace(m_daemon);
        m_group = m_writer->create("host_group", Json::object({{"name", "g"}}));
        for (int i = 0; i < 4; ++i)
            store(newUid(), {"h" + std::to_string(i), i % 2 ? "north" : "south", i});
        for (const char* mode : {"read", "read", "edit", "edit"})
            connect(m_sessions.emplace_back(), mode);
    }

    /// Answers what it did, or empty when it found nothing to do.
    std::string step()
    {
        using Action = std::string (Registry::*)(Session&);
        static constexpr Action kActions[] = {
            &Registry::watchQuery, &Registry::watchQuery,  &Registry::stopQuery,       &Registry::watchObject,
            &Registry::stopObject, &Registry::dereference, &Registry::stopDereference, &Registry::page,
            &Registry::dropPage,   &Registry::stopPaged,   &Registry::reconnect,       &Registry::removeHost,
            &Registry::storeHost,  &Registry::storeHost,   &Registry::storeHost,       &Registry::storeGroup};
        return (this->*kActions[pick(std::size(kActions))])(m_sessions[pick(m_sessions.size())]);
    }

    /// Managers without entities are left out unless `withEmpty`.
    std::string actual(bool withEmpty = false)
    {
        const Json probe = Json::object({{"@class", "host"}, {"@uid", vxCreateUid()}, {"name", "probe"}});
        const Json body = Json::object({{"zel_command", "holdings"}, {"object_type", "host"}, {"object", probe}});
        const std::string text = m_writer->must("plugin_command", body)["object"]["object"]["comments"].text();
        if (withEmpty)
            return text;
        std::string kept;
        for (size_t at = 0, next; at < text.size(); at = next)
        {
            const size_t end = text.find("\n\n", at);
            next = end == std::string::npos ? text.size() : end + 2;
            if (const std::string manager = text.substr(at, next - at); manager.find(" empty\n") == std::string::npos)
                kept += manager;
        }
        return kept;
    }

    std::string expected() const
    {
        std::vector<std::string> managers;
        bool hasReaders = false;
        for (const auto& session : m_sessions)
            if (session.isEditing || !std::exchange(hasReaders, true))
                if (auto manager = expectedManager(managerOf(session)); !manager.empty())
                    managers.push_back(std::move(manager));
        return describe(managers);
    }

    void closeAll()
    {
        for (auto& session : m_sessions)
            session.client->close();
    }

private:
    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(m_random); }

    /// The same for the same seed, so that a seed repeats its picks.
    std::string newUid()
    {
        char uid[40];
        std::snprintf(uid, sizeof uid, "{%08X-0000-4000-8000-%012X}", m_seed, ++m_uids);
        return uid;
    }

    template <class Map>
    auto anyOf(const Map& map)
    {
        return std::next(map.begin(), static_cast<std::ptrdiff_t>(pick(map.size())))->first;
    }

    // What a watcher does.

    std::string watchQuery(Session& session)
    {
        const size_t index = pick(kQueries.size());
        const std::string shared = idInManager(session, &Session::queries, index);
        const std::string id = session.client->watch(kQueries[index].text)["liveID"].text();
        EXPECT_EQ(id, shared.empty() ? id : shared) << "the sessions of a manager share a query";
        // A second run of the same query is a second sender on its entity: stop one of them at once.
        EXPECT_EQ(session.queries.contains(index) ? session.client->stop(id).code() : 0, 0);
        session.queries[index] = id;
        return "watch " + kQueries[index].text;
    }

    std::string stopQuery(Session& session)
    {
        if (session.queries.empty())
            return {};
        const size_t index = anyOf(session.queries);
        EXPECT_EQ(session.client->stop(session.queries[index]).code(), 0);
        session.queries.erase(index);
        return "stop " + kQueries[index].text;
    }

    std::string watchObject(Session& session)
    {
        const std::string uid = anyOf(m_hosts);
        const std::string shared = idInManager(session, &Session::objects, uid);
        const std::string id = session.client->watchObject(uid)["liveID"].text();
        EXPECT_EQ(id, shared.empty() ? id : shared) << "the sessions of a manager share a live object";
        session.objects[uid] = id;
        return "watch " + uid;
    }

    std::string stopObject(Session& session) { return stop(session, session.objects); }

    std::string dereference(Session& session)
    {
        const std::string uid = anyOf(m_hosts);
        const Json entry = kThroughParent.with("uids", Json::list({uid}));
        const Reply reply = session.client->must(
            "dereference", Json::object({{"deref_list", Json::list({entry})}, {"live_dereference", 1}}));
        const std::string shared = idInManager(session, &Session::dereferenced, uid);
        const std::string id = reply["object"].at(0)["objects"].at(0)["@live_id"].text();
        EXPECT_EQ(id, shared.empty() ? id : shared) << "the sessions of a manager share a dereferenced object";
        session.dereferenced[uid] = id;
        return "dereference " + uid;
    }

    std::string stopDereference(Session& session) { return stop(session, session.dereferenced); }

    std::string stop(Session& session, std::map<std::string, std::string>& objects)
    {
        if (objects.empty())
            return {};
        const std::string uid = anyOf(objects);
        const std::string id = objects[uid];
        // Another session of the manager may hold the same live object, which stays.
        EXPECT_EQ(session.client->stop(id).code(), 0);
        objects.erase(uid);
        return "stop " + id;
    }

    std::string page(Session& session)
    {
        const Reply page = session.client->page(kPaged, 0);
        std::set<std::string> rows;
        for (const auto& [uid, host] : m_hosts)
            rows.insert(uid);
        session.paged[page["liveID"].text()] = {rows, page};
        return "page " + page["liveID"].text();
    }

    std::string dropPage(Session& session)
    {
        if (session.paged.empty())
            return {};
        auto& [rows, page] = session.paged[anyOf(session.paged)];
        EXPECT_EQ(page ? session.client->dropPage(*page).code() : 0, 0);
        rows.clear();
        page.reset();
        return "drop a page";
    }

    std::string stopPaged(Session& session)
    {
        if (session.paged.empty())
            return {};
        const std::string id = anyOf(session.paged);
        EXPECT_EQ(session.client->stop(id).code(), 0);
        session.paged.erase(id);
        return "stop " + id;
    }

    std::string reconnect(Session& session)
    {
        session.client->close();
        connect(session, session.isEditing ? "edit" : "read");
        EXPECT_EQ(actual(true), actual()) << "a disconnection leaves no manager without entities";
        return "reconnect";
    }

    void connect(Session& session, const std::string& mode)
    {
        session = {std::make_unique<Watcher>(m_daemon, mode), mode == "edit"};
        session.client->must("open_object_channel");
    }

    // What the writer does. It saves each change at once, so that every watcher sees it.

    std::string storeHost(Session&)
    {
        const bool isNew = m_hosts.size() < 8 && pick(2) == 0;
        std::string uid = isNew ? newUid() : anyOf(m_hosts);
        if (isNew && !m_gone.empty() && pick(2) == 0)
        {
            uid = m_gone.back();
            m_gone.pop_back();
        }
        Host host = isNew ? Host{"n" + uid.substr(25, 12)} : m_hosts[uid];
        host.site = pick(2) ? "north" : "south";
        host.rank = static_cast<int>(pick(5));
        if (pick(4) == 0)
            host.name = "r" + uid.substr(25, 12) + std::to_string(pick(100));
        host.parent = pick(3) == 0 ? anyOf(m_hosts) : "";
        if (host.parent == uid)
            host.parent.clear();
        store(uid, host);
        return "store " + uid;
    }

    void store(const std::string& uid, const Host& host)
    {
        const Json parent = host.parent.empty() ? Json() : Json(host.parent);
        m_writer->update(Json::object({{"@class", "host"},
                                       {"@uid", uid},
                                       {"name", host.name},
                                       {"site", host.site},
                                       {"rank", host.rank},
                                       {"parent", parent}}));
        m_writer->save();
        m_hosts[uid] = host;
    }

    std::string removeHost(Session&)
    {
        std::vector<std::string> free;
        for (const auto& [uid, host] : m_hosts)
            if (std::ranges::none_of(m_hosts, [&](const auto& other) { return other.second.parent == uid; }))
                free.push_back(uid);
        if (m_hosts.size() <= 2 || free.empty())
            return {};
        const std::string uid = free[pick(free.size())];
        m_writer->remove(uid);
        m_writer->save();
        m_hosts.erase(uid);
        m_gone.push_back(uid);
        // A group reads a member that it has lost as absent, also once the member comes back.
        std::erase(m_members, uid);
        // Nothing else holds a deleted object any more, not even when it comes back.
        for (auto& session : m_sessions)
        {
            session.objects.erase(uid);
            session.dereferenced.erase(uid);
            for (auto& paged : session.paged)
                paged.second.first.erase(uid);
        }
        return "delete " + uid;
    }

    std::string storeGroup(Session&)
    {
        m_members.clear();
        for (const auto& [uid, host] : m_hosts)
            if (pick(2) == 0)
                m_members.push_back(uid);
        m_writer->update(
            Json::object({{"@class", "host_group"}, {"@uid", m_group}, {"name", "g"}, {"members", Json(m_members)}}));
        m_writer->save();
        return "store the group";
    }

    // The model.

    /// The sessions that share the manager of this one: each edit session has its own, and all read sessions have one.
    /// A manager lives while it holds something, and until somebody disconnects.
    std::vector<const Session*> managerOf(const Session& session) const
    {
        std::vector<const Session*> sharing;
        for (const auto& other : m_sessions)
            if (&other == &session || (!session.isEditing && !other.isEditing))
                sharing.push_back(&other);
        return sharing;
    }

    /// The id that the session, or another of its manager, has under that key; empty when none has one.
    template <class Member, class Key>
    std::string idInManager(const Session& session, Member member, const Key& key) const
    {
        for (const Session* other : managerOf(session))
            if (const auto found = (other->*member).find(key); found != (other->*member).end())
                return found->second;
        return {};
    }

    std::string expectedManager(const std::vector<const Session*>& sharing) const
    {
        // Sessions that share a manager share its live queries and live objects too.
        std::map<size_t, std::string> queries;
        std::map<std::string, std::string> objects, dereferenced;
        CZelDBNotificationManager::CHoldings holdings;
        for (const Session* session : sharing)
        {
            std::set<vxzel::CZelString> held;
            for (const auto& [index, id] : session->queries)
                held.insert(queries[index] = id);
            for (const auto& [uid, id] : session->objects)
                held.insert(objects[uid] = id);
            for (const auto& [uid, id] : session->dereferenced)
                held.insert(dereferenced[uid] = id);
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
            holdings.m_moTables[kQueries[index].selects ? "hosts" : "host_groups"].insert(id);
            for (const auto& uid : rowsOf(index))
                for (const auto& read : readsOf(uid, kQueries[index].readsReferences))
                    holdings.m_moUids[read].insert(id);
        }
        for (const auto& [uid, id] : objects)
            holdings.m_moUids[uid].insert(id);
        for (const auto& [uid, id] : dereferenced)
            for (const auto& read : readsOf(uid, true))
                holdings.m_moUids[read].insert(id);
        return holdings.m_moSessions.empty() ? "" : describe(true, false, holdings);
    }

    std::vector<std::string> rowsOf(size_t index) const
    {
        if (!kQueries[index].selects)
            return {m_group};
        std::vector<std::string> rows;
        for (const auto& [uid, host] : m_hosts)
            if (kQueries[index].selects(host))
                rows.push_back(uid);
        return rows;
    }

    /// The object, and through references the objects that it reads.
    std::vector<std::string> readsOf(const std::string& uid, bool throughReferences) const
    {
        std::vector<std::string> reads = {uid};
        if (!throughReferences)
            return reads;
        if (uid == m_group)
            reads.insert(reads.end(), m_members.begin(), m_members.end());
        else if (const auto& parent = m_hosts.at(uid).parent; !parent.empty())
            reads.push_back(parent);
        return reads;
    }

    unsigned m_seed;
    unsigned m_uids = 0;
    std::mt19937 m_random;
    Daemon m_daemon;
    std::optional<Watcher> m_writer;
    std::string m_group;
    std::vector<std::string> m_members;
    std::map<std::string, Host> m_hosts;
    /// Deleted hosts, which may come back under their UIDs.
    std::vector<std::string> m_gone;
    std::vector<Session> m_sessions;
};

} // namespace

TEST(Registry, HoldsWhatItsSessionsAskedForAndNothingElse)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u})
    {
        Registry registry(seed);
        for (int step = 0; step < kSteps; ++step)
        {
            std::string done;
            while (done.empty())
                done = registry.step();
            ASSERT_EQ(registry.actual(), registry.expected()) << "seed " << seed << ", step " << step << ": " << done;
        }
        registry.closeAll();
        // The sessions' entities went with them, and with those every manager.
        EXPECT_EQ(registry.actual(true), "") << "seed " << seed;
    }
}
