#include "CZelObjectStorageManager.h"

#include "base/Trace.h"

using vxzel::EZelExceptionCode;
using vxzelserver::EZelTriggerResult;

namespace
{

constexpr auto kUpdate = "CZelObjectStorageManager::updateObject";
constexpr auto kDelete = "CZelObjectStorageManager::deleteObject";
constexpr auto kUpdateTooEarly = "updateObject --> Object storage manager not initialized";
constexpr auto kNoHandler = "%s --> No appropriate handler was found for class name [%s]";

} // namespace

vxzel::IZelObjectSP CZelObjectStorageManager::updateObject(const vxzel::CZelString& a_sClassName,
                                                           const vxzel::CZelString& a_sXml,
                                                           const vxzel::CZelValidationInputParametersSP& a_spInput,
                                                           vxzel::IZelResultContainerSP& a_spResults,
                                                           EZelAfterUpdate a_eAfter)
{
    return updateObject(m_spZelClient->createObjectFromXml(a_sXml, a_sClassName), a_spInput, a_spResults, a_eAfter);
}

vxzel::IZelObjectSP CZelObjectStorageManager::updateObject(vxzel::IZelObjectSP a_spObject,
                                                           const vxzel::CZelValidationInputParametersSP& a_spInput,
                                                           vxzel::IZelResultContainerSP& a_spResults,
                                                           EZelAfterUpdate a_eAfter)
{
    constexpr auto kName = "CZelObjectStorageManager::updateObject #3";
    ZEL_TRACE_SCOPE(kName);
    if (CZelFailure l_oFailure; vxFailed(_requireInitialized(kUpdateTooEarly, l_oFailure)))
        vxzel::errorMsgWithThrow(kName, EZelExceptionCode::NotInitialized, "Object storage manager not initialized");

    a_spResults = vxzel::vxzelCreateResultContainer();
    a_spObject->validate(*a_spInput, *a_spResults);
    if (a_spResults->hasErrors())
    {
        ZEL_TRACE(1, "%s --> validation failed", kUpdate);
        vxzel::errorMsgWithThrow(kName, EZelExceptionCode::ValidationFailed,
                                 "ZEL Object validate method returned with errors", a_spResults->toString());
    }
    return updateObject(std::move(a_spObject), a_eAfter);
}

vxzel::IZelObjectSP CZelObjectStorageManager::updateObject(vxzel::IZelObjectSP a_spObject, EZelAfterUpdate a_eAfter)
{
    ZEL_TRACE_SCOPE(kUpdate);
    const auto l_sUid = a_spObject->getUid();
    CZelFailure l_oFailure;
    try
    {
        if (!vxFailed(_updateObject(l_sUid, a_spObject, a_eAfter, l_oFailure)))
            return a_spObject;
        ZEL_TRACE(1, "%s: OSM failed to update object: (%d, %s, %s, %s, %s)", kUpdate, l_oFailure.code,
                  l_oFailure.userText, l_oFailure.details, l_oFailure.debugText, l_sUid);
    }
    catch (const novix::CNovixException& l_oException)
    {
        l_oFailure.debugText = vxFormat("%s --> ERROR: %s", kUpdate, l_oException.what());
        ZEL_TRACE(1, "%s", l_oFailure.debugText);
    }
    vxzel::errorMsgWithThrow(kUpdate, EZelExceptionCode::UpdateFailed, l_oFailure.debugText, l_oFailure.details);
}

vxStatus CZelObjectStorageManager::updateObject(std::string_view a_sClassName, const vxzel::CZelString& a_sXml,
                                                EZelAfterUpdate a_eAfter, CZelFailure& a_oFailure)
{
    ZEL_TRACE(4, "%s --> Enter", kUpdate);
    VX_RETURN_IF_FAILED(_requireInitialized(kUpdateTooEarly, a_oFailure));

    vxzel::IZelObjectSP l_spObject;
    try
    {
        l_spObject = m_spZelClient->createObjectFromXml(a_sXml, a_sClassName);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        ZEL_TRACE(1, "%s --> Failed to deserialize ZEL Object", kUpdate);
        ZEL_TRACE(1, "%s --> Exception Info: %s", kUpdate, l_oException.getFullDataAsString());
        ZEL_TRACE(1, "%s --> XML Object (Exception caught) \n\n %s \n\n", kUpdate, a_sXml);
        a_oFailure.code = ResultCode::ObjectNotDeserialized;
        return vxE_FAIL;
    }
    const auto l_sUid = l_spObject->getUid();
    return updateObject(l_sUid, l_spObject, a_eAfter, a_oFailure);
}

vxStatus CZelObjectStorageManager::updateObject(std::string_view a_sUid, vxzel::IZelObjectSP& a_spObject,
                                                EZelAfterUpdate a_eAfter, CZelFailure& a_oFailure)
{
    ZEL_TRACE(4, "%s --> Enter", kUpdate);
    VX_RETURN_IF_FAILED(_requireInitialized(kUpdateTooEarly, a_oFailure));
    // The UID may belong to the object, which its handler may replace.
    return _updateObject(std::string(a_sUid), a_spObject, a_eAfter, a_oFailure);
}

