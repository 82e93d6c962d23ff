// A workload is run once for each SQLite call that it makes, with that call failing. A request that meets the failure
// must be refused and change nothing; asked again, it must succeed. The views, the saved file and every index are
// checked against a model that keeps what the acknowledged requests made.

#include "FailingAllocation.h"
#include "Fixture.h"

#include "base/Text.h"
#include "base/Trace.h"
#include "db/engine/Draft.h"
#include "db/engine/Sqlite.h"
#include "db/engine/Store.h"

#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <list>
#include <map>

using namespace novix;
using namespace std::string_literals;

namespace
{

/// Objects are known by their first names: see uidOf.
struct Entity
{
    // Any class but `group` counts as a host, gateways included: table() divides the entities on
    // this alone.
    const char* className;
    std::string name;
    std::string site;
    std::string rank;
    std::string parent;
    /// A container of references, which are weak: peers of a host, members of a group.
    std::vector<std::string> links;
    /// A weak reference of a group.
    std::string exit;

    bool isGroup() const { return className == "group"s; }
    const char* table() const { return isGroup() ? "groups" : "hosts"; }
};

using State = std::map<std::string, Entity>;
using Writes = std::map<std::string, std::optional<Entity>>;

// Ann and Bob work on drafts, while Root connects in exclusive mode, where a commit goes straight
// to the saved state. kSessions sizes the arrays and, as an argument of Model::view or checkView,
// stands for the saved state alone.
enum Session
{
    kAnn,
    kBob,
    kRoot,
    kSessions
};

// Keeps the expected state as layers of writes: a session's uncommitted ones over its draft, over
// the saved ones that all sessions share. A layer holds only what was written, with an empty
// optional for a deletion, so that a deletion above can hide an object below.
class Model
{
public:
    void write(Session session, const std::string& key, std::optional<Entity> entity)
    {
        m_uncommitted[session][key] = std::move(entity);
    }

    void commit(Session session)
    {
        // The exchange empties the upper layer as its writes move on. Root has no draft, so its
        // writes land in m_saved.
        for (auto& [key, entity] : std::exchange(m_uncommitted[session], {}))
            (session == kRoot ? m_saved[key] : m_drafts[session][key]) = std::move(entity);
    }

    void abort(Session session) { m_uncommitted[session].clear(); }

    void save(Session session)
    {
        // Takes only what was committed. In the workload Ann saves after putting h6 without a
        // commit: h5 is saved, while h6 waits for the commit that also takes h7.
        for (auto& [key, entity] : std::exchange(m_drafts[session], {}))
            m_saved[key] = std::move(entity);
    }

    void rollBack(Session session)
    {
        m_drafts[session].clear();
        m_uncommitted[session].clear();
    }

    /// The saved state for kSessions.
    State view(int session) const
    {
        // The order decides who wins: uncommitted writes cover the draft, which covers the saved
        // state. Layers of other sessions stay out, as their work shows only once it is saved.
        State state;
        overlay(state, m_saved);
        if (session != kSessions)
        {
            overlay(state, m_drafts[session]);
            overlay(state, m_uncommitted[session]);
        }
        for (auto& [key, entity] : state)
        {
            // Weak references to objects that this view lacks vanish from the view, not from the
            // layers. Once Bob removes g1, his grp has the members h1 and h2 and no exit, while
            // Ann still sees g1 in both until he saves. A parent is left as written, so a request
            // must not end with a child whose parent is deleted.
            std::erase_if(entity.links, [&](const std::string& link) { return !state.contains(link); });
            if (!state.contains(entity.exit))
                entity.exit.clear();
        }
        return state;
    }

private:
    static void overlay(State& state, const Writes& writes)
    {
        for (const auto& [key, entity] : writes)
            entity ? void(state[key] = *entity) : void(state.erase(key));
    }

