/*
 * Gives the database tests their shared parts: sample classes, UIDs computed from names, and
 * helpers that connect, write, query and listen. A test starts from DatabaseTest, whose
 * constructor starts a server in a temporary folder; Clients connect to it, and a Listener turns
 * the audits it is sent into text. An object's first name leads to its UID through uidOf, so tests
 * can refer to an object before it exists and after it is renamed.
 */
#include "Fixture.h"

#include "base/Trace.h"

#include <random>

using namespace novix;
using Type = EFieldValueType;

std::vector<CClassDefinition> sampleClasses()
{
    const CClassDefinition host{"host",
                                "",
                                "hosts",
                                false,
                                {{"site"},
                                 {"comments"},
                                 {"rank", Type::Int32},
                                 {"size", Type::UInt64},
                                 {"active", Type::Bool},
                                 {"tags", Type::String, true},
                                 {.name = "parent", .type = Type::Reference, .className = "host"},
                                 {.name = "peers", .type = Type::Reference, .isContainer = true},
                                 {.name = "location", .type = Type::Object, .className = "location"}}};
    // The copy takes over the host fields and the "hosts" entry, so a field added to host above
    // reaches gateway as well.
    CClassDefinition gateway = host;
    gateway.name = "gateway";
    gateway.baseName = "host";
    gateway.fields.push_back({"escape"});

    return {host,
            gateway,
            {"location", "", "", false, {{"room"}, {.name = "inner", .type = Type::Object, .className = "location"}}},
            {"group",
             "",
             "groups",
             true,
             {{"site"},
              {"uid", Type::UInt32},
              {.name = "members", .type = Type::Reference, .isContainer = true, .className = "host"},
              {.name = "exit", .type = Type::Reference, .isWeak = true, .className = "gateway"}}}};
}

// FormatTest finds the objects of stored databases by these UIDs, so another mapping would no
// longer match those files.
std::string uidOf(std::string_view text)
{
    tag_vxGUID guid;
    std::minstd_rand random(std::hash<std::string_view>()(text));
    for (auto& byte : guid.bytes)
        byte = static_cast<std::uint8_t>(random() >> 8);
    // At most the last eight characters replace the final bytes, in reading order: for "h12" the
    // last three bytes are 'h', '1' and '2'.
    std::copy_n(text.rbegin(), std::min<size_t>(text.size(), 8), guid.bytes.rbegin());
    return vxStringFromGUID2(guid);
}

CFieldValue refTo(std::string_view name)
{
    return CRef{.uid = uidOf(name)};
}

Names namesOf(CQueryResult result)
{
    Names names;
    // The name is appended after GetNext has filled the object; an empty result gives no names.
    for (CObj object; !result.IsDone(); names.push_back(object.GetName()))
        result.GetNext(object);
    return names;
}

// The index is the parameter's position in the suite, not its value, so a suite has to list Saved,
// Drafted and Mixed in that order.
std::string nameOfPlacement(const testing::TestParamInfo<Placement>& test)
{
    return Names{"Saved", "Drafted", "Mixed"}[test.index];
}

// Exceptions of other types pass through to the caller.
vxStatus failureOf(const std::function<void()>& work)
{
    try
    {
        work();
        return vxS_OK;
    }
    catch (const CNovixException& exception)
    {
        return exception.GetCode();
    }
}

// m_server is declared last and not yet bound when database and clientSet are initialised, hence
// the parameter there. The client's own address serves as the session pointer, which keeps it
// distinct among living clients.
Client::Client(CDatabaseServer& server, std::string user, EConnectionMode mode)
    : database(server.Open("")),
      clientSet(server.Connect({mode, "", std::move(user), "here", reinterpret_cast<_PlexaSession*>(this)})),
      m_server(server)
{
    database->GetPrivateTableManager(tables);
    CNovixServerAdapterSP adapter;
    CNovixServerAdapter::Create(adapter, *database, clientSet);
    transaction.Init(adapter.get());
    transaction.start();
}

CObj Client::make(const char* className, const std::string& name, Fields fields) const
{
    CObj object = transaction.NewObject(className);
    if (!name.empty())
        object.SetObjectUid(uidOf(name));
    object.SetName(name);
    for (const auto& [field, value] : fields)
        object.SetField(field, value);
    return object;
}

void Client::put(const char* className, const std::string& name, Fields fields)
{
    transaction.updateObject(make(className, name, fields));
}

CObj Client::get(const std::string& name)
{
    CObj object;
    transaction.GetByUid(object, uidOf(name));
    return object;
}

Names Client::select(const std::string& condition, const char* table, EConditionForm form)
{
    return namesOf(transaction.Query({{{table, condition, form}}}));
}

void Client::commit()
{
    transaction.Commit();
    transaction.start();
}

void Client::abort()
{
    transaction.abort();
    transaction.start();
}

vxStatus Client::save()
{
    commit();
    return tables->SaveSession(clientSet, reason);
}

Listener::Listener(CSrvDbMgr& database, const Client* client)
{
    // The lambda captures nothing and gets the Listener through the context, so a Listener must
    // stay at its address while registered. The audit type's number is the index into kVerbs.
    const auto hear = [](const CObjAuditSP& audit, CSrvDbMgr&, const CkrsetSP& changeSet, void* context) {
        constexpr const char* kVerbs[] = {"create ", "update ", "rename ", "delete "};
        EAuditType type{};
        std::string name;
        audit->GetAuditType(type);
        audit->GetObjName(name);
        static_cast<Listener*>(context)->m_heard.push_back(kVerbs[static_cast<int>(type)] + name);
        static_cast<Listener*>(context)->lastChangeSet = changeSet;
    };

    database.GetPrivateTableManager(m_tables);
    auto* manager = m_tables->GetNotifyManager();
    manager->AddListener(CSrvNotifyManager::kAllEvents, hear, this, m_id, client != nullptr);
    if (client)
    {
        EXPECT_EQ(manager->SetListenerSessionId(m_id, GetServerSessionId(client->clientSet), {}), vxS_OK);
    }
}

void DatabaseTest::restart()
{
    server.reset();
    // The first callback copies `classes` at each call, so a test can change them before a
    // restart. The folder stays, so saved data outlives the server.
    server.emplace(
        CDatabaseSettings{folder / "db", [this](const std::string&) { return classes; }, [this] { ++saves; }});
    server->CreateIfMissing(g_szDEFAULT_DATABASE);
}

std::string DatabaseTest::holderOf(const std::string& uid)
{
    CRefObj reference;
    reference.Init({}, {}, uid);
    return server->Open("")->GetLocksManager().GetLockerNameFor(reference).value_or("");
}
