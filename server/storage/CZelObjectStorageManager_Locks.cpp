#include "CZelObjectStorageManager.h"

#include "CZelVirtualObjectLockerFacade.h"
#include "IZelSessionsChannelsManager.h"
#include "base/MemberNames.h"
#include "base/Trace.h"
#include "db/Database.h"
#include "framework/Sessions.h"

#include <algorithm>

namespace
{

constexpr auto kLock = "CZelObjectStorageManager::_virtualObjectLock";
constexpr auto kNotExtracted = "CZelObjectStorageManager::_lockObject --> Could not extract the required object!!! ";
constexpr auto kGlobalLock = "Global Lock";

void appendLockOwner(vxzel::CZelString& a_sText, std::string_view a_sUser, std::string_view a_sHost)
{
    a_sText += vxFormat("Locking Data: User: %s, Host: %s", a_sUser, a_sHost);
}

vxStatus initReference(CRefObj& a_oReference, novix::CTransaction& a_oTransaction, std::string_view a_sUid)
{
    std::string l_sTable, l_sName;
    a_oTransaction.GetNameByUid(l_sTable, l_sName, a_sUid);
    return a_oReference.Init(std::move(l_sTable), std::move(l_sName), std::string(a_sUid));
}

/// One kick: gathers the sessions to end, and then ends them.
class CKick
{
public:
    CKick(const char* a_szName, const CkrsetSP& a_spClientSet, CZelFailure& a_oFailure)
        : m_szName(a_szName), m_spClientSet(a_spClientSet), m_oFailure(a_oFailure)
    {}

    vxStatus startTransaction(const CNovixServerAdapterSP& a_spAdapter, novix::CTransaction& a_oTransaction)
    {
        const vxStatus l_iStatus =
            vxzelutils::InitNovixTransaction(a_spAdapter, a_oTransaction, m_oFailure.code, m_oFailure.debugText);
        if (vxFailed(l_iStatus))
            ZEL_TRACE(1, "%s --> Novix Transaction could not be initialized", m_szName);
        return l_iStatus;
    }

    /// `a_pHolder`, who may be nobody, holds the thing called `a_szHeld`.
    vxStatus add(_PlexaSession* a_pHolder, const char* a_szHeld)
    {
        if (!a_pHolder || std::ranges::count(m_vHolders, a_pHolder) > 0)
            return vxS_OK;
        if (a_pHolder == krobj_getopaque(*m_spClientSet, g_szNOVI_SESSION))
            return _deny(vxFormat("Client is already locking the %s and therefore cannot kick itselt", a_szHeld));
        m_vHolders.push_back(a_pHolder);
        return vxS_OK;
    }

    vxStatus endSessions(IZelSessionsChannelsManager& a_oChannels)
    {
        std::string l_sText;
        for (auto* const l_pHolder : m_vHolders)
            if (vxFailed(a_oChannels.checkDisconnectPermission(m_spClientSet, 0, l_pHolder, l_sText)))
                return _deny(l_sText);
        for (auto* const l_pHolder : m_vHolders)
            if (vxFailed(a_oChannels.disconnectSession(l_pHolder, m_spClientSet, l_sText)))
                return _fail(ResultCode::GeneralError, g_szGENERAL_ERROR, l_sText);
        return vxS_OK;
    }

private:
    vxStatus _deny(const std::string& a_sReason)
    {
        return _fail(ResultCode::PermissionDenied, "General Error: Invalid Permission for Task.", a_sReason);
    }

    vxStatus _fail(ResultCode a_eCode, const char* a_szUserText, const std::string& a_sReason)
    {
        m_oFailure = {a_eCode, a_szUserText, {}, m_oFailure.debugText + m_szName + "--> " + a_sReason};
        return vxE_FAIL;
    }

    const char* m_szName;
    const CkrsetSP& m_spClientSet;
    CZelFailure& m_oFailure;
    std::vector<_PlexaSession*> m_vHolders;
};

} // namespace

vxStatus CZelObjectStorageManager::lockObject(std::string_view a_sUid, std::string_view a_sClassName,
                                              CZelFailure& a_oFailure)
{
    ZEL_TRACE(1, "CZelObjectStorageManager::lockObject --> Enter");
    VX_RETURN_IF_FAILED(_requireInitialized("lockObject --> Object storage manager not initialized", a_oFailure));

    const auto l_spInfo = _newInfo();
    if (const vxStatus l_iStatus = _readInfo(a_sUid, a_sClassName, l_spInfo, a_oFailure); vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, kNotExtracted);
        return l_iStatus;
    }
    ZEL_TRACE(3, "CZelObjectStorageManager::_lockObject --> Locking object");
    return _virtualObjectLock(l_spInfo, a_oFailure);
}