    Writes m_saved;
    Writes m_drafts[kSessions];
    Writes m_uncommitted[kSessions];
};

// One line of text for model and engine alike, so that a mismatch can be read in the test's
// output. The order of the links counts; the class is not part of the text.
std::string describe(const std::string& uid, const std::string& name, const std::string& site, const std::string& rank,
                     const std::string& parent, const std::vector<std::string>& links, const std::string& exit)
{
    return vxFormat("%s %s site=%s rank=%s parent=%s links=%s exit=%s", uid, name, site, rank, parent,
                    vxJoin(links, ","), exit);
}

std::string describe(const std::string& key, const Entity& entity)
{
    std::vector<std::string> links;
    for (const auto& link : entity.links)
        links.push_back(uidOf(link));
    return describe(uidOf(key), entity.name, entity.site, entity.rank,
                    entity.parent.empty() ? "" : uidOf(entity.parent), links,
                    entity.exit.empty() ? "" : uidOf(entity.exit));
}

// A class need not define every field, so the definition is asked before the object. An undefined
// or unset field gives empty text, which matches an empty string in the model.
std::string describe(const CObj& object)
{
    const auto text = [&](const char* field) {
        return object.GetClassDefinition()->FindField(field) && object.HasField(field)
                   ? object.GetField(field).ToString()
                   : std::string();
    };
    std::vector<std::string> links;
    const char* linkField = object.GetClassDefinition()->FindField("peers") ? "peers" : "members";
    if (object.HasField(linkField))
        for (const auto& link : object.GetField(linkField).As<CCont>())
            links.push_back(link.ToString());
    return describe(object.GetObjectUid(), object.GetName(), text("site"), text("rank"), text("parent"), links,
                    text("exit"));
}

Names sortedNames(const State& state, const std::function<bool(const Entity&)>& isWanted)
{
    Names names;
    for (const auto& [key, entity] : state)
        if (isWanted(entity))
            names.push_back(entity.name);
    std::ranges::sort(names);
    return names;
}

/// One call of a request, and what it does to the model once it has succeeded.
struct Call
{
    // The effect on the model is kept apart from the work, so that a call that throws never
    // reaches it.
    Session session;
    std::function<void()> run;
    std::function<void()> onSuccess;
};

using Request = std::vector<Call>;

// Counts the SQLite calls made while armed and fails one of them. Each helper pairs a call to the
// engine with the same change to the model, so changes have to go through run(), or the two drift
// apart.
class Failures : public DatabaseTest
{
protected:
    Failures()
    {
        novix::engine::setCallFault(
            [this] { return m_isArmed && ++m_calls == m_failingCall ? SQLITE_IOERR : SQLITE_OK; });
    }

    // The hook holds `this`, so it has to go before the object does.
    ~Failures() override { novix::engine::setCallFault({}); }

    /// Starts on an empty database.
    void begin()
    {
        // The clients go before the server that they were opened on, and the server before its
        // files are removed. Root is left unconnected for the test that needs it.
        disconnectAll();
        server.reset();
        std::filesystem::remove_all(folder / "db");
        restart();
        m_model = {};
        for (const Session session : {kAnn, kBob})
            m_clients[session].emplace(*server, vxFormat("user%d", session));
        m_listeners.emplace_back(*client(kAnn).database, &client(kAnn));
        m_listeners.emplace_back(*client(kAnn).database);
    }

    Client& client(Session session) { return *m_clients[session]; }

    void disconnectAll()
    {
        // The listeners were built on a client's database, so they go first.
        m_listeners.clear();
        for (auto& connected : m_clients)
            connected.reset();
    }

    CObj make(Session session, const std::string& key, const Entity& entity)
    {
        Client& writer = client(session);
        CCont links;
        for (const auto& link : entity.links)
            links.push_back(refTo(link));
        CObj object = writer.make(entity.className, key, {{"site", entity.site}});
        // The key fixes the UID, and the name may differ from it: h2b put under h2 renames that
        // object.
        object.SetName(entity.name);
        if (!links.empty())
            object.SetField(entity.isGroup() ? "members" : "peers", links);
        if (!entity.rank.empty())
            object.SetField("rank", std::stoi(entity.rank));
        if (!entity.parent.empty())
            object.SetField("parent", refTo(entity.parent));
        if (!entity.exit.empty())
            object.SetField("exit", refTo(entity.exit));
        return object;
    }

    Call put(Session session, const std::string& key, const Entity& entity)
    {
        // Captures copies, as the call runs after this returns and may run again. The object is
        // built within the call, so that its building meets the failing allocations too.
        return {session, [=, this] { client(session).transaction.updateObject(make(session, key, entity)); },
                [=, this] { m_model.write(session, key, entity); }};
    }

