#include "CZelReqHandlerFactory.h"

#include "CCommItf.h"
#include "CZelObjectStorageManager.h"
#include "CZelQueryManager.h"
#include "CZelRulebaseStorageManager.h"
#include "CZelSchemaTableNameToUidTransformation.h"
#include "CZelServerConfigManager.h"
#include "CZelServerNotificationManager.h"
#include "CZelSessionsChannelsManager.h"
#include "CZelTransactionManager.h"
#include "Managers.h"
#include "base/ScopeExit.h"
#include "db/Database.h"
#include "framework/Configuration.h"

using namespace vxzelserver;

namespace
{

constexpr auto kInit = "CZelReqHandlerFactory::init";

/// Passes on the status of a manager's initialisation, and traces a failure.
vxStatus initialized(vxStatus a_iStatus, const char* a_szManager)
{
    if (vxFailed(a_iStatus))
        ZEL_TRACE(1, "%s--> Failed initializing %s", kInit, a_szManager);
    return a_iStatus;
}

} // namespace

CZelReqHandlerFactory::CZelReqHandlerFactory()
{
    ZEL_TRACE(3, "CZelReqHandlerFactory::c'tor");
}

CZelReqHandlerFactory::~CZelReqHandlerFactory()
{
    ZEL_TRACE(3, "CZelReqHandlerFactory::d'tor");
}

vxStatus CZelReqHandlerFactory::init(const IZelFrameworkSP& a_spFramework, Dispatcher& a_oDispatcher,
                                     const ISessionDisconnectionSP& a_spDisconnection, const std::string& a_sDbName)
{
    m_spFramework = a_spFramework;

    // The dispatcher does not hold its listeners, so those of a failed attempt leave it before they are freed.
    ScopeExit l_oUndo([&, l_uListeners = a_oDispatcher.getListenerCount()] {
        a_oDispatcher.keepListeners(l_uListeners);
        _releaseManagers();
    });

    if (const vxStatus l_iStatus = _createZelClient(a_sDbName); vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "%s--> Failed creating ZEL Client", kInit);
        return l_iStatus;
    }
    VX_RETURN_IF_FAILED(_createManagers(a_oDispatcher, a_spDisconnection, a_sDbName));
    _registerServices();
    _registerHandlers();

    l_oUndo.dismiss();
    ZEL_TRACE(3, "%s--> All Initializations finished successfully", kInit);
    return vxS_OK;
}

vxStatus CZelReqHandlerFactory::ReInit(Dispatcher& a_oDispatcher, const ISessionDisconnectionSP& a_spDisconnection)
{
    ZEL_TRACE(3, "CZelReqHandlerFactory::ReInit--> Enter");
    _releaseManagers();
    if (!vxFailed(init(m_spFramework, a_oDispatcher, a_spDisconnection, {})))
        return vxS_OK;
    ZEL_TRACE(1, "CZelReqHandlerFactory::ReInit--> Failed reinit factory");
    return vxE_FAIL;
}

vxStatus CZelReqHandlerFactory::GetRequestHandler(const std::string& a_sCommand, ISrvRequestHandlerSP& a_spHandler,
                                                  std::uint32_t& a_uValue1, std::uint32_t& a_uValue2)
{
    ZEL_TRACE(3, "CZelReqHandlerFactory::GetRequestHandler");
    const auto l_itPrototype = m_moCommand2Prototype.find(a_sCommand);
    if (l_itPrototype == m_moCommand2Prototype.end())
        return vxE_FAIL;

    a_spHandler = l_itPrototype->second->clone();
    a_uValue1 = a_uValue2 = 0;
    return vxS_OK;
}

vxStatus CZelReqHandlerFactory::GetRequestHandlerById(std::uint32_t, ISrvRequestHandlerSP&, std::uint32_t&,
                                                      std::uint32_t&)
{
    return vxE_NOTIMPL;
}

vxStatus CZelReqHandlerFactory::_createZelClient(const std::string& a_sDbName)
try
{
    constexpr auto kName = "CZelReqHandlerFactory::_createZelClient";
    vxzel::vxzelInit(vxzelutils::ZelGetPath2ConfDirFile("", ""));
    if (!vxzelutils::mergeConfFiles(a_sDbName))
    {
        constexpr auto kProblem = "There was a problem merging and loading the ZEL schema. This is usually caused by a "
                                  "missing or faulty xsd schema definition.";
        vxError("%s--> %s", kName, kProblem);
        ZEL_TRACE(1, "%s--> %s Look at previous log entries for more details and verify your schema.", kName, kProblem);
        return vxE_FAIL;
    }

    const auto l_spChannel = vxMake<CCommItf>();
    l_spChannel->setServerName("LocalServer");
    m_oManagers.client = vxzel::vxzelCreateClient();
    m_oManagers.client->attachCommItf(l_spChannel);

    if (vxFailed(_runSchemaTransformation(a_sDbName, KrmGetKrmDummyClientSet())))
    {
        ZEL_TRACE(1, "%s--> Failed to perform schema transformation", kName);
        return vxE_FAIL;
    }
    m_oManagers.client->loadSchema(vxzelutils::ZelGetPath2ConfDirFile(a_sDbName, vxzelutils::g_szSCHEMA_FILE));
    ZEL_TRACE(4, "%s --> ZEL Client initialized successfully", kName);
    return vxS_OK;
}
catch (const vxzel::CZelException& l_oException)
{
    ZEL_TRACE(1, "CZelReqHandlerFactory::_createZelClient --> Caught exception while initializing ZEL Client [%s]",
              l_oException.getFullDataAsString());
    vxError("Cannot load the schema: %s", l_oException.getFullDataAsString());
    return vxE_FAIL;
}

