#include "CZelServerNotificationManager.h"

#include "CZelDBNotificationManager.h"
#include "CZelSharedChange.h"
#include "base/Trace.h"
#include "db/Database.h"
#include "framework/Sessions.h"

using vxzel::CZelString;

namespace
{

/// The newest manager that exists. A full sync leaves older ones behind it, and a failed one frees its own.
CZelServerNotificationManager* g_pServerNotificationManager = nullptr;
T_env* KRD_ENV = nullptr;

/// The work shared by the listeners of the change that was heard last, while any of its notifications waits.
std::weak_ptr<CZelSharedChange> g_wpLastShared;

std::shared_ptr<CZelSharedChange> sharedWorkOf(const CObjAuditSP& a_spAudit)
{
    auto l_spShared = g_wpLastShared.lock();
    if (!l_spShared || !l_spShared->isOf(*a_spAudit))
        g_wpLastShared = l_spShared = std::make_shared<CZelSharedChange>(a_spAudit);
    return l_spShared;
}

constexpr char kManagerNotSet[] = "%s-->Notification Manager is not set!";

CZelString makeKey(const IZelLiveEntityNotifMsgSender& a_oSender, const std::string& a_sDbName)
{
    return CZelDBNotificationManager::makeDBNotifMgrKey(a_sDbName, a_oSender.isPrivateDB(), a_oSender.getSessionID());
}

} // namespace

/// One change on its way to the event loop. It names its manager, which may be gone by then, instead of holding it.
struct CZelServerNotificationManager::CZelDbChangeJob
{
    CObjAuditSP m_spAudit;
    CSrvDbMgrSP m_spDatabase;
    CkrsetSP m_spChangeSet;
    bool m_bPrivate;
    CZelString m_sName;
    std::shared_ptr<CZelSharedChange> m_spShared;
};

CZelServerNotificationManager::CZelServerNotificationManager(
    vxzelserver::CZelClientConnectionStateDispatcher& a_oDispatcher, IZelFrameworkSP a_spFramework)
    : m_spFramework(std::move(a_spFramework)), m_pPrevious(g_pServerNotificationManager)
{
    ZEL_TRACE(3, "%s-->c'tor", "CZelServerNotificationManager::CZelServerNotificationManager");
    a_oDispatcher.addListener(this);
    g_pServerNotificationManager = this;
    m_spFramework->getEnvironment(KRD_ENV);
}

CZelServerNotificationManager::~CZelServerNotificationManager()
{
    ZEL_TRACE(3, "%s-->d'tor", "CZelServerNotificationManager::~CZelServerNotificationManager");
    auto** l_ppLink = &g_pServerNotificationManager;
    while (*l_ppLink != this)
        l_ppLink = &(*l_ppLink)->m_pPrevious;
    *l_ppLink = m_pPrevious;
}

IZelDBNotificationManagerSP CZelServerNotificationManager::_findDBNotifMgr(const CZelString& a_sKey) const
{
    const auto l_itManager = m_moKey2DBNotifMgr.find(a_sKey);
    const bool l_bFound = l_itManager != m_moKey2DBNotifMgr.end();
    ZEL_TRACE(3, "%s-->  db %s %s DB Mgr", "CZelServerNotificationManager::_hasDBNotifMgr", a_sKey,
              l_bFound ? "already has" : "doesn't has");
    return l_bFound ? l_itManager->second : nullptr;
}

IZelDBNotificationManagerSP CZelServerNotificationManager::_getDBNotifMgr(const char* a_szName,
                                                                          const IZelLiveEntityNotifMsgSender& a_oSender,
                                                                          const std::string& a_sDbName) const
{
    const auto l_sKey = makeKey(a_oSender, a_sDbName);
    if (auto l_spManager = _findDBNotifMgr(l_sKey))
        return l_spManager;
    const auto l_sText = vxFormat("%s-->Could not find DB notification manager for [%s]", a_szName, l_sKey);
    ZEL_TRACE(1, "%s", l_sText);
    throw vxzel::CZelException(vxzel::EZelExceptionCode::IllegalState, {}, l_sText);
}

