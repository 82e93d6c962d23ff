// Random operations of several sessions, checked against a model that keeps everything in maps.

#include "Fixture.h"

#include "base/Text.h"
#include "base/Trace.h"
#include "db/engine/Store.h"

#include <map>
#include <random>
#include <set>

using namespace novix;

namespace
{

constexpr int kSessions = 3;
constexpr int kObjects = 8;
// Stands for no parent, no holder and the reader of the saved state, so real numbers start at 0.
constexpr int kNobody = -1;

/// Objects are known by numbers.
struct Host
{
    std::string name;
    int rank = 0;
    int parent = kNobody;
    // May hold a number twice or the host's own; the order counts in comparisons.
    std::vector<int> peers;

    friend bool operator==(const Host&, const Host&) = default;
};

using State = std::map<int, Host>;
using Writes = std::map<int, std::optional<Host>>;

// Gives the UID, through uidOf, and stays fixed while the host's name changes.
std::string keyOf(int object)
{
    return "o" + std::to_string(object);
}

// Keeps the saved state and, for each session, two layers of writes over it: the draft and the
// uncommitted changes. Each operation answers the code that the real transaction is expected to
// give, so the order of the checks matters where two errors apply.
class Model
{
public:
    /// The saved state for kNobody.
    State view(int session, bool withUncommitted = true) const
    {
        State state = m_saved;
        if (session != kNobody)
            overlay(state, m_sessions[session].draft);
        if (session != kNobody && withUncommitted)
            overlay(state, m_sessions[session].uncommitted);
        // Deleting a host leaves the peers of others as they were written; they are dropped here
        // instead. With peers 1 and 2, a view without 1 shows only 2.
        for (auto& [object, host] : state)
            std::erase_if(host.peers, [&](int peer) { return !state.contains(peer); });
        return state;
    }

    // At most one session can hold an object, since locks and writes are refused while another
    // does. A draft holds it even after its lock is gone.
    int holderOf(int object) const
    {
        for (int i = 0; i < kSessions; ++i)
            if (const auto& s = m_sessions[i];
                s.locks.contains(object) || s.draft.contains(object) || s.uncommitted.contains(object))
                return i;
        return kNobody;
    }

    vxStatus update(int session, int object, const Host& host)
    {
        // Unlike remove, this asks for no existing object, since an update may create one, and its
        // code for a held object differs.
        if (isClosed(session, object))
            return NOVI_E_LOCKED_FOR_UPDATE;
        State state = view(session);
        state[object] = host;
        VX_RETURN_IF_FAILED(check(state, object));
        return write(session, object, host);
    }

    vxStatus remove(int session, int object)
    {
        VX_RETURN_IF_FAILED(checkLockable(session, object));
        State state = view(session);
        state.erase(object);
        VX_RETURN_IF_FAILED(check(state, object));
        return write(session, object, std::nullopt);
    }

    vxStatus lock(int session, int object)
    {
        VX_RETURN_IF_FAILED(checkLockable(session, object));
        m_sessions[session].locks.insert(object);
        return vxS_OK;
    }

    vxStatus unlock(int session, int object)
    {
        return m_sessions[session].locks.erase(object) ? vxS_OK : NOVI_E_NOT_LOCKED;
    }

    void commit(int session)
    {
        auto& s = m_sessions[session];
        for (const auto& [object, host] : std::exchange(s.uncommitted, {}))
            s.draft[object] = host;
        s.wasLocked.clear();
    }

    // Puts the lock of each written object back to what it was before the transaction's first
    // write to it. Locks on objects that were not written stay.
    void abort(int session)
    {
        auto& s = m_sessions[session];
        s.uncommitted.clear();
        for (const auto& [object, wasLocked] : std::exchange(s.wasLocked, {}))
            wasLocked ? void(s.locks.insert(object)) : void(s.locks.erase(object));
    }

    // The draft is checked again because other sessions may have saved since: two drafts can both
    // use the name n3, and the second save fails. The caller commits first, as only drafted
    // objects are checked. A failed save keeps the draft.
    bool save(int session)
    {
        const State state = view(session);
        for (const auto& [object, host] : m_sessions[session].draft)
            if (vxFailed(check(state, object)))
                return false;
        m_saved = state;
        rollBack(session);
        return true;
    }

    // Drops the locks too, so a successful save also releases them.
    void rollBack(int session) { m_sessions[session] = {}; }

private:
    struct Session
    {
        // An empty optional stands for a deletion.
        Writes draft;
        Writes uncommitted;
        std::set<int> locks;
        std::map<int, bool> wasLocked;
    };

    static void overlay(State& state, const Writes& writes)
    {
        for (const auto& [object, host] : writes)
            host ? void(state[object] = *host) : void(state.erase(object));
    }