vxStatus CZelObjectStorageManager::unlockObject(std::string_view a_sUid, std::string_view a_sClassName,
                                                CZelFailure& a_oFailure)
{
    ZEL_TRACE(1, "CZelObjectStorageManager::unlockObject --> Enter");
    VX_RETURN_IF_FAILED(_requireInitialized("unlockObject --> Object storage manager not initialized", a_oFailure));

    const auto l_spInfo = _newInfo();
    if (const vxStatus l_iStatus = _readInfo(a_sUid, a_sClassName, l_spInfo, a_oFailure); vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, kNotExtracted);
        return l_iStatus;
    }
    ZEL_TRACE(3, "CZelObjectStorageManager::_unlockObject --> unLocking object");
    _virtualObjectUnLock(l_spInfo);
    return vxS_OK;
}

void CZelObjectStorageManager::unlockVirtualObject(const std::vector<CZelVirtualObjectInfoSP>& a_vInfos)
{
    for (const auto& l_spInfo : a_vInfos)
        _virtualObjectUnLock(l_spInfo);
}

vxStatus CZelObjectStorageManager::_virtualObjectLock(const CZelVirtualObjectInfoSP& a_spInfo, CZelFailure& a_oFailure)
{
    ZEL_TRACE_SCOPE(kLock);
    auto& l_oTransaction = _getNovixTransaction();
    const auto l_fRefuse = [&](ResultCode a_eCode, const std::string& a_sReason) {
        a_oFailure.code = a_eCode;
        a_oFailure.debugText = vxFormat("%s --> %s", kLock, a_sReason);
        ZEL_TRACE(1, "%s", a_oFailure.debugText);
        return vxE_FAIL;
    };

    try
    {
        std::string l_sTable, l_sName;
        l_oTransaction.GetNameByUid(l_sTable, l_sName, a_spInfo->getMainUid());
        if (!l_oTransaction.IsWritable(l_sTable))
            return l_fRefuse(
                ResultCode::TableNotWritable,
                "current user in conjunction with current connection has no permission to write to table " + l_sTable);
    }
    catch (const novix::CNovixException& l_oException)
    {
        return l_fRefuse(ResultCode::DatabaseException, "ERROR: " + l_oException.ToString());
    }

    CZelVirtualObjectLockerFacade l_oLocker(a_spInfo);
    while (l_oLocker.isHealthy())
        if (l_oLocker.lock(l_oTransaction))
        {
            m_oLockedDependents.add(_getSessionId(), *a_spInfo);
            return vxS_OK;
        }

    while (!l_oLocker.lockRollBack(l_oTransaction))
    {}
    _extractObjectLockerInfo(a_spInfo->getDbName(), a_spInfo->getMainUid(), a_oFailure.details);
    a_oFailure.code = ResultCode::ObjectLocked;
    a_oFailure.debugText = vxFormat("%s --> Failed to Lock object", kLock);
    return vxE_FAIL;
}

vxStatus CZelObjectStorageManager::_virtualObjectLock(EZelLockMode a_eMode, const CZelVirtualObjectInfoSP& a_spInfo,
                                                      bool& a_bLocked, CZelFailure& a_oFailure)
{
    const vxStatus l_iStatus = _virtualObjectLock(a_spInfo, a_oFailure);
    a_bLocked = !vxFailed(l_iStatus);
    if (a_bLocked || a_eMode != EZelLockMode::TryWritable)
        return l_iStatus;

    ZEL_TRACE(1, "%s --> Failed to lock because %s -- %s", kLock, a_oFailure.debugText, a_oFailure.details);
    return vxS_OK;
}

void CZelObjectStorageManager::_virtualObjectUnLock(const CZelVirtualObjectInfoSP& a_spInfo)
{
    ZEL_TRACE_SCOPE("CZelObjectStorageManager::_virtualObjectUnLock");
    CZelVirtualObjectLockerFacade l_oLocker(a_spInfo);
    auto& l_oTransaction = _getNovixTransaction();
    while (!l_oLocker.unlock(l_oTransaction))
    {}
    // The object may have named other dependents when it was locked.
    for (const auto& l_sFormer : m_oLockedDependents.take(_getSessionId(), *a_spInfo))
        _releaseIfHeld(l_sFormer);
}

// Objects may share a UID, with each other or with one whose failed lock was rolled back, and a store locks only the
// main UID, so some are free already.
void CZelObjectStorageManager::_releaseWhatIsHeld(const std::vector<CZelVirtualObjectInfoSP>& a_vInfos)
{
    for (const auto& l_spInfo : a_vInfos)
    {
        for (const auto& l_sDependent : l_spInfo->getDependentVector())
            _releaseIfHeld(l_sDependent);
        for (const auto& l_sFormer : m_oLockedDependents.take(_getSessionId(), *l_spInfo))
            _releaseIfHeld(l_sFormer);
        _releaseIfHeld(l_spInfo->getMainUid());
    }
}

void CZelObjectStorageManager::_releaseIfHeld(const std::string& a_sUid)
{
    try
    {
        _getNovixTransaction().Unlock(a_sUid);
    }
    catch (const novix::CNovixException& l_oException)
    {
        ZEL_TRACE(4, "CZelObjectStorageManager::_releaseIfHeld --> %s", l_oException.what());
    }
}