    Call remove(Session session, const std::string& key)
    {
        return {session, [=, this] { client(session).remove(key); },
                [=, this] { m_model.write(session, key, std::nullopt); }};
    }

    Call commit(Session session)
    {
        return {session, [=, this] { client(session).commit(); }, [=, this] { m_model.commit(session); }};
    }

    Call save(Session session)
    {
        return {session,
                [=, this] { mustSucceed(client(session).tables->SaveSession(client(session).clientSet, m_reason)); },
                [=, this] { m_model.save(session); }};
    }

    Call rollBack(Session session)
    {
        return {session,
                [=, this] { mustSucceed(client(session).tables->DeleteUnsavedSession(client(session).clientSet)); },
                [=, this] { m_model.rollBack(session); }};
    }

    /// A read that brings the draft's copy in SQL up to date.
    Call query(Session session)
    {
        return {session, [=, this] { client(session).select("site = 's1' OR rank = 2"); }, [] {}};
    }

    static void mustSucceed(vxStatus status)
    {
        if (vxFailed(status))
            throw CNovixException(status, "");
    }

    /// Whether every call succeeded. After a failure, the transaction is aborted, as the daemon does.
    bool run(const Request& request)
    {
        // Stops at the first failure, while the model keeps the effects of the calls before it. If
        // the save fails after put h5, commit and put h6, then h5 stays in the draft and h6 is
        // aborted.
        for (const auto& [session, work, onSuccess] : request)
        {
            m_reason.clear();
            try
            {
                work();
            }
            catch (const std::exception& exception)
            {
                // The bookkeeping allocates as well, and must neither be counted nor fail. Engine
                // and model are aborted together to stay in step.
                const FailingAllocation::Pause pause;
                if (m_reason.empty())
                    m_reason = exception.what();
                client(session).abort();
                m_model.abort(session);
                return false;
            }
            // The model copies entities here. Were such an allocation to fail, the engine would
            // have accepted a change that the model lacks.
            const FailingAllocation::Pause pause;
            onSuccess();
        }
        return true;
    }

    // Compares the whole objects first, then the answers to queries by name, site, parent, members
    // and exit, so that an index that disagrees with the objects shows up.
    void checkView(Client& reader, int session)
    {
        const State state = m_model.view(session);
        Names expected;
        for (const auto& [key, entity] : state)
            expected.push_back(describe(key, entity));
        Names found;
        for (const char* table : {"hosts", "groups"})
        {
            auto result = reader.transaction.Query({{{table}}});
            for (CObj object; !result.IsDone();)
            {
                result.GetNext(object);
                found.push_back(describe(object));
            }
        }
        // In any order, as the engine's tables are read one after the other while the model is
        // sorted by key.
        EXPECT_THAT(found, testing::UnorderedElementsAreArray(expected));

        for (const auto& [key, entity] : state)
        {
            EXPECT_EQ(reader.select("name = '" + entity.name + "'", entity.table()), Names{entity.name});
            EXPECT_EQ(reader.transaction.ComplyWithQuery(uidOf(key), "site = '" + entity.site + "'", {}), vxS_OK);
            const std::string uid = "'" + uidOf(key) + "'";
            EXPECT_EQ(reader.select("parent = " + uid),
                      sortedNames(state, [&](const Entity& other) { return other.parent == key; }));
            EXPECT_EQ(reader.select("members = " + uid + " OR exit = " + uid, "groups"),
                      sortedNames(state, [&](const Entity& other) {
                          return other.isGroup() && (std::ranges::count(other.links, key) || other.exit == key);
                      }));
        }
        for (const auto* site : {"s1", "s2", "s3"})
        {
            // Groups have sites too, but lie in the other table: grp is at s2 and must not turn up
            // beside g1.
            const auto isAtSite = [&](const Entity& entity) { return !entity.isGroup() && entity.site == site; };
            EXPECT_EQ(reader.select("site = '"s + site + "'"), sortedNames(state, isAtSite)) << site;
            auto result = reader.transaction.Query({{{"hosts", "site = '"s + site + "'", {}, {}, true}}});
            CObj count;
            result.GetNext(count);
            EXPECT_EQ(count.GetField(g_szCOUNT_FIELD).ToString(), std::to_string(sortedNames(state, isAtSite).size()));
        }
    }

