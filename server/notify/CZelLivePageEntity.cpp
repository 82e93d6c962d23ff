/*
 * Holds the rows of one page of a paged live query and keeps them live for as long as the page
 * exists. The constructor takes in the page's objects under the ID of the owning query, and the
 * row container releases them on destruction. The page also tracks its offset and how many of its
 * rows repeat a UID.
 */
#include "CZelLivePageEntity.h"

#include "CZelVirtualObjectInfo.h"
#include "IZelPagedLiveQueryEntity.h"
#include "vxzel_internal_utils.h"

#include <limits>

using vxzel::CZelString;

namespace
{
constexpr char kClass[] = "CZelLivePageEntity";
constexpr char kDestructor[] = "CZelLivePageEntity::~CZelLivePageEntity";
} // namespace

// A page registers no listener with its rows: its empty entry only keeps them live.
CZelLivePageEntity::CZelLivePageEntity(CZelString a_sID, const std::vector<CZelVirtualObjectInfoSP>& a_vObjects,
                                       std::uint32_t a_uOffset, size_t a_uRows, CZelDBNotificationManager& a_oManager,
                                       const IZelPagedLiveQueryEntity& a_oOwner)
    : CZelLiveEntity(std::move(a_sID)),
      m_oRows(a_oManager, a_oOwner.getID(), a_oOwner.getQueryDefinition().get(), nullptr, kDestructor),
      m_uOffset(a_uOffset)
{
    constexpr auto kName = "CZelLivePageEntity::CZelLivePageEntity";
    ZEL_TRACE(3, "%s --> Start adding live paged objects (registering for notifications)", kName);
    size_t l_uIndex = 0;
    for (const auto& l_spObject : a_vObjects)
    {
        ZEL_TRACE(3, "%s--> Query %s. Adding item No.%u with uid [%s]", kName, a_oOwner.getID(), l_uIndex,
                  l_spObject->getMainUid());
        addLiveObjectEntity(l_spObject);
        ++l_uIndex;
    }
    // The rows are keyed by UID, so this can only be worked out after the loop. With 10 rows and 8
    // different UIDs the result is 2. a_uRows must not be less than the number of rows held, or
    // the unsigned subtraction wraps.
    m_uRepeatedRows = a_uRows - m_oRows.size();
}

CZelLivePageEntity::~CZelLivePageEntity()
{
    // The body runs before the members are destroyed, so the count still includes the rows about
    // to be released.
    ZEL_TRACE(1, "%s--> Page %s Has %u Live Objects", kDestructor, getID(), m_oRows.size());
}

void CZelLivePageEntity::removeLiveObjectEntity(const CZelString& a_sUid)
{
    // Asking for a UID that the page does not hold is an error and throws.
    if (!m_oRows.letGo(a_sUid))
        throwNamedException(vxzel::EZelExceptionCode::IllegalState,
                            vxFormat("%s::removeLiveObjectEntity--> Uid %s Not found in page ", kClass, a_sUid));
}

void CZelLivePageEntity::setPageOffset(std::uint32_t a_uOffset)
{
    constexpr auto kName = "CZelLivePageEntity::setPageOffset";
    // The largest 32-bit value is traced without the old offset but stored like any other. The
    // trace stands before the assignment because it prints the old value too, such as from 20 to
    // 40.
    if (a_uOffset == std::numeric_limits<std::uint32_t>::max())
        ZEL_TRACE(1, "%s--> Page %s offset set to %u", kName, getID(), a_uOffset);
    else
        ZEL_TRACE(1, "%s--> Page %s offset was modified from %u to %u", kName, getID(), m_uOffset, a_uOffset);
    m_uOffset = a_uOffset;
}

void CZelLivePageEntity::registerListener(const CZelString& a_sKey, const IZelLiveObjectListenerSP& a_spListener)
{
    m_oListeners.add(kClass, a_sKey, a_spListener);
}

void CZelLivePageEntity::unregisterListener(const CZelString& a_sKey)
{
    m_oListeners.remove(kClass, a_sKey);
}
