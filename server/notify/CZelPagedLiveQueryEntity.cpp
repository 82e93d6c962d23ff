#include "CZelPagedLiveQueryEntity.h"

#include "CZelDBNotificationManager.h"
#include "CZelVirtualObjectInfo.h"

using vxzel::CZelString;

namespace
{

constexpr auto kPagedQueryFailed = vxzel::EZelExceptionCode::PagedQueryFailed;
constexpr char kDataInconsistent[] = "Internal data consistency error";

} // namespace

CZelPagedLiveQueryEntity::CZelPagedLiveQueryEntity(CZelString a_sID, const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                                   IZelQueryDefinitionSP a_spQuery, CZelDBNotificationManager& a_oOwner)
    : CZelLiveQueryEntityBase(std::move(a_sID), std::move(a_spQuery), a_oOwner)
{
    m_oSenders.add(a_spSender);
}

void CZelPagedLiveQueryEntity::eraseNotifMessageSender(const std::string& a_sPlexaSessionID,
                                                       bool a_bMarkLastMessageSent)
{
    ZEL_TRACE(1, "CZelPagedLiveQueryEntity::eraseNotifMessageSender--> Query %s Has %u session", getID(),
              m_oSenders.size());
    _eraseSender(a_sPlexaSessionID, a_bMarkLastMessageSent,
                 "CZelPagedLiveQueryEntity::eraseNotifMessageSender"
                 "ERROR: Failed erase notification message sender with session id: ");
}

void CZelPagedLiveQueryEntity::addLivePageEntity(const std::vector<CZelVirtualObjectInfoSP>& a_vObjects,
                                                 std::uint32_t a_uOffset, CZelString& a_sPageID, bool a_bRowsMayRepeat)
{
    constexpr auto kName = "CZelPagedLiveQueryEntity::addLivePageEntity";
    if (a_vObjects.empty())
        vxzel::errorMsgWithThrow(kName, kPagedQueryFailed, "Trying to add an empty page!", kDataInconsistent);

    a_sPageID = "P-" + std::to_string(m_uPageCounter++);
    const auto l_spPage =
        vxMake<CZelLivePageEntity>(a_sPageID, a_bRowsMayRepeat ? _withoutHeldRows(a_vObjects) : a_vObjects, a_uOffset,
                                   a_vObjects.size(), m_oOwner, *this);

    const auto l_oFree = findFreeRange(a_uOffset);
    if (!l_oFree || (l_oFree->m_uEnd && l_spPage->getPageEnd() > *l_oFree->m_uEnd))
        vxzel::errorMsgWithThrow(kName, kPagedQueryFailed, "Trying to add a page that already exists!",
                                 kDataInconsistent);

    m_oPageIdIndex.addData(a_sPageID, l_spPage);
    m_moOffset2Page.emplace(a_uOffset, l_spPage);
}

std::vector<CZelVirtualObjectInfoSP>
CZelPagedLiveQueryEntity::_withoutHeldRows(std::vector<CZelVirtualObjectInfoSP> a_vObjects) const
{
    std::erase_if(a_vObjects, [this](const CZelVirtualObjectInfoSP& a_spObject) {
        return m_oOwner.isRowOfQuery(*a_spObject, *this);
    });
    return a_vObjects;
}

void CZelPagedLiveQueryEntity::removeLivePageEntity(const CZelString& a_sPageID)
{
    if (!m_oPageIdIndex.getData(a_sPageID))
        vxzel::errorMsgWithThrow("CZelPagedLiveQueryEntity::removeLivePageEntity", kPagedQueryFailed,
                                 "Live page entity not found for id: " + a_sPageID, "Internal consistency error");
    const auto l_spPage = m_oPageIdIndex.removeData(a_sPageID);
    m_moOffset2Page.erase(l_spPage->getPageOffset());
}

std::optional<CZelPagedLiveQueryEntity::CFreeRange>
CZelPagedLiveQueryEntity::findFreeRange(std::uint32_t a_uIndex) const
{
    const auto l_itNext = m_moOffset2Page.upper_bound(a_uIndex);
    const auto l_uStart = l_itNext == m_moOffset2Page.begin() ? 0 : std::prev(l_itNext)->second->getPageEnd();
    if (a_uIndex < l_uStart)
        return std::nullopt;

    CFreeRange l_oFree{static_cast<std::uint32_t>(l_uStart)};
    if (l_itNext != m_moOffset2Page.end())
        l_oFree.m_uEnd = l_itNext->first;
    return l_oFree;
}

void CZelPagedLiveQueryEntity::getPageDimensionsFromIndex(std::uint32_t a_uIndex, std::uint32_t& a_uStart,
                                                          std::uint32_t& a_uCount) const
{
    const auto l_oFree = findFreeRange(a_uIndex);
    if (!l_oFree)
        vxzel::errorMsgWithThrow("CZelPagedLiveQueryEntity::getPageDimensionsFromIndex", kPagedQueryFailed,
                                 vxFormat("Requested page index %u already found in a provided page", a_uIndex),
                                 kDataInconsistent);

    // A page begins at the row, unless it must move back or shrink to end where the next one begins.
    const auto& l_uEnd = l_oFree->m_uEnd;
    a_uCount = l_uEnd ? std::min(m_uPageSize, *l_uEnd - l_oFree->m_uStart) : m_uPageSize;
    a_uStart = l_uEnd ? std::min(a_uIndex, *l_uEnd - a_uCount) : a_uIndex;
}

bool CZelPagedLiveQueryEntity::getPageIdFromIndex(std::uint32_t a_uIndex, CZelString& a_sPageID) const
{
    if (findFreeRange(a_uIndex))
    {
        ZEL_TRACE(3, "%s --> Page at index %u not found", "CZelPagedLiveQueryEntity::getPageIdFromIndex", a_uIndex);
        return false;
    }
    a_sPageID = std::prev(m_moOffset2Page.upper_bound(a_uIndex))->second->getID();
    return true;
}

void CZelPagedLiveQueryEntity::_refuse()
{
    throw vxzel::CZelException(vxzel::EZelExceptionCode::NotImplemented);
}
