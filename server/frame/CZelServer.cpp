#include "CZelServer.h"

#include "CZelKrmCommandParams.h"
#include "Managers.h"
#include "base/Files.h"
#include "base/Product.h"
#include "base/Registry.h"
#include "db/Database.h"
#include "framework/Configuration.h"
#include "framework/Sessions.h"

using Managers = CZelReqHandlerFactory::Managers;

namespace
{

constexpr auto kInit = "CZelServer::Init";
constexpr auto kHandleRequest = "CZelServer::HandleRequest";
constexpr unsigned kRetryRegistrationMs = 500;

/// Passes a status on, and traces a failure at level 0.
vxStatus traced(vxStatus a_iStatus, const char* a_szName, const char* a_szFailure)
{
    if (vxFailed(a_iStatus))
        ZEL_TRACE(0, "%s --> %s", a_szName, a_szFailure);
    return a_iStatus;
}

bool isSynchronisedSecondary()
{
    return VXPROD_GetValue(g_szPRODUCT_SECTION, "NeverSynced", 1) == 0 && !is_ydr() && !KrIsPrimary();
}

} // namespace

/// Holds the add-ons until the library is unregistered, and then frees what they built. The managers and the prototypes
/// hold their add-on in turn, so counting alone would never free them.
class CZelServer::CProcessHold
{
public:
    static void add(CZelServer* a_pServer) { s_vServers.emplace_back(a_pServer); }

    static void release()
    {
        for (const auto& l_spServer : std::exchange(s_vServers, {}))
        {
            l_spServer->m_spStateDispatcher = nullptr;
            l_spServer->m_spRequestDispatcher = nullptr;
            l_spServer->m_spFactory = nullptr;
        }
    }

private:
    static inline std::vector<vxatlCComPtr<CZelServer>> s_vServers;
};

void CZelServer::registrationHook(bool a_bRegister)
{
    if (!a_bRegister)
        CProcessHold::release();
    registerAddonInterfaceNames(a_bRegister);
    a_bRegister ? srvRegisterIIDName(IZelFramework::IID, "IZelFramework") : srvUnregisterIIDName(IZelFramework::IID);
}

CZelServer::CZelServer()
{
    ZEL_TRACE(3, "CZelServer::CZelServer-->c'tor");
}

CZelServer::~CZelServer()
{
    ZEL_TRACE(3, "CZelServer::CZelServer-->d'tor");
}

vxStatus CZelServer::Init(IKrmAddonSiteSP a_spSite)
{
    ZEL_TRACE(3, "%s--> Enter", kInit);
    VX_RETURN_IF_FAILED(traced(a_spSite->GetEnvironment(m_pEnvironment), kInit, "Cannot extract environment"));
    VX_RETURN_IF_FAILED(traced(vxQueryInterface(*a_spSite, m_spSessionDisconnection), kInit,
                               "Failed to quering itf to ISessionDisconnection!"));

    m_spFactory = vxMake<CZelReqHandlerFactory>();
    CProcessHold::add(this);
    m_spStateDispatcher = vxMake<vxzelserver::CZelClientConnectionStateDispatcher>();

    const bool l_bLocalMode = vxzelutils::isVxmlRunning();
    if (!l_bLocalMode)
        VX_RETURN_IF_FAILED(_initFactory(kInit, {}));
    VX_RETURN_IF_FAILED(_initDispatchers(a_spSite));

    m_bFactoryReady = !l_bLocalMode;
    ZEL_TRACE(3, "%s --> ZEL Server initialized successfully ", kInit);
    m_bInitOk = true;

    if (isSynchronisedSecondary())
    {
        ZEL_TRACE(3, "%s --> Trying to register to full sync message ", kInit);
        T_event_sched_e(m_pEnvironment, 0, [this] { registerToHaFullSync(); });
    }
    return vxS_OK;
}

vxStatus CZelServer::_initFactory(const char* a_szName, const std::string& a_sDbName)
{
    return traced(m_spFactory->init(this, *m_spStateDispatcher, m_spSessionDisconnection, a_sDbName), a_szName,
                  "Factory failed to initialize");
}