vxStatus CZelObjectStorageManager::_extractObjectLockerInfo(const std::string& a_sDbName, std::string_view a_sUid,
                                                            vxzel::CZelString& a_sText)
{
    CSrvDbMgrSP l_spDatabase;
    VX_RETURN_IF_FAILED(NOVIGetDb(a_sDbName, l_spDatabase));
    CRefObj l_oReference;
    try
    {
        VX_RETURN_IF_FAILED(initReference(l_oReference, _getNovixTransaction(), a_sUid));
    }
    catch (const novix::CNovixException& l_oException)
    {
        ZEL_TRACE(1, "CZelObjectStorageManager::_extractObjectLockerInfo --> ERROR: %s", l_oException.what());
        return vxE_FAIL;
    }

    const auto l_sUser = l_spDatabase->GetLocksManager().GetLockerNameFor(l_oReference);
    const auto l_sHost = l_spDatabase->GetLocksManager().GetLockerHostFor(l_oReference);
    if (l_sUser && l_sHost)
        appendLockOwner(a_sText, *l_sUser, *l_sHost);
    else
        appendLockOwner(a_sText, kGlobalLock, kGlobalLock);
    return vxS_OK;
}

vxStatus CZelObjectStorageManager::isTableGlobalLocked(const std::string& a_sDbName, const std::string& a_sTable,
                                                       vxzel::CZelString& a_sLockOwner)
{
    constexpr auto kName = "CZelObjectStorageManager::isTableGlobalLocked";
    CSrvDbMgrSP l_spDatabase;
    if (const vxStatus l_iStatus = NOVIGetDb(a_sDbName, l_spDatabase); vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "%s --> NOVIGetDb failed for '%s'  [%d]", kName, a_sDbName, l_iStatus);
        return l_iStatus;
    }

    const auto& l_oLocks = l_spDatabase->GetLocksManager();
    if (const auto l_sUser = l_oLocks.GetLockerNameForTable(a_sTable))
    {
        appendLockOwner(a_sLockOwner, *l_sUser, l_oLocks.GetLockerHostForTable(a_sTable).value_or(kGlobalLock));
        ZEL_TRACE(1, "%s -->  Table %s is Locked (Global Lock)", kName, a_sTable);
        ZEL_TRACE(1, "%s -->  %s", kName, a_sLockOwner);
    }
    return vxS_OK;
}

vxStatus CZelObjectStorageManager::kickObjectLockers(std::string_view a_sUid, const CNovixServerAdapterSP& a_spAdapter,
                                                     std::string_view a_sClassName, const CkrsetSP& a_spClientSet,
                                                     IZelSessionsChannelsManager& a_oChannels, CZelFailure& a_oFailure)
{
    CKick l_oKick("CZelObjectStorageManager::kickObjectLockers", a_spClientSet, a_oFailure);
    novix::CTransaction l_oTransaction;
    VX_RETURN_IF_FAILED(l_oKick.startTransaction(a_spAdapter, l_oTransaction));

    const auto l_spInfo = vxMake<CZelVirtualObjectInfo>(a_spAdapter->GetDbName(), vxzel::CZelString());
    VX_RETURN_IF_FAILED(_readInfo(a_sUid, a_sClassName, l_spInfo, a_oFailure));
    CSrvDbMgrSP l_spDatabase;
    VX_RETURN_IF_FAILED(NOVIGetDb(a_spAdapter->GetDbName(), l_spDatabase));

    const auto l_fAddHolderOf = [&](const std::string& a_sHeldUid, const char* a_szHeld) {
        CRefObj l_oReference;
        VX_RETURN_IF_FAILED(initReference(l_oReference, l_oTransaction, a_sHeldUid));
        return l_oKick.add(l_spDatabase->GetLocksManager().GetLockerPlexaSessionFor(l_oReference), a_szHeld);
    };
    VX_RETURN_IF_FAILED(l_fAddHolderOf(l_spInfo->getMainUid(), "primary object"));
    for (const auto& l_sDependent : l_spInfo->getDependentVector())
        VX_RETURN_IF_FAILED(l_fAddHolderOf(l_sDependent, "dependent object"));
    return l_oKick.endSessions(a_oChannels);
}

vxStatus CZelObjectStorageManager::kickTableLockers(std::string_view a_sTable, const CNovixServerAdapterSP& a_spAdapter,
                                                    const CkrsetSP& a_spClientSet,
                                                    IZelSessionsChannelsManager& a_oChannels, CZelFailure& a_oFailure)
{
    CKick l_oKick("CZelObjectStorageManager::kickTableLockers", a_spClientSet, a_oFailure);
    novix::CTransaction l_oTransaction;
    VX_RETURN_IF_FAILED(l_oKick.startTransaction(a_spAdapter, l_oTransaction));

    CSrvDbMgrSP l_spDatabase;
    VX_RETURN_IF_FAILED(NOVIGetDb(a_spAdapter->GetDbName(), l_spDatabase));
    VX_RETURN_IF_FAILED(l_oKick.add(l_spDatabase->GetLocksManager().GetLockerPlexaSessionForTable(a_sTable), "table"));
    return l_oKick.endSessions(a_oChannels);
}
