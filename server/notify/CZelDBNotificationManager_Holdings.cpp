/*
 * Checks that the manager's tables of live objects, queries and sessions agree with each other,
 * and returns a summary of who holds what. The three passes each fill their own map of the result:
 * holders by UID, queries by table, and held ids by session. They follow the links between tables
 * entry by entry and compare totals to find entries that nothing points to. The first disagreement
 * throws, so a caller gets either a complete summary or none.
 */
#include "CZelDBNotificationManager.h"

#include "CZelVirtualObjectInfo.h"
#include "IZelLiveQueryEntity.h"
#include "base/Trace.h"

using vxzel::CZelString;

namespace
{

constexpr char kName[] = "CZelDBNotificationManager::getHoldings";

// The conditions are evaluated before the call, so those that dereference an iterator must test it
// against end() first in the same expression.
void require(bool a_bHolds, const char* a_szFault, std::string_view a_sWhose)
{
    if (!a_bHolds)
        throw vxzel::CZelException(vxzel::EZelExceptionCode::LiveTablesInconsistency, {},
                                   vxFormat("%s--> %s: %s", kName, a_szFault, a_sWhose));
}

} // namespace

CZelDBNotificationManager::CHoldings CZelDBNotificationManager::getHoldings() const
{
    CHoldings l_oHoldings;
    _holdObjects(l_oHoldings);
    _holdQueries(l_oHoldings);
    _holdSessions(l_oHoldings);
    return l_oHoldings;
}

void CZelDBNotificationManager::_holdObjects(CHoldings& a_oHoldings) const
{
    // Equal sizes complete the checks in the loop: every entity finds a key entry that points back
    // to it, so with as many entries as entities no key can be left over.
    require(m_moLiveObjKey2VOInfo.size() == m_moOid2LiveObjEntities.size(),
            "live objects, their keys and their virtual objects differ in number", m_sName);
    // Adds up the index places of all objects for the comparison after the loop.
    size_t l_uPlaces = 0;
    for (const auto& [l_sID, l_spEntity] : m_moOid2LiveObjEntities)
    {
        const auto l_itObject = m_moLiveObjKey2VOInfo.find(l_spEntity->getKey());
        require(l_itObject != m_moLiveObjKey2VOInfo.end() && l_itObject->second.m_pEntity == l_spEntity.get() &&
                    l_spEntity->getID() == l_sID,
                "a live object lacks its key", l_sID);
        require(l_itObject->second.m_spObject == l_spEntity->getVirtualObjectInfo(),
                "a live object lacks its virtual object", l_sID);
        require(l_spEntity->isWatched(), "a live object is left that nobody watches", l_sID);

        const CZelLiveObjectKey& l_oKey = l_itObject->first;
        const CVirtualObjectEntry& l_oEntry = l_itObject->second;
        const auto& l_vDependents = l_oEntry.m_spObject->getDependentVector();
        // The set merges repeated UIDs. Main UID 1 with dependents 2, 3, 2 gives 1, 2, 3, so the
        // object must have three places in the index.
        std::set<std::string> l_soUids(l_vDependents.begin(), l_vDependents.end());
        l_soUids.insert(l_oEntry.m_spObject->getMainUid());
        std::set<std::string> l_soFiled;
        const std::string_view l_sEntityID = l_sID;
        l_oEntry.m_oUids.forEach([&](const CZelUidIndex::CPlace& a_oPlace) {
            // Compares addresses, not values: the index must point to the very key stored in the
            // map, and a copy with equal text fails.
            require(a_oPlace.m_itEntry->m_pKey == &l_oKey && a_oPlace.m_itEntry->m_pObject == l_oEntry.m_spObject.get(),
                    "a UID names another virtual object", l_sEntityID);
            l_soFiled.emplace(a_oPlace.getUid());
        });
        // Both tests are needed. An object filed twice under UID 2 still yields the same set, and
        // only the number of places gives it away.
        require(l_soFiled == l_soUids && l_oEntry.m_oUids.size() == l_soUids.size(),
                "a virtual object is not filed once under each of its UIDs", l_sID);
        l_uPlaces += l_oEntry.m_oUids.size();

        for (const auto& l_sUid : l_soUids)
        {
            // The holders are the entity's own id, if senders are attached to it directly, and the
            // ids of the queries that listen to it. Every query is asked for every UID, so the
            // cost grows with objects times UIDs times queries.
            auto& l_msHolders = a_oHoldings.m_moUids[l_sUid];
            if (l_spEntity->hasNotifMessageSenders())
                l_msHolders.insert(l_spEntity->getID());
            for (const auto& l_oQuery : m_moOid2LiveQueries)
                if (l_spEntity->hasListener(l_oQuery.first))
                    l_msHolders.insert(l_oQuery.first);
        }
    }
    // Each object's places have been checked above, so a higher total in the index means entries
    // that belong to no live object.
    require(m_oUid2LiveObjKeys.countEntries() == l_uPlaces, "the UID index holds more than the virtual objects",
            m_sName);
}