vxStatus CZelServer::_initDispatchers(const IKrmAddonSiteSP& a_spSite)
{
    VX_RETURN_IF_FAILED(traced(vxCreateInstance(CLSID_SrvRequestDispatcher, m_spRequestDispatcher), kInit,
                               "Error Creating RequestDispatcher"));
    VX_RETURN_IF_FAILED(traced(m_spRequestDispatcher->Init(m_spFactory, m_pEnvironment, 0), kInit,
                               "Failed to Initialize RequestDispatcher"));
    return traced(m_spStateDispatcher->Init(a_spSite, m_spRequestDispatcher), kInit,
                  "Failed to Initialize Client State Listeners Manager");
}

vxStatus CZelServer::HandleRequest(const CkrsetSP& a_spClientSet, const CkrsetSP& a_spCommandSet)
{
    ZEL_TRACE(3, "%s--> Enter", kHandleRequest);
    if (!a_spCommandSet)
    {
        ZEL_TRACE(1, "%s --> Failed to get command set", kHandleRequest);
        return SendReplySet(vxE_INVALIDARG, krobj_new(), true);
    }

    VX_RETURN_IF_FAILED(_checkInitialized(a_spClientSet, *a_spCommandSet));
    if (!m_bInitOk || !m_bFactoryReady)
    {
        ZEL_TRACE(1, "ZEL server was not initialized properly and cannot execute. Please check previous log messages");
        return vxE_FAIL;
    }
    return _dispatch(a_spClientSet, a_spCommandSet);
}

vxStatus CZelServer::_dispatch(const CkrsetSP& a_spClientSet, const CkrsetSP& a_spCommandSet)
{
    IAppSendReplySP l_spAppSendReply;
    if (const vxStatus l_iStatus = GetSendReplyObj(l_spAppSendReply); vxFailed(l_iStatus))
    {
        ZEL_TRACE(0, "%s-->  Could not extract l_spAppSendReply", kHandleRequest);
        return l_iStatus;
    }
    IKrmApplicationSP l_spApp;
    if (const vxStatus l_iStatus = GetApplicationObj(l_spApp); vxFailed(l_iStatus))
    {
        ZEL_TRACE(0, "%s-->  Could not extract l_spApp", kHandleRequest);
        return l_iStatus;
    }

    const auto& l_sCommand = krobj_gettext(*a_spCommandSet, g_szNOVI_CMD_SUBJECT);
    const vxStatus l_iStatus = m_spRequestDispatcher->Execute(
        a_spClientSet, 0, l_spApp, vxMake<CZelKrmCommandParams>(a_spClientSet, a_spCommandSet), l_spAppSendReply,
        l_sCommand, {0, vxzelutils::getClientSetSessionId(a_spClientSet)});
    if (!vxFailed(l_iStatus))
        return vxS_OK;
    ZEL_TRACE(0, "%s --> Failed to execute command '%s'", kHandleRequest, l_sCommand);
    return l_iStatus;
}

vxStatus CZelServer::_checkInitialized(const CkrsetSP& a_spClientSet, const krset& a_oCommandSet)
{
    constexpr auto kName = "CZelServer::_checkInitialized";
    if (!m_bInitOk || m_bFactoryReady || !vxzelutils::isVxmlRunning())
        return vxS_OK;

    ZEL_TRACE(3, "%s--> Assuming first command running local mode!!!", kName);
    ZEL_TRACE(3, "%s--> Going to initialize ZEL server according to DB Name", kName);
    const auto l_fRefuse = [&](const char* a_szWhy) {
        ZEL_TRACE(1, "%s --> %s", kName, a_szWhy);
        return vxE_FAIL;
    };

    const auto l_spBody = krobj_getobj(a_oCommandSet, g_szNOVI_CMD_BODY);
    if (!l_spBody)
        return l_fRefuse("Failed to get command body");
    const auto* l_pDbName = krobj_get(*l_spBody, g_szDATABASE);
    if (!l_pDbName)
        return l_fRefuse("Failed to extract DB Name");

    // The name picks a sub-folder of the configuration. That of a database which exists cannot leave the folder.
    if (CSrvDbMgrSP l_spDatabase; vxFailed(NOVIGetDb(*l_pDbName, l_spDatabase)))
        return l_fRefuse("No database has that name");

    VX_RETURN_IF_FAILED(_initFactory(kName, *l_pDbName));
    m_bFactoryReady = true;
    return m_spStateDispatcher->notifyClientConnected(a_spClientSet);
}

