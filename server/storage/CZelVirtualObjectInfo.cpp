#include "CZelVirtualObjectInfo.h"

#include "CZelResultSetElement.h"
#include "IZelVirtualObjectListener.h"
#include "vxzel_internal_utils.h"

#include <algorithm>

using vxzel::EZelExceptionCode;

/// Set once. The one made last is remembered, so that the rows of a query, which come one after the other with the
/// same elements, share it.
struct CZelVirtualObjectInfo::CResultSet final : vxatlCComObjectRootEx<>
{
    explicit CResultSet(const std::vector<CZelResultSetElement>& a_vElements) : m_vElements(a_vElements)
    {
        s_pLast = this;
    }
    ~CResultSet() override
    {
        if (s_pLast == this)
            s_pLast = nullptr;
    }

    bool has(const std::vector<CZelResultSetElement>& a_vElements) const
    {
        return std::ranges::equal(m_vElements, a_vElements, &CZelResultSetElement::isSameAs);
    }

    const std::vector<CZelResultSetElement> m_vElements;
    static inline CResultSet* s_pLast = nullptr;
};

CZelVirtualObjectInfo::CDependents::CDependents(const CDependents& a_oOther)
    : m_pUids(a_oOther.m_pUids ? std::make_unique<std::vector<std::string>>(*a_oOther.m_pUids) : nullptr)
{}

CZelVirtualObjectInfo::CDependents& CZelVirtualObjectInfo::CDependents::operator=(const CDependents& a_oOther)
{
    if (this != &a_oOther)
        m_pUids = CDependents(a_oOther).m_pUids;
    return *this;
}

CZelVirtualObjectInfo::CZelVirtualObjectInfo() = default;
CZelVirtualObjectInfo::CZelVirtualObjectInfo(const CZelVirtualObjectInfo&) = default;
CZelVirtualObjectInfo& CZelVirtualObjectInfo::operator=(const CZelVirtualObjectInfo&) = default;
CZelVirtualObjectInfo::~CZelVirtualObjectInfo() = default;

CZelVirtualObjectInfo::CZelVirtualObjectInfo(std::string_view a_sDbName, std::string_view a_sClassName)
    : m_oClassName(a_sClassName), m_oDbName(a_sDbName)
{}

CZelVirtualObjectInfo::CZelVirtualObjectInfo(MainUid a_oMainUid, std::string_view a_sClassName)
    : m_oMainUid(CZelSharedText::own(std::move(a_oMainUid.text))), m_oClassName(a_sClassName)
{}

void CZelVirtualObjectInfo::init(vxzel::CZelString a_sMainUid, std::string_view a_sClassName)
{
    setMainUid(std::move(a_sMainUid));
    m_oClassName = CZelSharedText(a_sClassName);
}

namespace
{
constexpr char kHexDigits[] = "0123456789abcdef";
}

std::string CZelVirtualObjectInfo::getMD5() const
{
    if (!m_bMD5IsHex)
        return m_oMD5Text.get();
    std::string l_sText;
    l_sText.reserve(2 * m_aMD5.size());
    for (const unsigned char l_cByte : m_aMD5)
        (l_sText += kHexDigits[l_cByte >> 4]) += kHexDigits[l_cByte & 15];
    return l_sText;
}

void CZelVirtualObjectInfo::setMD5(std::string_view a_sMD5)
{
    // Every object that is read comes here, so a digit is told by its range rather than looked up.
    const auto l_fDigit = [](char a_cDigit) -> int {
        if (a_cDigit >= '0' && a_cDigit <= '9')
            return a_cDigit - '0';
        if (a_cDigit >= 'a' && a_cDigit <= 'f')
            return a_cDigit - 'a' + 10;
        return -1;
    };
    m_bMD5IsHex = a_sMD5.size() == 2 * m_aMD5.size() &&
                  std::ranges::all_of(a_sMD5, [&](char a_cDigit) { return l_fDigit(a_cDigit) >= 0; });
    m_oMD5Text = CZelSharedText(m_bMD5IsHex ? std::string_view() : a_sMD5);
    if (m_bMD5IsHex)
        for (size_t l_uByte = 0; l_uByte < m_aMD5.size(); ++l_uByte)
            m_aMD5[l_uByte] =
                static_cast<unsigned char>(l_fDigit(a_sMD5[2 * l_uByte]) << 4 | l_fDigit(a_sMD5[2 * l_uByte + 1]));
}