void CZelDBNotificationManager::_holdQueries(CHoldings& a_oHoldings) const
{
    size_t l_uKeys = 0;
    size_t l_uTables = 0;
    for (const auto& [l_sID, l_oEntry] : m_moOid2LiveQueries)
    {
        require(l_oEntry.m_spEntity->getID() == l_sID, "a query is filed under another id", l_sID);
        require(l_oEntry.m_spEntity->hasNotifMessageSenders(), "a query is left that nobody holds", l_sID);
        // A paged query must have no key and any other query must have one; both deviations fail
        // here.
        require(l_oEntry.m_itKey.has_value() != isPagedQueryId(l_sID), "a query is keyed unlike its kind", l_sID);
        if (l_oEntry.m_itKey)
        {
            require((*l_oEntry.m_itKey)->second == l_sID, "a query's key names another", l_sID);
            ++l_uKeys;
        }
        // These are iterators into m_mmTable2Queries, so an entry may only be erased there
        // together with its iterator here.
        for (const auto l_itTable : l_oEntry.m_vTables)
        {
            require(l_itTable->second == l_oEntry.m_spEntity.get(), "a query's table names another", l_sID);
            a_oHoldings.m_moTables[l_itTable->first].insert(l_sID);
        }
        l_uTables += l_oEntry.m_vTables.size();
    }
    // Each counted key names its own query, so a surplus in the map is a key whose query has gone.
    require(m_moQueryKey2Oid.size() == l_uKeys, "a query key is left without its query", m_sName);
    require(m_mmTable2Queries.size() == l_uTables, "a table lists a query that does not list it", m_sName);
}

// Checks the links between sessions and entities, for live objects in both directions. The second
// loop reads what the first has put into the result, so their order matters.
void CZelDBNotificationManager::_holdSessions(CHoldings& a_oHoldings) const
{
    for (const auto& [l_sSession, l_oEntities] : m_moSession2Entities)
    {
        for (const auto& l_sID : l_oEntities.m_soQueries)
        {
            const auto l_itQuery = m_moOid2LiveQueries.find(l_sID);
            require(l_itQuery != m_moOid2LiveQueries.end() &&
                        l_itQuery->second.m_spEntity->hasNotifMessageSender(l_sSession),
                    "a session lists a query on which it has no sender", l_sID);
        }
        for (const auto& l_sID : l_oEntities.m_soObjects)
        {
            const auto l_itObject = m_moOid2LiveObjEntities.find(l_sID);
            require(l_itObject != m_moOid2LiveObjEntities.end() &&
                        l_itObject->second->hasNotifMessageSender(l_sSession),
                    "a session lists a live object on which it has no sender", l_sID);
        }
        // A session that holds nothing is left out of the summary.
        if (l_oEntities.m_soQueries.empty() && l_oEntities.m_soObjects.empty())
            continue;
        auto& l_soHeld = a_oHoldings.m_moSessions[l_sSession];
        l_soHeld.insert(l_oEntities.m_soQueries.begin(), l_oEntities.m_soQueries.end());
        l_soHeld.insert(l_oEntities.m_soObjects.begin(), l_oEntities.m_soObjects.end());
    }
    // A session that is missing from the summary gets an empty set through the subscript, which
    // then fails the test and throws.
    for (const auto& [l_sID, l_spEntity] : m_moOid2LiveObjEntities)
        for (const auto& l_spSender : l_spEntity->getNotifMessageSenders())
            require(a_oHoldings.m_moSessions[l_spSender->getPlexaSessionID()].contains(l_spEntity->getID()),
                    "a live object's session does not list it", l_sID);
}