vxStatus CZelServer::ReInit()
{
    constexpr auto kName = "CZelServer::ReInit";
    ZEL_TRACE(3, "%s--> Enter", kName);
    // There are no managers to make anew: the next command makes them.
    if (!m_bFactoryReady && vxzelutils::isVxmlRunning())
        return vxS_OK;

    m_bFactoryReady = false;
    VX_RETURN_IF_FAILED(
        traced(m_spFactory->ReInit(*m_spStateDispatcher, m_spSessionDisconnection), kName, "Failed to reinit factory"));
    m_bFactoryReady = true;
    return vxS_OK;
}

void CZelServer::registerToHaFullSync()
{
    constexpr auto kName = "registerToHaFullSync";
    m_hFullSync = msg_register(g_szHA_MANAGEMENT_FULL_SYNC, g_szKRM_SENDER, [this] { haFullSyncCb(); });
    if (m_hFullSync)
        return ZEL_TRACE(3, "%s--> Succeeded to register to full sync message", kName);

    ZEL_TRACE(3, "%s--> Failed to register to full sync message - retry in 1 second", kName);
    T_event_sched_e(m_pEnvironment, kRetryRegistrationMs, [this] { registerToHaFullSync(); });
}

void CZelServer::haFullSyncCb()
{
    constexpr auto kName = "haFullSyncCb";
    ZEL_TRACE(3, "%s--> Enter", kName);

    // Without the file, the schema is transformed again, against the synchronised database.
    const auto l_sSchema = vxzelutils::ZelGetPath2ConfDirFile("", vxzelutils::g_szSCHEMA_FILE);
    if (vxzelutils::fileExists(l_sSchema) && !vxFileRemove(l_sSchema))
        return ZEL_TRACE(0, "%s --> Error removing ZEL schema", kName);
    if (vxFailed(ReInit()))
        return ZEL_TRACE(0, "%s --> Error init ZEL server", kName);

    msg_deregister(std::exchange(m_hFullSync, 0));
    ZEL_TRACE(3, "%s--> Finish", kName);
}

template <class Pointer>
vxStatus CZelServer::_getManager(Pointer Managers::*a_pMember, Pointer& a_spManager) const
{
    a_spManager = m_spFactory ? m_spFactory->getManagers().*a_pMember : nullptr;
    return vxS_OK;
}

vxStatus CZelServer::getEnvironment(T_env*& a_pEnvironment)
{
    a_pEnvironment = m_pEnvironment;
    return vxS_OK;
}

vxStatus CZelServer::getZelClient(vxzel::IZelClientSP& a_spClient)
{
    return _getManager(&Managers::client, a_spClient);
}

vxStatus CZelServer::getObjectStorageManager(IZelObjectStorageManagerSP& a_spManager)
{
    return _getManager(&Managers::objectStorage, a_spManager);
}

vxStatus CZelServer::getQueryManager(IZelQueryManagerSP& a_spManager)
{
    return _getManager(&Managers::query, a_spManager);
}

vxStatus CZelServer::getNotificationManager(IZelServerNotificationManagerSP& a_spManager)
{
    return _getManager(&Managers::notification, a_spManager);
}

vxStatus CZelServer::getServerConfigManager(vxzelserver::IZelServerConfigManagerSP& a_spManager)
{
    return _getManager(&Managers::config, a_spManager);
}

vxStatus CZelServer::getSessionsChannelsManager(IZelSessionsChannelsManagerSP& a_spManager)
{
    return _getManager(&Managers::sessionsChannels, a_spManager);
}

vxStatus CZelServer::getRulebaseStorageManager(vxzelserver::IZelRulebaseStorageManagerSP& a_spManager)
{
    return _getManager(&Managers::rulebaseStorage, a_spManager);
}

vxStatus CZelServer::getTransactionManager(vxzelserver::IZelTransactionManagerSP& a_spManager)
{
    return _getManager(&Managers::transaction, a_spManager);
}