const std::vector<std::string>& CZelVirtualObjectInfo::getDependentVector() const
{
    static const std::vector<std::string> s_vNone;
    return m_oDependents.m_pUids ? *m_oDependents.m_pUids : s_vNone;
}

void CZelVirtualObjectInfo::addDependent(std::string a_sUid)
{
    if (!m_oDependents.m_pUids)
        m_oDependents.m_pUids = std::make_unique<std::vector<std::string>>();
    m_oDependents.m_pUids->push_back(std::move(a_sUid));
}

void CZelVirtualObjectInfo::setDependents(std::vector<std::string> a_vUids)
{
    m_oDependents.m_pUids = a_vUids.empty() ? nullptr : std::make_unique<std::vector<std::string>>(std::move(a_vUids));
}

bool CZelVirtualObjectInfo::hasResultSet() const
{
    return static_cast<bool>(m_spResultSet);
}

const std::vector<CZelResultSetElement>& CZelVirtualObjectInfo::getResultSet() const
{
    if (!hasResultSet())
        throwNamedException(EZelExceptionCode::IllegalState,
                            "CZelVirtualObjectInfo::getResultSet --> emptry result set vector");
    return m_spResultSet->m_vElements;
}

void CZelVirtualObjectInfo::setResultSet(const std::vector<CZelResultSetElement>& a_vResultSet)
{
    if (a_vResultSet.empty())
        m_spResultSet = nullptr;
    else if (CResultSet::s_pLast && CResultSet::s_pLast->has(a_vResultSet))
        m_spResultSet = CResultSet::s_pLast;
    else
        m_spResultSet = vxMake<CResultSet>(a_vResultSet);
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
        l_spListener->objectDeleted(vxzel::CZelString(getMainUid()), a_vDropList);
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
    m_aMD5 = a_spReloaded->m_aMD5;
    m_bMD5IsHex = a_spReloaded->m_bMD5IsHex;
    m_oMD5Text = a_spReloaded->m_oMD5Text;
    m_oMainUid = a_spReloaded->m_oMainUid;
    m_oDependents = a_spReloaded->m_oDependents;

    if (const auto l_spListener = m_spListener)
        l_spListener->objectUpdated(a_oTransaction, a_spObject, a_vDropList, a_spChange);
}

void CZelVirtualObjectInfoRecords::keep(const CZelVirtualObjectInfo& a_oInfo)
{
    if (a_oInfo.hasRegisteredListeners())
        throwNamedException(EZelExceptionCode::IllegalState,
                            "CZelVirtualObjectInfoRecords::keep --> information with a listener");
    // The text of the main UID is made anew when the information is, so that nothing made meanwhile is kept.
    m_dRecords.push_back(a_oInfo);
    m_dRecords.back().m_oMainUid = {};
    m_dMainUids.push_back(a_oInfo.getMainUid());
}

std::vector<CZelVirtualObjectInfoSP> CZelVirtualObjectInfoRecords::take()
{
    std::vector<CZelVirtualObjectInfoSP> l_vInfos;
    l_vInfos.reserve(m_dRecords.size());
    for (size_t l_uRow = 0; l_uRow < m_dRecords.size(); ++l_uRow)
    {
        l_vInfos.push_back(vxMake<CZelVirtualObjectInfo>(m_dRecords[l_uRow]));
        l_vInfos.back()->setMainUid(m_dMainUids[l_uRow]);
    }
    m_dRecords.clear();
    m_dMainUids.clear();
    return l_vInfos;
}