vxStatus CZelObjectStorageManager::_updateObject(std::string_view a_sUid, vxzel::IZelObjectSP& a_spObject,
                                                 EZelAfterUpdate a_eAfter, CZelFailure& a_oFailure)
{
    const auto l_spInfo = _newInfo();
    CZelFailure l_oNotRead;
    const bool l_bExisted = !vxFailed(_readInfo(a_sUid, {}, l_spInfo, l_oNotRead));

    IZelOSMObjectHandlerSP l_spHandler;
    if (const vxStatus l_iStatus = _getHandlerObjByType(a_spObject->getClassName(), l_spHandler); vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, kNoHandler, kUpdate, a_spObject->getClassName());
        a_oFailure.code = ResultCode::NoObjectHandler;
        return l_iStatus;
    }

    const auto l_eTriggered = _runPreUpdateTriggers(a_spObject);
    if (l_eTriggered == EZelTriggerResult::Handled)
        return vxS_OK;
    if (l_eTriggered == EZelTriggerResult::Failed)
        return vxE_FAIL;

    l_spHandler->init(m_spFramework);
    const vxStatus l_iStatus = l_spHandler->updateObject(a_spObject, a_oFailure);
    if (l_iStatus == novix::NOVI_E_LOCKED_FOR_UPDATE)
    {
        a_oFailure.code = ResultCode::ObjectLocked;
        // A new object has no lock of its own: only that of its table can keep it out.
        if (vxFailed(_extractObjectLockerInfo(_getDbName(), a_sUid, a_oFailure.details)))
            isTableGlobalLocked(_getDbName(), a_spObject->getClassInfo()->getTableName(), a_oFailure.details);
    }
    VX_RETURN_IF_FAILED(l_iStatus);

    // The store took the lock of the main UID, but the session holds the dependents only if it locked the object.
    // An object kept locked is held whole, with the dependents that it has now, so that its unlock finds them held.
    if (a_eAfter == EZelAfterUpdate::Unlock && l_bExisted)
        _releaseWhatIsHeld({l_spInfo});
    else if (a_eAfter == EZelAfterUpdate::KeepLock)
        return _lockStoredObject(a_sUid, a_oFailure);
    return vxS_OK;
}

vxStatus CZelObjectStorageManager::_lockStoredObject(std::string_view a_sUid, CZelFailure& a_oFailure)
{
    const auto l_spInfo = _newInfo();
    if (vxFailed(_readInfo(a_sUid, {}, l_spInfo, a_oFailure)))
    {
        ZEL_TRACE(3, "%s --> Failed to extract newly created object [%s]", kUpdate, a_sUid);
        return vxE_FAIL;
    }
    return _virtualObjectLock(l_spInfo, a_oFailure);
}

void CZelObjectStorageManager::deleteObject(std::string_view a_sUid)
{
    ZEL_TRACE_SCOPE("CZelObjectStorageManager::getObject");
    if (CZelFailure l_oFailure; vxFailed(_deleteObject(a_sUid, l_oFailure)))
        throw l_oFailure.toException(EZelExceptionCode::ObjectStorageFailed);
}

vxStatus CZelObjectStorageManager::deleteObject(std::string_view a_sUid, CZelFailure& a_oFailure)
{
    ZEL_TRACE(1, "%s --> Enter", kDelete);
    VX_RETURN_IF_FAILED(_requireInitialized("deleteObject --> Object storage manager not initialized", a_oFailure));
    return _deleteObject(a_sUid, a_oFailure);
}

vxStatus CZelObjectStorageManager::_deleteObject(std::string_view a_sUid, CZelFailure& a_oFailure)
{
    novix::CObj l_oStored;
    if (const vxStatus l_iStatus = getObjectUsingNovix({a_sUid}, l_oStored, a_oFailure); vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "%s --> Object could not be extracted for UID [%s]", kDelete, a_sUid);
        return l_iStatus;
    }
    ZEL_TRACE(1, "%s --> Object with Uid [%s] exists in NOVI DB", kDelete, a_sUid);

    IZelOSMObjectHandlerSP l_spHandler;
    if (const vxStatus l_iStatus = _getHandlerObjByType(l_oStored.GetClassNameA(), l_spHandler); vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, kNoHandler, kDelete, l_oStored.GetClassNameA());
        a_oFailure.code = ResultCode::NoObjectHandler;
        return l_iStatus;
    }
    l_spHandler->init(m_spFramework);

    const vxStatus l_iStatus = l_spHandler->deleteObject(l_oStored, a_oFailure);
    if (l_iStatus == novix::NOVI_E_LOCKED || l_iStatus == novix::NOVI_E_LOCKED_FOR_UPDATE)
    {
        a_oFailure.code = ResultCode::ObjectLocked;
        _extractObjectLockerInfo(_getDbName(), a_sUid, a_oFailure.details);
    }
    return l_iStatus;
}
