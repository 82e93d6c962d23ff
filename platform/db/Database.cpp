#include "db/Database.h"

#include "db/engine/Failure.h"
#include "db/engine/Store.h"

using namespace novix;
using namespace novix::engine;

namespace
{

std::optional<std::string> userOf(const Session* session)
{
    return session ? std::optional(session->connection.user) : std::nullopt;
}

std::optional<std::string> hostOf(const Session* session)
{
    return session ? std::optional(session->connection.host) : std::nullopt;
}

_PlexaSession* handleOf(const Session* session)
{
    return session ? session->connection.handle : nullptr;
}

const Session* holderOfTable(const Store& store, std::string_view table)
{
    return store.classes().GetClassesOfTable(table).empty() ? nullptr : store.globalLocker();
}

} // namespace

std::optional<std::string> CObjLocksManager::GetLockerNameFor(const CRefObj& object) const
{
    return userOf(m_store.holderOf(object.GetRef().uid));
}

std::optional<std::string> CObjLocksManager::GetLockerHostFor(const CRefObj& object) const
{
    return hostOf(m_store.holderOf(object.GetRef().uid));
}

_PlexaSession* CObjLocksManager::GetLockerPlexaSessionFor(const CRefObj& object) const
{
    return handleOf(m_store.holderOf(object.GetRef().uid));
}

std::optional<std::string> CObjLocksManager::GetLockerNameForTable(std::string_view table) const
{
    return userOf(holderOfTable(m_store, table));
}

std::optional<std::string> CObjLocksManager::GetLockerHostForTable(std::string_view table) const
{
    return hostOf(holderOfTable(m_store, table));
}

_PlexaSession* CObjLocksManager::GetLockerPlexaSessionForTable(std::string_view table) const
{
    return handleOf(holderOfTable(m_store, table));
}

CTavTableMgr::CTavTableMgr(CSrvDbMgr& database) : m_database(&database) {}

CTavTableMgr::~CTavTableMgr() = default;

vxStatus CTavTableMgr::SaveSession(const CkrsetSP& clientSet, std::string& reason)
{
    return statusOf(reason, [&] { m_database->GetStore().save(findSession(clientSet)); });
}

vxStatus CTavTableMgr::DeleteUnsavedSession(const CkrsetSP& clientSet)
{
    const auto session = findSession(clientSet);
    return session ? statusOf([&] { m_database->GetStore().rollBack(*session); }) : NOVI_E_READ_ONLY;
}

vxStatus CTavTableMgr::GetObjectByUid(std::string_view uid, INOVISharedObjSP& object, const CkrsetSP& clientSet)
{
    object = nullptr;
    return statusOf(
        [&] { object = &m_database->GetStore().viewOf(findSession(clientSet).get()).get(uid).object.GetNoviObject(); });
}

vxStatus CTavTableMgr::GetTableDescriptor(std::string_view table, CTableDescriptor& descriptor) const
{
    const auto& classes = m_database->GetClassManager().GetClassesOfTable(table);
    descriptor = {};
    for (const auto* definition : classes)
        descriptor.hasWebServiceNames |= definition->hasWebServiceNames;
    return classes.empty() ? NOVI_E_INVALID : vxS_OK;
}

CSrvNotifyManager* CTavTableMgr::GetNotifyManager()
{
    return &m_database->GetStore().listeners();
}

CSrvDbMgr::CSrvDbMgr(std::string name, const std::string& path, COMISchemaClassMgr classes,
                     std::function<void()> onSaved)
    : m_store(std::make_unique<Store>(*this, std::move(name), path, std::move(classes), std::move(onSaved))),
      m_locks(*m_store)
{}

CSrvDbMgr::~CSrvDbMgr() = default;

vxStatus CSrvDbMgr::GetDbName(std::string& name) const
{
    name = m_store->name();
    return vxS_OK;
}

vxStatus CSrvDbMgr::GetTableManager(const CkrsetSP&, CTavTableMgrSP& tables)
{
    return GetPrivateTableManager(tables);
}

vxStatus CSrvDbMgr::GetPrivateTableManager(CTavTableMgrSP& tables)
{
    tables = vxMake<CTavTableMgr>(*this);
    return vxS_OK;
}

const CObjLocksManager& CSrvDbMgr::GetLocksManager() const
{
    return m_locks;
}

const COMISchemaClassMgr& CSrvDbMgr::GetClassManager() const
{
    return m_store->classes();
}

bool NOVIDbIsGlobalLocker(const CSrvDbMgr& database, const CkrsetSP& clientSet)
{
    const Session* locker = database.GetStore().globalLocker();
    return locker && locker == findSession(clientSet).get();
}

bool NOVIIsPrivateView(const CkrsetSP& viewSet)
{
    const auto session = findSession(viewSet);
    return session && session->hasEditSession();
}

std::optional<std::uint64_t> NOVISavedStateOf(CSrvDbMgr& database, const CkrsetSP& viewSet)
{
    const Store& store = database.GetStore();
    if (store.viewOf(findSession(viewSet).get()).draft())
        return std::nullopt;
    return store.saves();
}

std::string GetServerSessionId(const CkrsetSP& clientSet)
{
    const auto session = findSession(clientSet);
    return session && session->hasEditSession() ? session->id : std::string();
}

std::optional<std::string> NOVIGetDbToken(const CkrsetSP& clientSet, std::string_view)
{
    const auto session = findSession(clientSet);
    return session ? std::optional(session->token) : std::nullopt;
}
