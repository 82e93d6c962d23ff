/*
 * Maps the UIDs of a query's or page's rows to shared live objects and registers the holder's
 * listener with each under the query's ID. takeIn adds a row, while letGo and the destructor
 * release it, and a live object that nobody watches any more is taken out of the manager's tables.
 */
#include "CZelLiveRows.h"

#include "CZelDBNotificationManager.h"
#include "CZelVirtualObjectInfo.h"
#include "base/Trace.h"

using vxzel::CZelString;

CZelLiveRows::CZelLiveRows(CZelDBNotificationManager& a_oManager, CZelString a_sQueryID,
                           const IZelQueryDefinition* a_pQuery, IZelLiveObjectListenerSP a_spListener,
                           const char* a_szHolder)
    : m_oManager(a_oManager), m_sQueryID(std::move(a_sQueryID)), m_pQuery(a_pQuery),
      m_spListener(std::move(a_spListener)), m_szHolder(a_szHolder)
{}

CZelLiveRows::~CZelLiveRows()
{
    size_t l_uIndex = 0;
    for (const auto& l_oRow : m_moUid2LiveObject)
    {
        ZEL_TRACE(3, "%s--> Query %s. Removing item No.%u with uid [%s] ", m_szHolder, m_sQueryID, l_uIndex,
                  l_oRow.first);
        // Each row is released in a guarded call of its own.
        vxGuard(m_szHolder, [&] { _release(*l_oRow.second.m_spLiveObject); });
        ++l_uIndex;
    }
}

const IZelLiveObjectEntity& CZelLiveRows::takeIn(const CZelVirtualObjectInfoSP& a_spObject)
{
    const CZelSharedText& l_oUid = a_spObject->getSharedMainUid();
    // A repeated UID returns the live object already held, without registering the listener again.
    if (const auto l_itRow = m_moUid2LiveObject.find(l_oUid); l_itRow != m_moUid2LiveObject.end())
        return *l_itRow->second.m_spLiveObject;
    auto l_spLiveObject = m_oManager._addLiveObjectToTables(a_spObject, m_pQuery);
    // Registered before the row is stored, so if this throws, the map has no row without a
    // listener.
    l_spLiveObject->registerListener(m_sQueryID, m_spListener);
    return *m_moUid2LiveObject.emplace(l_oUid, CRow{l_oUid, std::move(l_spLiveObject)}).first->second.m_spLiveObject;
}

bool CZelLiveRows::letGo(const CZelString& a_sUid)
{
    // The extracted node owns the row until the function returns, so the live object outlasts its
    // removal from the manager's tables.
    const auto l_oRow = m_moUid2LiveObject.extract(a_sUid);
    if (!l_oRow)
        return false;
    _release(*l_oRow.mapped().m_spLiveObject);
    return true;
}

void CZelLiveRows::_release(IZelLiveObjectEntity& a_oLiveObject)
{
    // A page outlives a deleted row, whose key may by now belong to a new live object.
    if (!a_oLiveObject.hasListener(m_sQueryID))
        return;
    a_oLiveObject.unregisterListener(m_sQueryID);
    if (!a_oLiveObject.isWatched())
        m_oManager.removeLiveObjectFromTables(a_oLiveObject.getKey());
}
