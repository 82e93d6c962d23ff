#include "CZelObjectStorageManager.h"

#include "base/Trace.h"
#include "db/Database.h"
#include "framework/Sessions.h"

namespace
{

constexpr auto kNoEditSession = "%s --> Private/Public Connection and therefore save session is not feasible ";
constexpr auto kNoMatch = "%s --> no match for Server Session ID: %s";

/// `a_eCode` is SessionNotSaved or SessionNotRolledBack.
vxStatus fail(CZelFailure& a_oFailure, ResultCode a_eCode, const std::string& a_sDebugText,
              vxStatus a_iStatus = vxE_FAIL)
{
    a_oFailure.code = a_eCode;
    a_oFailure.userText = a_eCode == ResultCode::SessionNotSaved ? "SESSION: Failed saving Session into DB"
                                                                 : "SESSION: Failed RollBack Session data in DB";
    a_oFailure.debugText += a_sDebugText;
    ZEL_TRACE(1, "%s", a_oFailure.debugText);
    return a_iStatus;
}

/// `a_sOwnName` is the database's own name, also when `a_sDbName` is empty and names the default one.
vxStatus openTables(const std::string& a_sDbName, const CkrsetSP& a_spClientSet, CTavTableMgrSP& a_spTables,
                    std::string& a_sOwnName)
{
    CSrvDbMgrSP l_spDatabase;
    VX_RETURN_IF_FAILED(NOVIGetDb(a_sDbName, l_spDatabase));
    VX_RETURN_IF_FAILED(l_spDatabase->GetDbName(a_sOwnName));
    return l_spDatabase->GetTableManager(a_spClientSet, a_spTables);
}

} // namespace

vxStatus CZelObjectStorageManager::Connected(const CkrsetSP& a_spClientSet)
{
    constexpr auto kName = "CZelObjectStorageManager::Connected";
    const auto& l_sSessionID = vxzelutils::getClientSetSessionId(a_spClientSet);
    ZEL_TRACE(3, "%s-->  Client with session %s connected. Going to insert a validation entry for this session", kName,
              l_sSessionID);

    auto& l_spEntry = m_moSessValidationEntries[l_sSessionID];
    if (l_spEntry)
        ZEL_TRACE(1, "%s-->ERROR:  Client with session %s is in connected status while it should be in DISCONNECTED!!!",
                  kName, l_sSessionID);
    l_spEntry = vxMake<CZelSessValidationEntry>(l_sSessionID);
    return vxS_OK;
}

vxStatus CZelObjectStorageManager::Disconnected(const CkrsetSP& a_spClientSet)
{
    constexpr auto kName = "CZelObjectStorageManager::Disconnected";
    const auto& l_sSessionID = vxzelutils::getClientSetSessionId(a_spClientSet);
    ZEL_TRACE(3, "%s-->  Client with session %s disconnected", kName, l_sSessionID);

    m_oLockedDependents.forget(l_sSessionID);
    if (m_moSessValidationEntries.erase(l_sSessionID) > 0)
        ZEL_TRACE(3, "%s-->Deleting Client with session %s", kName, l_sSessionID);
    else
        ZEL_TRACE(1, "%s-->ERROR:  Client with session %s is disconnecting. It should have been in CONNECTED STATUS!!!",
                  kName, l_sSessionID);
    return vxS_OK;
}

CZelSessValidationEntrySP CZelObjectStorageManager::_getSessValidationEntry(const std::string& a_sServerSessionID,
                                                                            const std::string& a_sClientSessionID)
{
    const auto l_itEntry = m_moSessValidationEntries.find(a_sClientSessionID);
    if (l_itEntry == m_moSessValidationEntries.end())
        return nullptr;
    if (l_itEntry->second->getServerSessionID().empty())
        l_itEntry->second->setServerSessionID(a_sServerSessionID);
    return l_itEntry->second;
}

CZelSessValidationEntrySP CZelObjectStorageManager::_findEntryToValidate(const std::string& a_sServerSessionID,
                                                                         const std::string& a_sClientSessionID)
{
    auto l_spOwn = _getSessValidationEntry(a_sServerSessionID, a_sClientSessionID);
    if (l_spOwn && l_spOwn->getServerSessionID() == a_sServerSessionID)
        return l_spOwn;
    for (const auto& [l_sID, l_spEntry] : m_moSessValidationEntries)
        if (l_spEntry->getServerSessionID() == a_sServerSessionID)
            return l_spEntry;
    return nullptr;
}

