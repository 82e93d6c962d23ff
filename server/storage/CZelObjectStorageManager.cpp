#include "CZelObjectStorageManager.h"

#include "CZelClientConnectionStateDispatcher.h"
#include "IZelServerConfigManager.h"
#include "IZelServerNotificationManager.h"
#include "IZelTransactionManager.h"
#include "base/Registry.h"
#include "base/Trace.h"

using vxzelserver::EZelTriggerResult;

CZelObjectStorageManager::CZelObjectStorageManager(vxzelserver::CZelClientConnectionStateDispatcher& a_oDispatcher,
                                                   const IZelFrameworkSP& a_spFramework)
    : m_spFramework(a_spFramework)
{
    m_spFramework->getServerConfigManager(m_spServerConfigManager);
    m_spFramework->getZelClient(m_spZelClient);
    m_spFramework->getNotificationManager(m_spNotificationManager);
    m_spFramework->getTransactionManager(m_spTransactionManager);
    ZEL_TRACE(3, "CZelObjectStorageManager::c'tor");
    a_oDispatcher.addListener(this);
}

CZelObjectStorageManager::~CZelObjectStorageManager()
{
    ZEL_TRACE(3, "CZelObjectStorageManager::d'tor");
}

vxStatus CZelObjectStorageManager::init()
{
    constexpr auto kName = "CZelObjectStorageManager::init";
    ZEL_TRACE(3, "%s --> Enter", kName);

    const vxStatus l_iStatus = m_spServerConfigManager->getHandlerId("default", m_oDefaultHandlerId);
    if (vxFailed(l_iStatus))
    {
        ZEL_TRACE(4, "%s ERROR: default handler doesn't exist", kName);
        return vxE_FAIL;
    }
    m_bInitialized = true;
    ZEL_TRACE(4, "%s --> Initialization completed successfully", kName);
    return l_iStatus;
}

vxStatus CZelObjectStorageManager::_requireInitialized(const char* a_szComplaint, CZelFailure& a_oFailure) const
{
    if (m_bInitialized)
        return vxS_OK;
    ZEL_TRACE(1, "CZelObjectStorageManager::%s", a_szComplaint);
    a_oFailure.code = ResultCode::StorageNotInitialized;
    return vxE_FAIL;
}

novix::CTransaction& CZelObjectStorageManager::_getNovixTransaction() const
{
    return m_spTransactionManager->getTransaction()->getNovixTransaction();
}

const std::string& CZelObjectStorageManager::_getDbName() const
{
    return m_spTransactionManager->getTransaction()->getDbName();
}

const std::string& CZelObjectStorageManager::_getSessionId() const
{
    return m_spTransactionManager->getTransaction()->getSessionId();
}

CZelVirtualObjectInfoSP CZelObjectStorageManager::_newInfo() const
{
    return vxMake<CZelVirtualObjectInfo>(_getDbName(), vxzel::CZelString());
}

vxStatus CZelObjectStorageManager::_getHandlerObjByType(const vxzel::CZelString& a_sClassName,
                                                        IZelOSMObjectHandlerSP& a_spHandler) const
{
    constexpr auto kName = "CZelObjectStorageManager::_getHandlerObjByType";
    ZEL_TRACE_SCOPE(kName);

    tag_vxGUID l_oHandlerId;
    if (vxFailed(m_spServerConfigManager->getHandlerId(a_sClassName, l_oHandlerId)))
    {
        ZEL_TRACE(1, "%s ERROR: invalid type name %s", kName, a_sClassName);
        l_oHandlerId = m_oDefaultHandlerId;
        ZEL_TRACE(4, "%s MISC: using default handler", kName);
    }

    if (const vxStatus l_iStatus = vxCreateInstance(l_oHandlerId, a_spHandler); vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "%s ERROR: Failed to create instance", kName);
        return l_iStatus;
    }
    ZEL_TRACE(4, "%s MISC: Handler Created Successfully", kName);
    return vxS_OK;
}

vxStatus CZelObjectStorageManager::_getHandlerObjByType(const vxzel::CZelString& a_sDbClassName,
                                                        vxzel::CZelString& a_sClassName,
                                                        IZelOSMObjectHandlerSP& a_spHandler) const
{
    if (a_sClassName.empty() && vxFailed(m_spServerConfigManager->getDefaultClassName(a_sDbClassName, a_sClassName)))
        return _getHandlerObjByType(a_sDbClassName, a_spHandler);
    return _getHandlerObjByType(a_sClassName, a_spHandler);
}

void CZelObjectStorageManager::registerTriggerHandler(vxzelserver::IZelOSMPreObjectUpdateTriggerHandlerSP a_spHandler,
                                                      const vxzel::CZelString& a_sCondition)
{
    if (a_sCondition != "any")
        vxzel::errorMsgWithThrow("CZelObjectStorageManager::registerTriggerHandler",
                                 vxzel::EZelExceptionCode::Unspecified, "Unsupported trigger condition");
    m_vTriggerHandlers.push_back(std::move(a_spHandler));
}

EZelTriggerResult CZelObjectStorageManager::_runPreUpdateTriggers(const vxzel::IZelObjectSP& a_spObject) const
{
    for (const auto& l_spHandler : m_vTriggerHandlers)
        if (const auto l_eResult = l_spHandler->handlePreUpdate(a_spObject); l_eResult != EZelTriggerResult::Continue)
            return l_eResult;
    return EZelTriggerResult::Continue;
}