    /// Whether the state may have the object as it is, or do without it.
    static vxStatus check(const State& state, int object)
    {
        const auto found = state.find(object);
        for (const auto& [other, host] : state)
        {
            // Only a parent keeps an object from being deleted; peers merely lose it. A host that
            // is its own parent can go, as it is no longer in the state.
            if (found == state.end() && host.parent == object)
                return NOVI_E_BROKEN_REFERENCE;
            if (found != state.end() && other != object && host.name == found->second.name)
                return NOVI_E_DUPLICATE_NAME;
        }
        const auto exists = [&](int target) { return target == kNobody || state.contains(target); };
        // In an update the new host's peers have not passed through view, so a missing one is
        // refused. In a save they have, so a peer deleted meanwhile does no harm.
        const bool isWhole =
            found == state.end() || (exists(found->second.parent) && std::ranges::all_of(found->second.peers, exists));
        return isWhole ? vxS_OK : NOVI_E_BROKEN_REFERENCE;
    }

    bool isClosed(int session, int object) const { return holderOf(object) != kNobody && holderOf(object) != session; }

    vxStatus checkLockable(int session, int object) const
    {
        // Comes before the lock check: an object that exists only in another session's draft is
        // not found, rather than locked.
        if (!view(session).contains(object))
            return NOVI_E_NOT_FOUND;
        return isClosed(session, object) ? NOVI_E_LOCKED : vxS_OK;
    }

    vxStatus write(int session, int object, std::optional<Host> host)
    {
        auto& s = m_sessions[session];
        // Has to precede the insertion below, and keeps the first answer when the object is
        // written again before a commit.
        s.wasLocked.try_emplace(object, s.locks.contains(object));
        // A newly created object gets no lock from its first write, so unlocking it then fails.
        // The view must be taken before the write is recorded, or it would contain the object
        // already.
        if (view(session).contains(object))
            s.locks.insert(object);
        s.uncommitted[object] = std::move(host);
        return vxS_OK;
    }

    State m_saved;
    Session m_sessions[kSessions];
};

// Gives the net changes in the Listener's wording. A new name counts as a rename even if other
// fields changed, and is the one reported: n1 becoming n2 gives "rename n2".
Names changesBetween(const State& before, const State& after)
{
    Names changes;
    for (const auto& [object, host] : before)
        if (!after.contains(object))
            changes.push_back("delete " + host.name);
    for (const auto& [object, host] : after)
    {
        if (!before.contains(object))
            changes.push_back("create " + host.name);
        else if (before.at(object) != host)
            changes.push_back((before.at(object).name == host.name ? "update " : "rename ") + host.name);
    }
    return changes;
}

class RandomOperations : public DatabaseTest, public testing::WithParamInterface<int>
{
protected:
    /// A connection, with a listener to its view and the state that this listener has been told of.
    struct Actor
    {
        // The session number is the user name, which lets checkAll compare it with the name of the
        // lock's holder. The listener is declared after the client, so it is removed before the
        // client disconnects.
        Actor(CDatabaseServer& server, int session)
            : client(server, std::to_string(session),
                     session == kNobody ? EConnectionMode::Read : EConnectionMode::Edit),
              listener(*client.database, session == kNobody ? nullptr : &client)
        {}

        Client client;
        Listener listener;
        State known;
    };

    // Each call advances the generator, so one more or one fewer changes the rest of the run for a
    // seed.
    int pick(int count) { return static_cast<int>(m_random() % count); }

    void connect(int session)
    {
        // The old client has to disconnect before its successor connects. The new listener has
        // heard nothing, so its known state starts as the model's current view.
        m_actors.erase(session);
        m_actors.try_emplace(session, *server, session).first->second.known = m_model.view(session);
    }

    void reopen()
    {
        // Clients must be gone before the restart. What was not saved is lost with the server, so
        // the model rolls back before connect reads its views.
        m_actors.clear();
        restart();
        for (int session = 0; session < kSessions; ++session)
            m_model.rollBack(session);
        for (int session = kNobody; session < kSessions; ++session)
            connect(session);
    }

    void update(int session, int object)
    {
        // Twelve names for eight objects make clashes likely. One host in four gets a parent,
        // which may not exist.
        Host host{"n" + std::to_string(pick(12)), pick(2), pick(4) == 0 ? pick(kObjects) : kNobody};
        // An existing host keeps its name two times in three; otherwise the new name usually makes
        // this a rename.
        if (const State state = m_model.view(session); state.contains(object) && pick(3) > 0)
            host.name = state.at(object).name;
        CCont peers;
        // Half the hosts get no peers, a quarter get one, and so on. The same picks fill the
        // model's host and the stored object, in the same order.
        while (pick(2) == 0)
            peers.push_back(refTo(keyOf(host.peers.emplace_back(pick(kObjects)))));

        Client& client = m_actors.at(session).client;
        CObj stored = client.make("host", keyOf(object), {{"rank", host.rank}, {"peers", peers}});
        // Replaces the name that make has set, while the UID made from it stays.
        stored.SetName(host.name);
        if (host.parent != kNobody)
            stored.SetField("parent", refTo(keyOf(host.parent)));
        EXPECT_EQ(failureOf([&] { client.transaction.updateObject(stored); }), m_model.update(session, object, host));
    }

    void commit(int session)
    {
        m_actors.at(session).client.commit();
        m_model.commit(session);
    }