IZelDBNotificationManagerSP
CZelServerNotificationManager::_getOrCreateDBNotifMgr(const IZelLiveEntityNotifMsgSender& a_oSender,
                                                      const std::string& a_sDbName)
{
    const auto l_sKey = makeKey(a_oSender, a_sDbName);
    if (auto l_spManager = _findDBNotifMgr(l_sKey))
        return l_spManager;

    ZEL_TRACE(3, "%s-->  db %s Mgr doesn't exists and is going to be created",
              "CZelServerNotificationManager::_getOrCreateDBNotifMgr", l_sKey);
    auto l_spManager = _createDBNotifMgr(a_oSender, a_sDbName);
    m_moKey2DBNotifMgr.emplace(l_sKey, l_spManager);
    ZEL_TRACE(3, "%s-->  db %s created successfully", "CZelServerNotificationManager::_createDBNotifMgr", l_sKey);
    return l_spManager;
}

IZelDBNotificationManagerSP
CZelServerNotificationManager::_createDBNotifMgr(const IZelLiveEntityNotifMsgSender& a_oSender,
                                                 const std::string& a_sDbName) const
{
    const auto l_spManager =
        vxMake<CZelDBNotificationManager>(m_spFramework, a_sDbName, a_oSender.isPrivateDB(), a_oSender.getSessionID());
    if (const vxStatus l_iStatus = l_spManager->_registerAsNoviDBListener(a_oSender.getSoapToken());
        vxFailed(l_iStatus))
        ZEL_TRACE(1, "%s-->Failed to register to DB with error %u", "CZelServerNotificationManager::_createDBNotifMgr",
                  l_iStatus);
    return l_spManager;
}

void CZelServerNotificationManager::addLiveObject(const CZelVirtualObjectInfoSP& a_spObject,
                                                  const IZelLiveObjectNotifMsgSenderSP& a_spSender,
                                                  const std::string& a_sDbName, CZelString& a_sLiveID)
{
    if (!a_spSender)
        throw vxzel::CZelException(vxzel::EZelExceptionCode::IllegalArgument, "A live object needs a message sender");
    _getOrCreateDBNotifMgr(*a_spSender, a_sDbName)->addLiveObject(a_spObject, a_spSender, a_sLiveID);
}

void CZelServerNotificationManager::removeLiveObject(const CZelString& a_sLiveID,
                                                     const IZelLiveObjectNotifMsgSenderSP& a_spSender,
                                                     const std::string& a_sDbName)
{
    if (const auto l_spManager = _findDBNotifMgr(makeKey(*a_spSender, a_sDbName)))
        return l_spManager->removeLiveObject(a_sLiveID, a_spSender);
    ZEL_TRACE(1, "%s--> Could not find DB notification manager for [%s, %s, %s]",
              "CZelServerNotificationManager::removeLiveObject",
              CZelDBNotificationManager::getSideName(a_spSender->isPrivateDB()), a_sDbName, a_spSender->getSessionID());
}

IZelLiveQueryEntitySP CZelServerNotificationManager::addLiveQuery(
    const IZelQueryDefinitionSP& a_spQuery, const std::vector<CZelVirtualObjectInfoSP>& a_vResults,
    const IZelLiveQueryNotifMsgSenderSP& a_spSender, const std::string& a_sDbName, CZelString& a_sLiveID)
{
    return _getOrCreateDBNotifMgr(*a_spSender, a_sDbName)->addLiveQuery(a_spQuery, a_vResults, a_spSender, a_sLiveID);
}

void CZelServerNotificationManager::removeLiveQuery(const CZelString& a_sLiveID,
                                                    const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                                    const std::string& a_sDbName)
{
    _getDBNotifMgr("CZelServerNotificationManager::removeLiveQuery", *a_spSender, a_sDbName)
        ->removeLiveQuery(a_sLiveID, a_spSender);
}

IZelPagedLiveQueryEntitySP CZelServerNotificationManager::getPagedQuery(const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                                                        const std::string& a_sDbName,
                                                                        const CZelString& a_sPagedQueryID)
{
    return _getOrCreateDBNotifMgr(*a_spSender, a_sDbName)->getPagedQuery(a_sPagedQueryID);
}

void CZelServerNotificationManager::addPagedQuery(const IZelQueryDefinitionSP& a_spQuery,
                                                  const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                                  const std::string& a_sDbName, CZelString& a_sPagedQueryID)
{
    _getOrCreateDBNotifMgr(*a_spSender, a_sDbName)->addPagedQuery(a_spQuery, a_spSender, a_sPagedQueryID);
}

void CZelServerNotificationManager::removePagedQuery(const CZelString& a_sPagedQueryID,
                                                     const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                                     const std::string& a_sDbName)
{
    _getDBNotifMgr("CZelServerNotificationManager::removePagedQuery", *a_spSender, a_sDbName)
        ->removePagedQuery(a_sPagedQueryID, a_spSender);
}