vxStatus CZelObjectStorageManager::saveSession(const CkrsetSP& a_spClientSet, const std::string& a_sDbName,
                                               const CNovixServerAdapterSP& a_spAdapter,
                                               const vxzel::CZelValidationInputParametersSP& a_spInput,
                                               vxzel::IZelResultContainerSP& a_spResults, CZelFailure& a_oFailure)
{
    constexpr auto kName = "CZelObjectStorageManager::saveSession";
    const auto l_sServerSessionID = GetServerSessionId(a_spClientSet);
    if (l_sServerSessionID.empty())
        return fail(a_oFailure, ResultCode::SessionNotSaved, vxFormat(kNoEditSession, kName));

    const auto l_spEntry = _findEntryToValidate(l_sServerSessionID, vxzelutils::getClientSetSessionId(a_spClientSet));
    if (l_spEntry)
    {
        l_spEntry->validate(a_spAdapter, m_spFramework, a_spInput, a_spResults);
        if (a_spResults->hasErrors())
            return fail(a_oFailure, ResultCode::SessionNotSaved,
                        vxFormat("%s --> validation failed: %s", kName, a_spResults->toString()));
    }
    else
    {
        a_oFailure.debugText += vxFormat(kNoMatch, kName, l_sServerSessionID);
        ZEL_TRACE(3, "%s", a_oFailure.debugText);
    }

    CTavTableMgrSP l_spTables;
    std::string l_sOwnName;
    VX_RETURN_IF_FAILED(openTables(a_sDbName, a_spClientSet, l_spTables, l_sOwnName));
    std::string l_sReason;
    const vxStatus l_iStatus = l_spTables->SaveSession(a_spClientSet, l_sReason);
    if (vxFailed(l_iStatus))
        return fail(a_oFailure, ResultCode::SessionNotSaved,
                    vxFormat("%s --> Failed to save NOVI Session with error %u: %s", kName, l_iStatus, l_sReason),
                    l_iStatus);

    m_oLockedDependents.forget(vxzelutils::getClientSetSessionId(a_spClientSet), l_sOwnName);
    if (l_spEntry)
        l_spEntry->clearObjects();
    return l_iStatus;
}

vxStatus CZelObjectStorageManager::rollbackSession(const CkrsetSP& a_spClientSet, const std::string& a_sDbName,
                                                   CZelFailure& a_oFailure)
{
    constexpr auto kName = "CZelObjectStorageManager::rollbackSession";
    const auto l_sServerSessionID = GetServerSessionId(a_spClientSet);
    if (l_sServerSessionID.empty())
        return fail(a_oFailure, ResultCode::SessionNotSaved, vxFormat(kNoEditSession, kName));

    const auto l_spEntry =
        _getSessValidationEntry(l_sServerSessionID, vxzelutils::getClientSetSessionId(a_spClientSet));
    if (l_spEntry && l_spEntry->hasObjects() && l_spEntry->getServerSessionID() != l_sServerSessionID)
        return fail(a_oFailure, ResultCode::SessionNotRolledBack, vxFormat(kNoMatch, kName, l_sServerSessionID));

    CTavTableMgrSP l_spTables;
    std::string l_sOwnName;
    VX_RETURN_IF_FAILED(openTables(a_sDbName, a_spClientSet, l_spTables, l_sOwnName));
    if (const vxStatus l_iStatus = l_spTables->DeleteUnsavedSession(a_spClientSet); vxFailed(l_iStatus))
        return fail(a_oFailure, ResultCode::SessionNotRolledBack,
                    vxFormat("%s --> Failed to RollBack NOVI Session with error %u", kName, l_iStatus), l_iStatus);

    m_oLockedDependents.forget(vxzelutils::getClientSetSessionId(a_spClientSet), l_sOwnName);
    if (l_spEntry)
        l_spEntry->clearObjects();
    return vxS_OK;
}