vxStatus CZelReqHandlerFactory::_runSchemaTransformation(const std::string& a_sDbName, const CkrsetSP& a_spClientSet)
try
{
    const auto l_sSchemaPath = vxzelutils::ZelGetPath2ConfDirFile(a_sDbName, vxzelutils::g_szSCHEMA_FILE);
    if (vxzelutils::fileExists(l_sSchemaPath))
        return vxS_OK;

    CNovixServerAdapterSP l_spAdapter;
    novix::CTransaction l_oTransaction;
    VX_RETURN_IF_FAILED(
        CZelBaseReqHandler::createNovixTransaction(a_spClientSet, a_sDbName, l_spAdapter, l_oTransaction));

    schemautils::CZelSchemaTransformationsContainer l_oTransformations;
    l_oTransformations.add(std::make_unique<CZelSchemaTableNameToUidTransformation>(
        std::vector<std::string>{CSimpleTypeInfo::VXS_DEF_VALUES, CSimpleTypeInfo::VXS_LAST_IN_FIELD}, l_oTransaction));

    schemautils::CZelSchemaTransformer l_oTransformer;
    l_oTransformer.initSchemaWriter(vxzelutils::ZelGetPath2ConfDirFile(a_sDbName, vxzelutils::g_szMERGED_SCHEMA_FILE));
    l_oTransformer.transformSchema(l_oTransformations);
    l_oTransformer.writeNewSchema(l_sSchemaPath);
    return vxS_OK;
}
catch (...)
{
    constexpr auto kName = "CZelReqHandlerFactory::_runSchemaTransformation";
    ZEL_TRACE(1, "%s ERROR: Failed to run schema transformations", kName);
    return vxReportCurrentException(kName);
}

/// Each manager finds the ones before it through the framework.
vxStatus CZelReqHandlerFactory::_createManagers(Dispatcher& a_oDispatcher,
                                                const ISessionDisconnectionSP& a_spDisconnection,
                                                const std::string& a_sDbName)
{
    m_oManagers.notification = vxMake<CZelServerNotificationManager>(a_oDispatcher, m_spFramework);
    m_oManagers.sessionsChannels = vxMake<CZelSessionsChannelsManager>(a_oDispatcher, m_spFramework, a_spDisconnection);

    const auto l_spConfig = vxMake<CZelServerConfigManager>(m_spFramework, a_sDbName);
    m_oManagers.config = l_spConfig;
    VX_RETURN_IF_FAILED(initialized(l_spConfig->init(a_oDispatcher), "Server Configuration Manager"));

    m_oManagers.transaction = vxMake<CZelTransactionManager>(m_spFramework);

    const auto l_spStorage = vxMake<CZelObjectStorageManager>(a_oDispatcher, m_spFramework);
    m_oManagers.objectStorage = l_spStorage;
    ZEL_TRACE(4, "%s--> Object Storage Manager created successfully", kInit);
    VX_RETURN_IF_FAILED(initialized(l_spStorage->init(), "Object Storage Manager"));
    ZEL_TRACE(4, "%s--> Object Storage Manager initialized successfully", kInit);

    const auto l_spQuery = vxMake<CZelQueryManager>(m_spFramework);
    VX_RETURN_IF_FAILED(initialized(l_spQuery->init(), "Query Manager"));
    m_oManagers.query = l_spQuery;

    const auto l_spRulebaseStorage = vxMake<CZelRulebaseStorageManager>(m_spFramework);
    VX_RETURN_IF_FAILED(initialized(l_spRulebaseStorage->init(), "Rulebase Storage Manager"));
    m_oManagers.rulebaseStorage = l_spRulebaseStorage;

    return vxS_OK;
}

void CZelReqHandlerFactory::_registerServices()
{
    m_loServices.emplace_back(m_oManagers.client, m_oManagers.objectStorage.get(), SID_ZelObjectStorageManager);
    m_loServices.emplace_back(m_oManagers.client, m_oManagers.query.get(), SID_ZelQueryManager);
}

void CZelReqHandlerFactory::_releaseManagers()
{
    m_oManagers = {};
}