    /// The view of the session, unless it is the exclusive one, and the saved state.
    void check(Session session)
    {
        EXPECT_EQ(server->Open("")->GetStore().inconsistency(), "");
        if (session != kRoot)
            checkView(client(session), session);
        checkSaved();
    }

    void checkSaved()
    {
        // A client of its own has no draft, so it must match the saved layer alone.
        Client reader(*server, "reader", EConnectionMode::Read);
        checkView(reader, kSessions);
    }

    // Each inner list is one request. It is asked again from its first call when any of its calls
    // fails, so its calls must bear repetition: putting h5 again after it was saved gives the same
    // state.
    std::vector<Request> workload()
    {
        const Entity h1{"host", "h1", "s1", "1"};
        const Entity h2{"host", "h2", "s1", "", "h1"};
        const Entity g1{"gateway", "g1", "s2"};
        // Bob's removal of g1 has to clear it from both the members and the exit of this group,
        // which Ann saved.
        const Entity group{"group", "grp", "s2", "", "", {"h1", "h2", "g1"}, "g1"};
        // Put under the key h2, this changes name, site and rank at once, so the index entries for
        // the old values have to go.
        const Entity h2b{"host", "h2b", "s3", "2", "h1"};
        const Entity h3{"host", "h3", "s2", "", "h2", {"h1"}};
        // Root deletes h3 later, and the link must then be gone from the view of h5.
        const Entity h5{"host", "h5", "s1", "2", "", {"h3"}};
        const Entity h6{"host", "h6", "s3", "", "h5"};
        const Entity h7{"host", "h7", "s2", "2"};
        const Entity h1b{"host", "h1", "s3", "1"};
        const Entity group2{"group", "grp2", "s1", "", "", {"h5", "h2"}};
        return {
            {put(kAnn, "h1", h1), put(kAnn, "h2", h2), put(kAnn, "g1", g1), put(kAnn, "grp", group), commit(kAnn)},
            {query(kAnn)},
            {save(kAnn)},
            {put(kBob, "h2", h2b), remove(kBob, "g1"), put(kBob, "h3", h3), commit(kBob)},
            {query(kBob)},
            {save(kBob)},
            {put(kAnn, "h5", h5), commit(kAnn), query(kAnn)},
            {rollBack(kAnn)},
            {put(kAnn, "h5", h5), commit(kAnn), put(kAnn, "h6", h6), save(kAnn), put(kAnn, "h7", h7), commit(kAnn)},
            {query(kAnn)},
            {save(kAnn)},
            {put(kRoot, "h1", h1b), remove(kRoot, "h3"), commit(kRoot)},
            {put(kRoot, "grp2", group2), commit(kRoot)},
        };
    }

    Model m_model;
    std::array<std::optional<Client>, kSessions> m_clients;
    std::list<Listener> m_listeners;
    std::string m_reason;
    bool m_isArmed = false;
    int m_calls = 0;
    int m_failingCall = 0;
};

} // namespace

// Runs the workload afresh for each position of the failure, until one lies beyond the last call.
// If the workload made 40 armed calls, pass 41 would count 40, meet no failure and end the loop.
TEST_F(Failures, LeaveNothingHalfChangedWhereverTheyStrike)
{
    for (int failingCall = 1;; ++failingCall)
    {
        SCOPED_TRACE(vxFormat("with call %d failing", failingCall));
        begin();
        m_calls = 0;
        m_failingCall = failingCall;
        for (const auto& request : workload())
        {
            // Connected before arming, so that connecting is neither counted nor failed. Ann's and
            // Bob's work is saved by then.
            if (request.front().session == kRoot && !m_clients[kRoot])
                m_clients[kRoot].emplace(*server, "root", EConnectionMode::Exclusive);
            // Only the first try is armed. The check and the second try meet no failure and add
            // nothing to the count.
            m_isArmed = true;
            const bool isDone = run(request);
            m_isArmed = false;
            if (isDone)
                continue;

            // A roll-back says only that it failed.
            if (!m_reason.empty())
            {
                EXPECT_THAT(m_reason,
                            testing::AnyOf(testing::HasSubstr("demo.sqlite"), testing::HasSubstr("drafts database")));
            }
            check(request.front().session);
            ASSERT_TRUE(run(request)) << "asked again: " << m_reason;
        }
        // Every draft is saved by now.
        disconnectAll();
        // The server starts anew, so that the saved state has to come from the file.
        restart();
        checkSaved();
        ASSERT_FALSE(HasFailure());
        if (m_calls < failingCall)
            break;
    }
}

