#include "CZelVirtualObjectInfo.h"

#include "CZelResultSetElement.h"
#include "IZelVirtualObjectListener.h"
#include "vxzel_internal_utils.h"

using vxzel::EZelExceptionCode;

CZelVirtualObjectInfo::CZelVirtualObjectInfo() = default;
CZelVirtualObjectInfo::CZelVirtualObjectInfo(const CZelVirtualObjectInfo&) = default;
CZelVirtualObjectInfo& CZelVirtualObjectInfo::operator=(const CZelVirtualObjectInfo&) = default;
CZelVirtualObjectInfo::~CZelVirtualObjectInfo() = default;

CZelVirtualObjectInfo::CZelVirtualObjectInfo(std::string_view a_sDbName, std::string_view a_sClassName)
    : m_oClassName(a_sClassName), m_oDbName(a_sDbName)
{}

CZelVirtualObjectInfo::CZelVirtualObjectInfo(MainUid a_oMainUid, std::string_view a_sClassName)
    : m_sMainUid(std::move(a_oMainUid.text)), m_oClassName(a_sClassName)
{}

void CZelVirtualObjectInfo::init(vxzel::CZelString a_sMainUid, std::string_view a_sClassName)
{
    m_sMainUid = std::move(a_sMainUid);
    m_oClassName = CZelSharedText(a_sClassName);
}

bool CZelVirtualObjectInfo::hasResultSet() const
{
    return !m_vResultSet.empty();
}

const std::vector<CZelResultSetElement>& CZelVirtualObjectInfo::getResultSet() const
{
    if (!hasResultSet())
        throwNamedException(EZelExceptionCode::IllegalState,
                            "CZelVirtualObjectInfo::getResultSet --> emptry result set vector");
    return m_vResultSet;
}

void CZelVirtualObjectInfo::setResultSet(const std::vector<CZelResultSetElement>& a_vResultSet)
{
    m_vResultSet = a_vResultSet;
}

void CZelVirtualObjectInfo::registerListener(const IZelVirtualObjectListenerSP& a_spListener)
{
    if (m_spListener)
        throwNamedException(EZelExceptionCode::ListenerRegistration,
                            "CZelVirtualObjectInfo::registerListener --> Listener Already registered");
    m_spListener = a_spListener;
}

void CZelVirtualObjectInfo::unregisterListener(const IZelVirtualObjectListenerSP&)
{
    if (!m_spListener)
        throwNamedException(EZelExceptionCode::ListenerRegistration,
                            "CZelVirtualObjectInfo::unregisterListener --> Listener Not registered");
    m_spListener = nullptr;
}

// A listener may unregister itself, and free this information, while it is called: each call holds what it needs.

void CZelVirtualObjectInfo::_delete(CZelDropList& a_vDropList)
{
    if (const auto l_spListener = m_spListener)
        l_spListener->objectDeleted(vxzel::CZelString(m_sMainUid), a_vDropList);
}

void CZelVirtualObjectInfo::_notify(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                                    CZelDropList& a_vDropList, const CkrsetSP& a_spChange)
{
    if (const auto l_spListener = m_spListener)
        l_spListener->verifyObjCompliance(a_oTransaction, a_spObject, a_vDropList, a_spChange);
}

void CZelVirtualObjectInfo::_update(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                                    const CZelVirtualObjectInfoSP& a_spReloaded, CZelDropList& a_vDropList,
                                    const CkrsetSP& a_spChange)
{
    m_sMD5 = a_spReloaded->m_sMD5;
    m_sMainUid = a_spReloaded->m_sMainUid;
    m_vDependents = a_spReloaded->m_vDependents;

    if (const auto l_spListener = m_spListener)
        l_spListener->objectUpdated(a_oTransaction, a_spObject, a_vDropList, a_spChange);
}
