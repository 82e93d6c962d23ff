#include "CZelSessValidationEntry.h"

#include "IZelObjectStorageManager.h"
#include "base/Trace.h"

void CZelSessValidationEntry::setServerSessionID(const std::string& a_sServerSessionID)
{
    if (!m_sServerSessionID.empty() && m_sServerSessionID != a_sServerSessionID)
    {
        constexpr auto kText = "CZelSessValidationEntry::setServerSessionIDServer Session ID Do not Match";
        constexpr auto kCode = vxzel::EZelExceptionCode::DataInconsistency;
        ZEL_TRACE(0, "%s-->", kText);
        throw vxzel::CZelException(kCode, vxzel::EZelExceptionCode2String(kCode), {}, kText);
    }
    m_sServerSessionID = a_sServerSessionID;
}

void CZelSessValidationEntry::validate(const CNovixServerAdapterSP& a_spAdapter, const IZelFrameworkSP& a_spFramework,
                                       const vxzel::CZelValidationInputParametersSP& a_spInput,
                                       vxzel::IZelResultContainerSP& a_spResults) const
{
    constexpr auto kName = "CZelSessValidationEntry::validate";
    auto l_spResults = vxzel::vxzelCreateResultContainer();
    const auto l_spStorage = a_spFramework->get(&IZelFramework::getObjectStorageManager);
    const auto& l_sDbName = a_spAdapter->GetDbName();

    for (const auto& [l_sUid, l_spInfo] : m_moObjects)
    {
        const auto& l_sClassName = l_spInfo->getClassName();
        CZelFetchedObject l_oFetched;
        CZelFailure l_oFailure;
        if (vxFailed(l_spStorage->getObjectByUid(l_sUid, {.className = l_sClassName}, l_oFetched, l_oFailure)))
        {
            ZEL_TRACE(1, "%s-->Failed to Extract from DB: uid=%s, Type=%s, session-id=%s, db-name=%s", kName, l_sUid,
                      l_sClassName, m_sClientSessionID, l_sDbName);
            continue;
        }
        ZEL_TRACE(3, "%s-->Extracted successfully from DB: uid=%s, Type=%s, session-id=%s, db-name=%s", kName, l_sUid,
                  l_sClassName, m_sClientSessionID, l_sDbName);
        ZEL_TRACE(3, "%s-->validating: uid=%s, Type=%s, session-id=%s db-name=%s", kName, l_sUid, l_sClassName,
                  m_sClientSessionID, l_sDbName);
        l_oFetched.object->validate(*a_spInput, *l_spResults);
    }
    a_spResults = std::move(l_spResults);
}