TEST_F(Failures, NameTheDatabaseThatFailed)
{
    begin();
    ASSERT_TRUE(run({put(kAnn, "h1", {"host", "h1", "s1"}), commit(kAnn)}));
    // A query first brings the draft's copy up to date, and a save first reads the file.
    const std::pair<Call, const char*> cases[] = {{query(kAnn), "The drafts database"}, {save(kAnn), "demo.sqlite"}};
    for (const auto& [call, name] : cases)
    {
        m_calls = 0;
        // Failing the very first call shows which database each operation turns to first.
        m_failingCall = 1;
        m_isArmed = true;
        EXPECT_FALSE(run({call}));
        m_isArmed = false;
        EXPECT_THAT(m_reason, testing::HasSubstr(name));
    }
    // Neither failure may have cost Ann her committed draft, so h1 can still be saved.
    ASSERT_TRUE(run({save(kAnn)}));
    check(kAnn);
}

TEST_F(Failures, OfAnAllocationLeaveTheDraftAsItWas)
{
    // h0 is saved, while h1 and h2 lie only in Ann's draft, so the requests meet objects of both
    // kinds.
    const Entity h0{"host", "h0", "s1", "1"};
    const Entity h1{"host", "h1", "s2", "2", "h0"};
    const Entity h2{"host", "h2", "s1", "", "h1", {"h0"}};
    const Request setUp = {put(kBob, "h0", h0), commit(kBob), save(kBob), put(kAnn, "h1", h1), put(kAnn, "h2", h2),
                           commit(kAnn),
                           // The deletion looks for what refers to h2, which indexes the draft by its terms.
                           put(kAnn, "gone", {"host", "gone", "s1"}), commit(kAnn), remove(kAnn, "gone"), commit(kAnn)};
    // In turn: change a drafted object, add one, delete one, cover a saved one with a draft, and
    // delete a whole chain of parents.
    const Request requests[] = {
        {put(kAnn, "h2", {"host", "h2b", "s3", "3", "h0", {"h1"}}), commit(kAnn)},
        {put(kAnn, "h3", {"host", "h3", "s1", "", "h2", {"h1", "h0"}}), commit(kAnn)},
        {remove(kAnn, "h2"), commit(kAnn)},
        {put(kAnn, "h0", {"host", "h0", "s3"}), commit(kAnn)},
        {remove(kAnn, "h1"), remove(kAnn, "h2"), remove(kAnn, "h0"), commit(kAnn)},
    };
    for (size_t i = 0; i < std::size(requests); ++i)
        for (int failing = 1;; ++failing)
        {
            SCOPED_TRACE(vxFormat("request %d with allocation %d failing", i, failing));
            // The last request may have been committed, so each allocation starts from a new
            // database.
            begin();
            ASSERT_TRUE(run(setUp)) << m_reason;
            bool hasFailed = false;
            {
                // The inner scope ends the failures before check() runs. The result of run() is
                // not needed: the model follows either outcome.
                const FailingAllocation allocation(failing);
                run(requests[i]);
                hasFailed = allocation.hasFailed();
            }
            check(kAnn);
            ASSERT_FALSE(HasFailure());
            // When the number was not reached, every allocation of the request has had its turn.
            if (!hasFailed)
                break;
        }
}

TEST(Drafts, RefuseToTakeOutWhatTheyDoNotHold)
{
    engine::Connection connection(":memory:");
    connection.executeScript("ATTACH ':memory:' AS drafts");
    engine::Layer::createTables(connection, engine::Layer::kDraftSchema);
    const COMISchemaClassMgr classes(sampleClasses());
    engine::Mirror mirror(connection, classes);
    engine::Draft draft(mirror, 1);
    // The empty second argument asks to take the object out. The draft does not hold it, so the
    // call must be refused and leave the draft empty and consistent.
    EXPECT_EQ(failureOf([&] { draft.exchange(uidOf("absent"), {}); }), NOVI_E_INVALID);
    EXPECT_TRUE(draft.isEmpty());
    EXPECT_EQ(draft.inconsistency(), "");
}