void CZelServerNotificationManager::removePagedQueryPage(const CZelString& a_sPagedQueryID, const CZelString& a_sPageID,
                                                         const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                                         const std::string& a_sDbName)
{
    _getDBNotifMgr("CZelServerNotificationManager::removePagedQueryPage", *a_spSender, a_sDbName)
        ->removePagedQueryPage(a_sPagedQueryID, a_sPageID);
}

void CZelServerNotificationManager::unsupportedOperation()
{
    throw vxzel::CZelException(vxzel::EZelExceptionCode::NotImplemented);
}

vxStatus CZelServerNotificationManager::Connected(const CkrsetSP& a_spClientSet)
{
    ZEL_TRACE(3, "%s-->  Client with session %s connected", "CZelServerNotificationManager::Connected",
              vxzelutils::getClientSetSessionId(a_spClientSet));
    return vxS_OK;
}

vxStatus CZelServerNotificationManager::Disconnected(const CkrsetSP& a_spClientSet)
{
    std::erase_if(m_moKey2DBNotifMgr, [&](const auto& a_oEntry) {
        a_oEntry.second->sessionDisconnected(a_spClientSet);
        return !a_oEntry.second->hasLiveEntities();
    });
    unregisterClient(a_spClientSet);
    return vxS_OK;
}

void CZelServerNotificationManager::ProxyDbChangeListener(const CObjAuditSP& a_spAudit, CSrvDbMgr& a_oDatabase,
                                                          const CkrsetSP& a_spChangeSet, void* a_pContext)
{
    if (!KRD_ENV)
        return ZEL_TRACE(3, "%s-->KRD_ENV is not set!", "ProxyDbChangeListener");

    const auto& l_oManager = *static_cast<const CZelDBNotificationManager*>(a_pContext);
    CZelDbChangeJob l_oChange{
        a_spAudit, &a_oDatabase, a_spChangeSet, l_oManager.isPrivate(), l_oManager.getName(), sharedWorkOf(a_spAudit)};
    T_event_sched_e(KRD_ENV, 0, [l_oJob = std::move(l_oChange)] { OnEventCB(l_oJob); });
}

void CZelServerNotificationManager::OnEventCB(const CZelDbChangeJob& a_oJob)
{
    if (!g_pServerNotificationManager)
        return ZEL_TRACE(3, kManagerNotSet, "OnEventCB");
    try
    {
        g_pServerNotificationManager->handleNoviNotification(a_oJob);
    }
    catch (const std::exception& l_oException)
    {
        ZEL_TRACE(1, "%s --> ERROR: %s", "CZelServerNotificationManager::handleNoviNotification", l_oException.what());
    }
}

void CZelServerNotificationManager::handleNoviNotification(const CZelDbChangeJob& a_oJob)
{
    constexpr auto kName = "CZelServerNotificationManager::handleNoviNotification";
    std::string l_sDbName;
    if (vxFailed(a_oJob.m_spDatabase->GetDbName(l_sDbName)))
        return ZEL_TRACE(1, "%s-->Notification Info: --> Could not extract DB name", kName);
    ZEL_TRACE(1, "%s-->Notification Info: --> Modifier is %s DB", kName,
              vxzelutils::isPrivateDB(a_oJob.m_spChangeSet) ? "Private" : "Public");

    const char* const l_szSide = CZelDBNotificationManager::getSideName(a_oJob.m_bPrivate);
    const auto l_spManager =
        _findDBNotifMgr(CZelDBNotificationManager::makeDBNotifMgrKey(l_sDbName, a_oJob.m_bPrivate, a_oJob.m_sName));
    if (!l_spManager)
        return ZEL_TRACE(1, "%s-->Notification Info: --> Could not find DB notification manager for [%s, %s, %s]",
                         kName, l_szSide, l_sDbName, a_oJob.m_sName);

    l_spManager->handleNoviNotification(*a_oJob.m_spAudit, *a_oJob.m_spDatabase, a_oJob.m_spChangeSet,
                                        *a_oJob.m_spShared);
    ZEL_TRACE(3, "%s--> Finished Handling novi notification for %s db %s %s", kName, l_szSide, l_sDbName,
              a_oJob.m_sName);
}

void CZelServerNotificationManager::OnNOVISaveCB()
{
    if (!g_pServerNotificationManager)
        return ZEL_TRACE(3, kManagerNotSet, "OnNOVISaveCB");
    g_pServerNotificationManager->flushPendingNotifications();
}