    void step()
    {
        const int session = pick(kSessions);
        const int object = pick(kObjects);
        const auto uid = uidOf(keyOf(object));
        Client& client = m_actors.at(session).client;

        // Out of 100: 40 updates, 12 removals, 4 locks, 6 unlocks, 10 commits, 6 aborts, 15 saves,
        // 4 rollbacks, 2 reconnections and 1 reopening.
        if (const int dice = pick(100); dice < 40)
            update(session, object);
        else if (dice < 52)
            EXPECT_EQ(failureOf([&] { client.remove(keyOf(object)); }), m_model.remove(session, object));
        else if (dice < 56)
            EXPECT_EQ(failureOf([&] { client.transaction.Lock(uid); }), m_model.lock(session, object));
        else if (dice < 62)
            EXPECT_EQ(failureOf([&] { client.transaction.Unlock(uid); }), m_model.unlock(session, object));
        else if (dice < 72)
            commit(session);
        else if (dice < 78)
        {
            client.abort();
            m_model.abort(session);
        }
        else if (dice < 93)
            save(session);
        else if (dice < 99)
        {
            // Comes first because connect takes the new listener's known state from the model.
            m_model.rollBack(session);
            dice < 97 ? client.rollBack() : connect(session);
        }
        else
            reopen();
    }

    void save(int session)
    {
        // As in the daemon, no other request is under way.
        for (int other = 0; other < kSessions; ++other)
            commit(other);
        // Takes what the commits caused out of the listeners, so that the next check compares only
        // the changes made by the save.
        checkListeners();
        Client& client = m_actors.at(session).client;
        EXPECT_EQ(client.save() == vxS_OK, m_model.save(session)) << client.reason;
    }

    void checkListeners()
    {
        for (auto& [session, actor] : m_actors)
        {
            // Listeners are told of committed changes only, so uncommitted ones are left out.
            const State state = m_model.view(session, false);
            EXPECT_THAT(actor.listener.take(), testing::UnorderedElementsAreArray(changesBetween(actor.known, state)))
                << "the listener of session " << session;
            actor.known = state;
        }
    }

    void checkView(int session, Client& client)
    {
        const int probe = pick(kObjects);
        Names expected;
        // A session's draft and another's saved host can share a name in one view, so duplicates
        // must be kept. The sorting is that of text, with n10 before n2.
        std::multiset<std::string> ranked;
        std::multiset<std::string> holders;
        for (const auto& [object, host] : m_model.view(session))
        {
            Names peers;
            for (const int peer : host.peers)
                peers.push_back(uidOf(keyOf(peer)));
            // Must have the same layout as the lines of describeAll, with the peers in their
            // stored order.
            expected.push_back(vxFormat("%s %s %d %s %s", uidOf(keyOf(object)), host.name, host.rank,
                                        host.parent == kNobody ? "" : uidOf(keyOf(host.parent)), vxJoin(peers, "")));
            if (host.rank == 1)
                ranked.insert(host.name);
            // A host that lists the probe twice is still expected once.
            if (std::ranges::count(host.peers, probe) > 0)
                holders.insert(host.name);
        }

        EXPECT_THAT(describeAll(client), testing::UnorderedElementsAreArray(expected)) << "session " << session;
        EXPECT_EQ(client.select("rank = 1"), Names(ranked.begin(), ranked.end()));
        EXPECT_EQ(client.select("peers = '" + uidOf(keyOf(probe)) + "'"), Names(holders.begin(), holders.end()));
    }

    static Names describeAll(Client& client)
    {
        Names descriptions;
        auto result = client.transaction.Query({{{"hosts"}}});
        for (CObj host; !result.IsDone();)
        {
            result.GetNext(host);
            std::string peers;
            if (host.HasField("peers"))
                for (const auto& peer : host.GetField("peers").As<CCont>())
                    peers += peer.ToString();
            descriptions.push_back(vxFormat("%s %s %s %s %s", host.GetObjectUid(), host.GetName(),
                                            host.GetField("rank").ToString(), host.GetField("parent").ToString(),
                                            peers));
        }
        return descriptions;
    }

    void checkAll()
    {
        EXPECT_EQ(server->Open("")->GetStore().inconsistency(), "");
        checkListeners();
        for (auto& [session, actor] : m_actors)
            checkView(session, actor.client);
        for (int object = 0; object < kObjects; ++object)
        {
            const int holder = m_model.holderOf(object);
            EXPECT_EQ(holderOf(uidOf(keyOf(object))), holder == kNobody ? "" : std::to_string(holder));
        }
    }

private:
    // The seed is the test's parameter, so a failing run can be repeated.
    std::mt19937 m_random = std::mt19937(GetParam());
    Model m_model;
    // Destroyed before the server in the base class, which the clients still need to disconnect.
    std::map<int, Actor> m_actors;
};

} // namespace

// The end is excluded: the seeds are 1 to 6.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomOperations, testing::Range(1, 7));

TEST_P(RandomOperations, AgreeWithTheModel)
{
    reopen();
    for (int i = 0; i < 500; ++i)
    {
        step();
        checkAll();
        // Stops at the first step that differs, since later ones would only repeat its
        // consequences.
        ASSERT_FALSE(HasFailure()) << "at step " << i;
    }
}
