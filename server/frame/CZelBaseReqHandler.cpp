#include "CZelBaseReqHandler.h"

#include "CZelTransaction.h"
#include "Managers.h"
#include "base/ScopeExit.h"
#include "db/Database.h"
#include "framework/Sessions.h"

namespace
{

template <class Service>
void extract(IZelFramework& a_oFramework, vxStatus (IZelFramework::*a_pGetter)(Service&), Service& a_spService,
             const char* a_szService)
{
    if (vxFailed((a_oFramework.*a_pGetter)(a_spService)))
        ZEL_TRACE(0, "CZelBaseReqHandler::CZelBaseReqHandler-->Failed to extract %s!", a_szService);
}

} // namespace

CZelBaseReqHandler::CZelBaseReqHandler(IZelFrameworkSP a_spFramework) : m_spFramework(std::move(a_spFramework))
{
    ZEL_TRACE(3, "CZelBaseReqHandler::CZelBaseReqHandler-->Enter");
    using F = IZelFramework;
    F& l_oFramework = *m_spFramework;
    extract(l_oFramework, &F::getObjectStorageManager, m_spObjectStorageManager, "OSM");
    extract(l_oFramework, &F::getZelClient, m_spZelClient, "ZEL Client");
    extract(l_oFramework, &F::getServerConfigManager, m_spServerConfigManager, "Server Configuration Manager");
    extract(l_oFramework, &F::getQueryManager, m_spQueryManager, "Query Manager");
    extract(l_oFramework, &F::getNotificationManager, m_spNotificationManager, "Server Notification Manager");
    extract(l_oFramework, &F::getSessionsChannelsManager, m_spSessionsChannelsManager, "Session Channel Manager");
    extract(l_oFramework, &F::getRulebaseStorageManager, m_spRulebaseStorageManager, "Rulebase Storage Manager");
    extract(l_oFramework, &F::getTransactionManager, m_spTransactionManager, "Transaction Manager");
}

CZelBaseReqHandler::~CZelBaseReqHandler() = default;

vxStatus CZelBaseReqHandler::handleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE_SCOPE("CZelBaseReqHandler::handleRequest");
    m_bRunning = true;

    // A transaction left over would show this client's draft to whatever runs next on the thread.
    const ScopeExit l_oEndOfCall([this] {
        m_bRunning = false;
        m_spTransactionManager->dropTransaction();
    });

    try
    {
        return _runRequest(a_spRequest);
    }
    catch (...)
    {
        return cleanupFailedTransaction(vxDescribeCurrentException());
    }
}

vxStatus CZelBaseReqHandler::_runRequest(const CkrsetSP& a_spRequest)
{
    const auto l_spBody = krobj_getobj(*a_spRequest, g_szNOVI_CMD_BODY);
    if (!l_spBody)
    {
        ZEL_TRACE(1, "%s --> Failed to get command body", "CZelBaseReqHandler::createTransaction");
        return _refuseWithoutTransaction();
    }
    // Either refusal answers the request, so the command has been executed as far as the daemon is concerned.
    if (vxFailed(getClientSetDbName(*l_spBody)) || vxFailed(createTransaction(true)))
        return vxS_OK;

    m_spRulebaseStorageManager->resetSelfNotificationFlag();
    return innerHandleRequest(a_spRequest);
}

vxStatus CZelBaseReqHandler::createTransaction(bool a_bWriting)
{
    ZEL_TRACE_SCOPE("CZelBaseReqHandler::createTransaction");
    try
    {
        m_spTransactionManager->dropTransaction();
        // Live entities and events are filed under the database's own name, which the empty one is not.
        m_sDbName = m_spTransactionManager->createTransaction(m_clientSet, m_sDbName, a_bWriting)->getDbName();
        return vxS_OK;
    }
    catch (const vxzel::CZelException&)
    {
        _refuseWithoutTransaction();
        return vxE_FAIL;
    }
}

vxStatus CZelBaseReqHandler::_refuseWithoutTransaction()
{
    return refuse(ResultCode::CommandNotStarted,
                  "CZelBaseReqHandler::handleRequest --> Failed to create default transaction");
}

vxStatus CZelBaseReqHandler::cleanupFailedTransaction(std::string a_sFailure)
{
    constexpr auto kName = "CZelBaseReqHandler::cleanupFailedTransaction";
    ZEL_TRACE_SCOPE(kName);
    vxGuard(kName, [this] {
        if (m_spTransactionManager->hasTransaction())
            m_spTransactionManager->rollbackTransaction();
    });
    return sendFailure(CZelFailure::general(std::move(a_sFailure)));
}

vxStatus CZelBaseReqHandler::commitAndSendSuccess(const vxzel::IZelResultContainerSP& a_spContainer)
{
    m_spTransactionManager->commitTransaction();
    return sendSuccess(a_spContainer);
}

vxStatus CZelBaseReqHandler::getClientSetDbName(const krset& a_oBody)
{
    if (const auto* l_pName = krobj_get(a_oBody, g_szDATABASE))
    {
        m_sDbName = *l_pName;
        return vxS_OK;
    }
    refuse(ResultCode::MissingDatabaseName,
           "CZelBaseReqHandler::getClientSetDbName --> Failed to extract DB Name from client set");
    return vxE_FAIL;
}

CNovixServerAdapterSP CZelBaseReqHandler::getNovixDbAdapter()
{
    ZEL_TRACE(1, "CZelBaseReqHandler::getNovixDbAdapter --> Enter");
    auto l_oOpened = vxzelserver::GetNovixDbAdapter(m_sDbName, m_clientSet);
    m_bGlobalLocker = l_oOpened.isGlobalLocker;
    return std::move(l_oOpened.adapter);
}

vxStatus CZelBaseReqHandler::refuseWithoutAdapter(const char* a_szName)
{
    return refuse(ResultCode::InvalidDatabase, "%s --> Failed to build DB Adapter", a_szName);
}

vxStatus CZelBaseReqHandler::createNovixTransaction(const CkrsetSP& a_spClientSet, const std::string& a_sDbName,
                                                    CNovixServerAdapterSP& a_spAdapter,
                                                    novix::CTransaction& a_oTransaction)
{
    a_spAdapter = vxzelserver::GetNovixDbAdapter(a_sDbName, a_spClientSet).adapter;
    if (!a_spAdapter)
        return vxE_FAIL;

    CZelFailure l_oFailure;
    const vxStatus l_iStatus =
        vxzelutils::InitNovixTransaction(a_spAdapter, a_oTransaction, l_oFailure.code, l_oFailure.debugText);
    if (vxFailed(l_iStatus))
        ZEL_TRACE(1, "CZelBaseReqHandler::createNovixTransaction --> ERROR: %s", l_oFailure.debugText);
    return l_iStatus;
}

std::string CZelBaseReqHandler::getSessionID() const
{
    return m_clientSet ? GetServerSessionId(m_clientSet) : std::string();
}

std::string CZelBaseReqHandler::getSoapToken() const
{
    if (!m_clientSet)
        return {};
    const bool l_bWebService = vxzelutils::isGsoapSession(m_clientSet);
    return krobj_gettext(*m_clientSet, l_bWebService ? g_szNOVI_GSOAP_SESSION_ID : g_szNOVI_SSO_ORIGINAL_GSOAP_TOKEN);
}

const std::string& CZelBaseReqHandler::getPlexaSessionID() const
{
    return vxzelutils::getClientSetSessionId(m_clientSet);
}
