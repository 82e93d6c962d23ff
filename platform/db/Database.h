#pragma once

#include "db/Notifications.h"
#include "db/SharedObject.h"

#include <memory>
#include <optional>

/// The daemon's handle for a client's connection. It is only ever compared.
struct _PlexaSession;

/// Who holds the locks of one database. The owner of a draft holds every object in it.
class CObjLocksManager
{
public:
    explicit CObjLocksManager(const novix::engine::Store& store) : m_store(store) {}

    std::optional<std::string> GetLockerNameFor(const CRefObj& object) const;
    std::optional<std::string> GetLockerHostFor(const CRefObj& object) const;
    _PlexaSession* GetLockerPlexaSessionFor(const CRefObj& object) const;

    /// A table's lock is the global lock of its database, which an exclusive connection holds.
    std::optional<std::string> GetLockerNameForTable(std::string_view table) const;
    std::optional<std::string> GetLockerHostForTable(std::string_view table) const;
    _PlexaSession* GetLockerPlexaSessionForTable(std::string_view table) const;

private:
    const novix::engine::Store& m_store;
};

struct CTableDescriptor
{
    /// Whether the names in the table are managed by the management web service.
    bool hasWebServiceNames = false;
};

/// The tables of one database. Each operation works in the view of the client set that it is given.
class CTavTableMgr : public vxatlCComObjectRootEx<>
{
public:
    explicit CTavTableMgr(CSrvDbMgr& database);
    ~CTavTableMgr() override;

    /// Moves the session's whole draft into the saved state in one durable step and releases its locks.
    /// A save that fails changes nothing, keeps the draft, and says why in `reason`.
    /// What a transaction has written and not yet committed is no part of the draft, and stays with that transaction.
    vxStatus SaveSession(const CkrsetSP& clientSet, std::string& reason);

    /// Drops the session's draft and releases its locks. A transaction that is open loses its writes with it.
    vxStatus DeleteUnsavedSession(const CkrsetSP& clientSet);

    vxStatus GetObjectByUid(std::string_view uid, INOVISharedObjSP& object, const CkrsetSP& clientSet);
    vxStatus GetTableDescriptor(std::string_view table, CTableDescriptor& descriptor) const;

    /// It lives as long as the database does.
    CSrvNotifyManager* GetNotifyManager();

private:
    vxatlCComPtr<CSrvDbMgr> m_database;
};

using CTavTableMgrSP = vxatlCComPtr<CTavTableMgr>;

/// One open database.
class CSrvDbMgr : public vxatlCComObjectRootEx<>
{
public:
    /// Databases are opened through CDatabaseServer.
    CSrvDbMgr(std::string name, const std::string& path, COMISchemaClassMgr classes, std::function<void()> onSaved);
    ~CSrvDbMgr() override;

    vxStatus GetDbName(std::string& name) const;

    /// `clientSet` may be empty.
    vxStatus GetTableManager(const CkrsetSP& clientSet, CTavTableMgrSP& tables);
    vxStatus GetPrivateTableManager(CTavTableMgrSP& tables);

    const CObjLocksManager& GetLocksManager() const;
    const COMISchemaClassMgr& GetClassManager() const;

    /// For this library's own use.
    novix::engine::Store& GetStore() const { return *m_store; }

private:
    std::unique_ptr<novix::engine::Store> m_store;
    CObjLocksManager m_locks;
};

using CSrvDbMgrSP = vxatlCComPtr<CSrvDbMgr>;

/// Opens a database that exists; the empty name is the default one.
vxStatus NOVIGetDb(std::string_view name, CSrvDbMgrSP& database);

bool NOVIDbIsGlobalLocker(const CSrvDbMgr& database, const CkrsetSP& clientSet);

/// Whether a change record, or a client set, identifies a view with a draft of its own.
bool NOVIIsPrivateView(const CkrsetSP& viewSet);

/// How many saves the database has had, when the view that a change record identifies is its saved state; empty when
/// the view has a draft there. Two views that give the same number read the same objects.
std::optional<std::uint64_t> NOVISavedStateOf(CSrvDbMgr& database, const CkrsetSP& viewSet);

/// The id of the client's edit session; empty for a connection without one.
std::string GetServerSessionId(const CkrsetSP& clientSet);

/// The secret by which the management web service knows the client's session. Never trace it.
std::optional<std::string> NOVIGetDbToken(const CkrsetSP& clientSet, std::string_view databaseName);

/// The daemon's own client, which reads the saved state.
CkrsetSP KrmGetKrmDummyClientSet();

/// Where the management web service listens; they fail when none is configured.
vxStatus GetHxmServerAddress(std::string& address);
vxStatus GetHxmServerPort(std::uint16_t& port);

// The fields of a referral record.
/// A reference to the object that refers.
inline constexpr char g_szNOVI_REFERRAL_OBJECT[] = "referral_obj";
/// g_szNOVI_REFERRAL_MEMBER for a weak reference or one in a container, "reference" for a strong one.
inline constexpr char g_szNOVI_REFERRAL_TYPE[] = "type";
inline constexpr char g_szNOVI_REFERRAL_MEMBER[] = "member";
/// An unsigned 32-bit number, not 0 when the target is the only item left in the referring container.
inline constexpr char g_szNOVI_LAST_ELEMENT[] = "last_element";

using INOVISharedResult = std::vector<INOVISharedObjSP>;

/// One record for each field that refers to the object in the client's view, in the order of the referrers' names.
/// `referenceSet` comes from CSrvRefObj::Serialize.
vxStatus NOVISrvObj_GetReferrals(CSrvDbMgr& database, const CkrsetSP& clientSet, const krset& referenceSet,
                                 INOVISharedResult& referrals);
