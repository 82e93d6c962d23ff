/*
 * Keeps the live objects and live queries on one side of one database and lets go of each once
 * nobody watches it. A key made from an object or a query leads to the entity that already serves
 * it, so that sessions share entities; clients address them by id. The id tables own the entities,
 * while the other tables hold plain pointers to them, so those pointers have to go first.
 * m_moSession2Entities records what each session uses, and sessionDisconnected works through that
 * record. Listening to the database begins with a separate call after construction and ends first
 * in the destructor.
 */
#include "CZelDBNotificationManager.h"

#include "CZelLiveObjectEntity.h"
#include "CZelLiveObjectNotifMsgSender.h"
#include "CZelLiveQueryEntity.h"
#include "CZelLiveQueryNotifMsgSender.h"
#include "CZelPagedLiveQueryEntity.h"
#include "CZelServerNotificationManager.h"
#include "CZelSharedChange.h"
#include "CZelUtils.h"
#include "CZelVirtualObjectInfo.h"
#include "IZelQueryManager.h"
#include "base/Text.h"
#include "db/Database.h"
#include "framework/Sessions.h"

using vxzel::CZelString;

namespace
{

/// Counts the ids of one kind of entity.
struct CIdCounter
{
    std::string_view m_sPrefix;
    // Has to be a run of low one bits, because next() wraps by masking: with 0x3FFFFFFF the number
    // 1073741823 is followed by 0.
    std::uint32_t m_uMask;
    std::uint32_t m_uNext = 0;

    // Gives the present number and then advances, so the first id of a counter ends in 0. The
    // counters below belong to the process, not to a manager, so managers of different databases
    // draw from the same sequence.
    CZelString next()
    {
        return CZelString(m_sPrefix) + std::to_string(std::exchange(m_uNext, (m_uNext + 1) & m_uMask));
    }

    // Looks at the prefix alone and ignores its case: "lo-7" passes for "LO-", and so does "LO-"
    // without a number. A text shorter than the prefix simply compares unequal.
    bool recognises(std::string_view a_sID) const
    {
        return vxEqualsIgnoringCase(a_sID.substr(0, m_sPrefix.size()), m_sPrefix);
    }
};

CIdCounter g_oLiveObjectIds{"LO-", 0x3FFFFFFF};
CIdCounter g_oLiveQueryIds{"LQ-", 0x3FFFFFFF};
// The full mask leaves the wrapping to the 32-bit arithmetic. Paged and plain queries stand in one
// table, where the different prefixes keep their ids apart.
CIdCounter g_oPagedQueryIds{"PQ-", 0xFFFFFFFF};

/// Once a counter has wrapped, its next id may still belong to an old entity.
template <class Table>
CZelString makeUnusedId(const char* a_szName, CZelString (*a_pMakeId)(), const Table& a_moEntities)
{
    // The id is only checked here, not reserved, so the caller enters it in the table before
    // anything else can draw the same one.
    auto l_sID = a_pMakeId();
    for (; a_moEntities.contains(l_sID); l_sID = a_pMakeId())
        ZEL_TRACE(3, "%s--> Identifier seems to occur twice!!! - %s", a_szName, l_sID);
    return l_sID;
}

// The text goes into the details of the exception; the user message stays empty.
[[noreturn]] void throwInconsistency(const CZelString& a_sText)
{
    ZEL_TRACE(1, "%s", a_sText);
    throw vxzel::CZelException(vxzel::EZelExceptionCode::LiveTablesInconsistency, {}, a_sText);
}

// For ids that must exist. It answers a reference into the table, which holds only until that
// entry is removed; a caller that removes the entry and still needs the entity copies the smart
// pointer first.
template <class Table>
auto& findEntry(const char* a_szName, Table& a_moTable, const CZelString& a_sID)
{
    const auto l_itEntry = a_moTable.find(a_sID);
    if (l_itEntry == a_moTable.end())
        throwInconsistency(vxFormat("%s-->No such entry: %s", a_szName, a_sID));
    return l_itEntry->second;
}

constexpr char kSessionDisconnected[] = "CZelDBNotificationManager::sessionDisconnected";
constexpr char kPagedQueryNotFound[] = "%s --> ERROR: Paged Query ID %s was not found in the system";

} // namespace

CZelString CZelDBNotificationManager::makeLiveObjectId()
{
    return g_oLiveObjectIds.next();
}

CZelString CZelDBNotificationManager::makeLiveQueryId()
{
    return g_oLiveQueryIds.next();
}

CZelString CZelDBNotificationManager::makePagedQueryId()
{
    return g_oPagedQueryIds.next();
}

bool CZelDBNotificationManager::isLiveObjectId(std::string_view a_sID)
{
    return g_oLiveObjectIds.recognises(a_sID);
}

bool CZelDBNotificationManager::isPagedQueryId(std::string_view a_sID)
{
    return g_oPagedQueryIds.recognises(a_sID);
}

// Joins the three parts by underscores: "db" and "x" give "db_", the side's name and "_x". An
// empty name still leaves the last underscore.
CZelString CZelDBNotificationManager::makeDBNotifMgrKey(std::string_view a_sDbName, bool a_bPrivate,
                                                        std::string_view a_sName)
{
    return CZelString(a_sDbName).append("_").append(getSideName(a_bPrivate)).append("_").append(a_sName);
}

// Only decides whether this database is listened to. Registering can fail with a status, so it is
// left to _registerAsNoviDBListener.
CZelDBNotificationManager::CZelDBNotificationManager(IZelFrameworkSP a_spFramework, std::string a_sDbName,
                                                     bool a_bPrivate, std::string a_sName)
    : m_sDBName(std::move(a_sDbName)), m_bPrivate(a_bPrivate), m_sName(std::move(a_sName)),
      m_spFramework(std::move(a_spFramework))
{
    ZEL_TRACE(3, "%s-->c'tor", "CZelDBNotificationManager::CZelDBNotificationManager");
    _initNotListening();
}

CZelDBNotificationManager::~CZelDBNotificationManager()
{
    constexpr auto kName = "CZelDBNotificationManager::~CZelDBNotificationManager";
    ZEL_TRACE(3, "%s-->d'tor", kName);
    // Comes first, because the listener was registered with a plain pointer to this manager, and
    // no change may arrive while the tables are being emptied.
    _unregisterNoviDBListener();

    // Queries and objects reach into the other tables as they go, and somebody else may still hold one.
    m_moOid2LiveQueries.clear();
    // Dropping the table's references would not end an entity that is held elsewhere, so each one
    // is retired explicitly while the tables still exist.
    for (const auto& l_oEntry : m_moOid2LiveObjEntities)
        vxGuard(kName, [&] { l_oEntry.second->retire(); });
}

void CZelDBNotificationManager::_initNotListening()
{
    // True for a name that starts with '#' or has digits only: "#a" and "42" are not listened to,
    // "db42" is. The empty name is excluded from the digit test, which it would otherwise pass,
    // and is listened to.
    m_bNotListening = m_sDBName.starts_with('#') ||
                      (!m_sDBName.empty() && m_sDBName.find_first_not_of("0123456789") == std::string::npos);
}

// Finds the database, then the table manager of this side, and adds the listener to its notify
// manager. Each failure is traced and its status returned. A database that is not listened to
// counts as success, with nothing registered.
vxStatus CZelDBNotificationManager::_registerAsNoviDBListener(const std::string& a_sSoapToken)
{
    constexpr auto kName = "CZelDBNotificationManager::_registerAsNoviDBListener";
    if (m_bNotListening)
        return vxS_OK;

    const char* const l_szSide = getSideName(m_bPrivate);
    CSrvDbMgrSP l_spDatabase;
    vxStatus l_iStatus = NOVIGetDb(m_sDBName, l_spDatabase);
    if (vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "%s --> NOVIGetDb failed for '%s'", kName, m_sDBName);
        return l_iStatus;
    }

    CTavTableMgrSP l_spTables;
    l_iStatus =
        m_bPrivate ? l_spDatabase->GetPrivateTableManager(l_spTables) : l_spDatabase->GetTableManager({}, l_spTables);
    if (vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "%s --> Get %s Table Manager failed for '%s'", kName, l_szSide, m_sDBName);
        return l_iStatus;
    }

    l_iStatus = l_spTables->GetNotifyManager()->AddListener(CSrvNotifyManager::kAllEvents,
                                                            &CZelServerNotificationManager::ProxyDbChangeListener, this,
                                                            m_uListenerId, m_bPrivate);
    if (vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "%s -->Failed to Register as NOVI DB Listener. %s %s", kName, l_szSide, m_sDBName);
        return l_iStatus;
    }
    // Set only after AddListener has succeeded, because _unregisterNoviDBListener takes this
    // pointer as the sign that there is a listener to remove.
    m_pNotifyManager = l_spTables->GetNotifyManager();

    // A manager without a name sets no session id. When setting it fails, the caller gets the
    // status, but the listener stays registered until the destructor removes it.
    if (!m_sName.empty())
        l_iStatus = m_pNotifyManager->SetListenerSessionId(m_uListenerId, m_sName, a_sSoapToken);
    if (vxFailed(l_iStatus))
        ZEL_TRACE(1, "%s -->Failed setting listener Session ID. %s %s %s", kName, l_szSide, m_sDBName, m_sName);
    else
        ZEL_TRACE(1, "%s --> Registration to DB Notification completed successfully", kName);
    return l_iStatus;
}

void CZelDBNotificationManager::_unregisterNoviDBListener()
{
    if (!m_pNotifyManager)
        return;
    ZEL_TRACE(3, "%s --> Unregister NOVI DB Lister", "CZelDBNotificationManager::_unregisterNoviDBListener");
    m_pNotifyManager->RemoveListener(m_uListenerId);
}

bool CZelDBNotificationManager::hasLiveEntities() const
{
    // Paged queries count as well, since they stand in the same table as the live queries. Virtual
    // objects that are registered without a live entity do not.
    const bool l_bHas = !m_moOid2LiveObjEntities.empty() || !m_moOid2LiveQueries.empty();
    ZEL_TRACE(3, "%s --> %s DB named %s %s  has Live Entities", "CZelDBNotificationManager::hasLiveEntities",
              getSideName(m_bPrivate), m_sDBName, l_bHas ? "Still" : "doesn't");
    return l_bHas;
}

// While m_pShared is set, the test is handed to it unexecuted, together with the query and the UID
// that identify it. Otherwise the query manager is asked on every call.
bool CZelDBNotificationManager::complyWithQuery(const IZelQueryDefinitionSP& a_spQuery, const std::string& a_sUid,
                                                const CkrsetSP& a_spChangeSet)
{
    const auto l_fTest = [&] {
        return m_spFramework->get(&IZelFramework::getQueryManager)
            ->complyWithQuery(a_spQuery, a_sUid, nullptr, a_spChangeSet);
    };
    return m_pShared ? m_pShared->complies(*a_spQuery, a_sUid, l_fTest) : l_fTest();
}

// Live objects

IZelLiveObjectEntitySP CZelDBNotificationManager::_findLiveObject(const CZelLiveObjectKey& a_oKey) const
{
    const auto l_itEntry = m_moLiveObjKey2VOInfo.find(a_oKey);
    // Empty in two cases: the key is unknown, or its virtual object is registered but has no live
    // entity at present.
    return l_itEntry == m_moLiveObjKey2VOInfo.end() ? nullptr : IZelLiveObjectEntitySP(l_itEntry->second.m_pEntity);
}

bool CZelDBNotificationManager::isRowOfQuery(const CZelVirtualObjectInfo& a_oObject,
                                             const IZelLiveQueryEntityBase& a_oQuery) const
{
    // The query is part of the key, but finding an entity is not enough: it must also have this
    // very query among its listeners, which is checked by id.
    const auto l_spEntity = _findLiveObject(CZelLiveObjectKey(a_oObject, a_oQuery.getQueryDefinition().get()));
    return l_spEntity && l_spEntity->hasListener(a_oQuery.getID());
}

// Builds the entity with an unused id but enters it in no table; _addLiveObjectToTables does that.
IZelLiveObjectEntitySP CZelDBNotificationManager::createLiveObjectEntity(const CZelVirtualObjectInfoSP& a_spObject,
                                                                         const CZelLiveObjectKey& a_oKey)
{
    auto l_sID =
        makeUnusedId("CZelDBNotificationManager::_addLiveObjectToTables", makeLiveObjectId, m_moOid2LiveObjEntities);
    return vxMake<CZelLiveObjectEntity>(a_spObject, a_oKey, std::move(l_sID), *this);
}

IZelLiveObjectEntitySP CZelDBNotificationManager::_addLiveObjectToTables(const CZelVirtualObjectInfoSP& a_spObject,
                                                                         const IZelQueryDefinition* a_pQuery)
{
    constexpr auto kName = "CZelDBNotificationManager::_addLiveObjectToTables";
    CZelLiveObjectKey l_oKey(*a_spObject, a_pQuery);
    ZEL_TRACE(3, "%s--> Live Object Key [%s]", kName, l_oKey.getText());
    // The existing entity keeps the virtual object that it was made with; the one passed in is not
    // used then.
    if (auto l_spEntity = _findLiveObject(l_oKey))
    {
        ZEL_TRACE(3, "%s--> Object entry with Key already exists", kName);
        return l_spEntity;
    }

    auto l_spEntity = createLiveObjectEntity(a_spObject, l_oKey);
    const auto& l_sID = l_spEntity->getID();
    ZEL_TRACE(3, "%s--> Creating a new Object entry with Key %s, Identifier %s", kName, l_oKey.getText(), l_sID);
    m_moOid2LiveObjEntities.emplace(l_sID, l_spEntity);
    // The key needs an entry in m_moLiveObjKey2VOInfo by now, since at() throws for an unknown
    // one. The entry gets a plain pointer; the reference that keeps the entity alive is the one in
    // m_moOid2LiveObjEntities.
    m_moLiveObjKey2VOInfo.at(l_oKey).m_pEntity = l_spEntity.get();
    return l_spEntity;
}

// Detaches the entity from its key, takes it out of the id table and retires it. The key's entry
// stays, with its virtual object and UIDs, until unregisterVirtualObject is called. A key without
// a live entity throws.
void CZelDBNotificationManager::removeLiveObjectFromTables(const CZelLiveObjectKey& a_oKey)
{
    constexpr auto kName = "CZelDBNotificationManager::removeLiveObjectFromTables";
    ZEL_TRACE(3, "%s --> Has %u Live Object Entities [%u] a_oLOKey = %s ", kName, m_moLiveObjKey2VOInfo.size(),
              m_moOid2LiveObjEntities.size(), a_oKey.getText());
    const auto l_itKeyEntry = m_moLiveObjKey2VOInfo.find(a_oKey);
    if (l_itKeyEntry == m_moLiveObjKey2VOInfo.end() || !l_itKeyEntry->second.m_pEntity)
        throwInconsistency(
            vxFormat("%s-->Inconsistent SNM Tables !!! could not find entry in m_moLiveObjKey2Oid table", kName));

    // Clearing the pointer and reading the id in one step is possible because the id table still
    // owns the entity. From here on _findLiveObject no longer finds it.
    const CZelString l_sID = std::exchange(l_itKeyEntry->second.m_pEntity, nullptr)->getID();
    ZEL_TRACE(3, "%s --> l_sLiveObjID = %s ", kName, l_sID);
    // The extracted node keeps the entity alive until the end of the method, so retire() runs on a
    // living object that the tables no longer show.
    const auto l_oEntity = m_moOid2LiveObjEntities.extract(l_sID);
    if (!l_oEntity)
        throwInconsistency(vxFormat("%s-->Inconsistent SNM Tables !!! could not find entry in m_moOid2LiveObjEntities "
                                    "table[LO ID = %s]",
                                    kName, l_sID));
    l_oEntity.mapped()->retire();
}

void CZelDBNotificationManager::addLiveObject(const CZelVirtualObjectInfoSP& a_spObject,
                                              const IZelLiveObjectNotifMsgSenderSP& a_spSender, CZelString& a_sLiveID)
{
    // Without a query the key differs from those of query rows. Two sessions that watch the same
    // object get the same entity and therefore the same id.
    const auto l_spEntity = _addLiveObjectToTables(a_spObject, nullptr);
    a_sLiveID = l_spEntity->getID();
    ZEL_TRACE(3, "%s--> Inserting the new session id", "CZelDBNotificationManager::addLiveObject");
    l_spEntity->addNotifMessageSender(a_spSender);
    // Without this record the end of the session would not reach the object. It is a set, so an
    // object that one session adds twice is listed once.
    m_moSession2Entities[a_spSender->getPlexaSessionID()].m_soObjects.insert(a_sLiveID);
}

void CZelDBNotificationManager::removeLiveObject(const CZelString& a_sLiveID,
                                                 const IZelLiveObjectNotifMsgSenderSP& a_spSender)
{
    constexpr auto kName = "CZelDBNotificationManager::removeLiveObject";
    ZEL_TRACE(3, "%s --> Trying to remove live Object ID %s", kName, a_sLiveID);
    // A copy of the smart pointer, not a reference into the table: removeLiveObjectFromTables
    // takes the table's entry away while the key passed to it comes from this entity.
    const auto l_spEntity = findEntry(kName, m_moOid2LiveObjEntities, a_sLiveID);
    // A dummy sender stands for no session. With it the call only removes an entity that is
    // already unwatched.
    if (!a_spSender->isDummy())
    {
        const auto& l_sSession = a_spSender->getPlexaSessionID();
        l_spEntity->eraseNotifMessageSender(l_sSession, false);
        m_moSession2Entities[l_sSession].m_soObjects.erase(a_sLiveID);
    }
    // The entity stays while other sessions or listening queries still watch it.
    if (!l_spEntity->isWatched())
        removeLiveObjectFromTables(l_spEntity->getKey());
}

// Virtual objects

void CZelDBNotificationManager::registerVirtualObject(const CZelLiveObjectKey& a_oKey,
                                                      const CZelVirtualObjectInfoSP& a_spObject)
{
    // The first registration wins: for a known key neither the stored object nor its UIDs change.
    const auto [l_itEntry, l_bNew] = m_moLiveObjKey2VOInfo.try_emplace(a_oKey, CVirtualObjectEntry{a_spObject});
    if (!l_bNew)
        return;
    // The UID index gets pointers to the key and the object inside this entry, not to the
    // arguments, which may be gone sooner. The returned place is kept so that exactly this index
    // entry can be erased later.
    l_itEntry->second.m_oUids.push_back(
        m_oUid2LiveObjKeys.add(a_spObject->getSharedMainUid(), {&l_itEntry->first, a_spObject.get()}));
    if (!a_spObject->getDependentVector().empty())
        _updateNoviDependentUids(*a_spObject, a_oKey);
}

CZelVirtualObjectInfoSP CZelDBNotificationManager::findVirtualObjectInfo(const CZelLiveObjectKey& a_oKey) const
{
    const auto l_itEntry = m_moLiveObjKey2VOInfo.find(a_oKey);
    return l_itEntry == m_moLiveObjKey2VOInfo.end() ? nullptr : l_itEntry->second.m_spObject;
}

void CZelDBNotificationManager::unregisterVirtualObject(const CZelLiveObjectKey& a_oKey)
{
    // The extracted node keeps key and object alive while the index entries that point to them are
    // erased. An unknown key changes nothing.
    if (const auto l_oEntry = m_moLiveObjKey2VOInfo.extract(a_oKey))
        l_oEntry.mapped().m_oUids.forEach(
            [&](const CZelUidIndex::CPlace& a_oPlace) { m_oUid2LiveObjKeys.erase(a_oPlace); });
}

// Afterwards the key stands once under each UID of the object. An entry that stays keeps its place.
void CZelDBNotificationManager::_updateNoviDependentUids(const CZelVirtualObjectInfo& a_oObject,
                                                         const CZelLiveObjectKey& a_oKey)
{
    // The key must be registered, as the result of find is used unchecked. The table's own key is
    // taken because the index will point to it.
    auto& [l_oKey, l_oEntry] = *m_moLiveObjKey2VOInfo.find(a_oKey);
    const auto& l_vDependents = a_oObject.getDependentVector();
    // First holds every UID that the key should stand under; the set merges repeated ones. With M,
    // A and B in the index and B, C, C as the new dependents of M, it starts as B, C, M. The walk
    // keeps M and B and erases A, which leaves C to be added.
    std::set<std::string_view> l_soMissing(l_vDependents.begin(), l_vDependents.end());
    l_soMissing.insert(a_oObject.getMainUid());

    CZelUidIndex::CPlaces l_oUids;
    l_oEntry.m_oUids.forEach([&](const CZelUidIndex::CPlace& a_oPlace) {
        if (l_soMissing.erase(a_oPlace.getUid()) > 0)
            l_oUids.push_back(a_oPlace);
        else
            m_oUid2LiveObjKeys.erase(a_oPlace);
    });
    for (const auto l_sUid : l_soMissing)
        l_oUids.push_back(m_oUid2LiveObjKeys.add(
            l_sUid == a_oObject.getMainUid() ? a_oObject.getSharedMainUid() : CZelSharedText::own(CZelString(l_sUid)),
            {&l_oKey, l_oEntry.m_spObject.get()}));
    l_oEntry.m_oUids = std::move(l_oUids);
}

// Queries

IZelLiveQueryEntitySP CZelDBNotificationManager::addLiveQuery(const IZelQueryDefinitionSP& a_spQuery,
                                                              const std::vector<CZelVirtualObjectInfoSP>& a_vResults,
                                                              const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                                              CZelString& a_sLiveID)
{
    constexpr auto kName = "CZelDBNotificationManager::addLiveQuery";
    const CZelLiveObjectKey l_oKey(*a_spQuery);
    if (const auto l_itKey = m_moQueryKey2Oid.find(l_oKey); l_itKey != m_moQueryKey2Oid.end())
    {
        ZEL_TRACE(3, "%s --> Live Query key %s already exists", kName, l_oKey.getText());
        a_sLiveID = l_itKey->second;
        ZEL_TRACE(3, "%s --> Going to search for query with the following live ID = %s", kName, a_sLiveID);
        // The key table and the id table have to agree, because at() throws for an id that is only
        // in the first. The passed results are not used when a sender joins.
        m_moOid2LiveQueries.at(a_sLiveID).m_spEntity->addNotifMessageSender(a_spSender);
        ZEL_TRACE(3, "%s --> Live Query [%s] registered successfuly for notifications", kName, l_oKey.getText());
        _bindSender(*a_spSender, a_sLiveID);
        return nullptr;
    }
    ZEL_TRACE(3, "%s --> Live Query key %s doesn't exists. Creating new entry", kName, l_oKey.getText());
    IZelLiveQueryEntitySP l_spEntity = _createLiveQuery(l_oKey, a_spQuery, a_vResults, a_spSender);
    a_sLiveID = l_spEntity->getID();
    _bindSender(*a_spSender, a_sLiveID);
    return l_spEntity;
}

// Builds the entity before it stands in any table, then enters it under its id, its key and its
// database tables. The caller still has to bind the sender to the new id.
IZelLiveQueryEntitySP
CZelDBNotificationManager::_createLiveQuery(const CZelLiveObjectKey& a_oKey, const IZelQueryDefinitionSP& a_spQuery,
                                            const std::vector<CZelVirtualObjectInfoSP>& a_vResults,
                                            const IZelLiveQueryNotifMsgSenderSP& a_spSender)
{
    constexpr auto kName = "CZelDBNotificationManager::addLiveQuery";
    auto l_sID = makeUnusedId(kName, makeLiveQueryId, m_moOid2LiveQueries);
    const auto l_spEntity = vxMake<CZelLiveQueryEntity>(l_sID, a_spSender, a_spQuery, a_vResults, *this);
    // Keeps the iterator of the key's entry, by which _removeQuery later erases it without making
    // the key again.
    auto& l_oEntry = m_moOid2LiveQueries[l_sID] = {l_spEntity, m_moQueryKey2Oid.emplace(a_oKey, l_sID).first};
    ZEL_TRACE(3, "%s --> Live Query key %s has the following id %s", kName, a_oKey.getText(), l_sID);

    const auto& l_vTables = a_spQuery->getTablesNames();
    for (auto l_itTable = l_vTables.begin(); l_itTable != l_vTables.end(); ++l_itTable)
    {
        // Searches only the names before this one. With tables a, b, a the third is found at the
        // first place, so the query is entered once under a and once under b, and a change in a
        // meets it once.
        const bool l_bRepeated = std::find(l_vTables.begin(), l_itTable, *l_itTable) != l_itTable;
        if (l_bRepeated || vxzelserver::CZelUtils::IsHxmTable(*l_itTable))
        {
            ZEL_TRACE(3, "%s --> skipping table name %s", kName, *l_itTable);
            continue;
        }
        ZEL_TRACE(3, "%s --> table name %s (%d) added with following id %s", kName, *l_itTable,
                  l_itTable - l_vTables.begin(), l_sID);
        // The multimap may hold other queries under the same table, so the iterator is kept to
        // identify this query's own entry. The pointer in it is plain; m_moOid2LiveQueries owns
        // the entity.
        l_oEntry.m_vTables.push_back(m_mmTable2Queries.emplace(*l_itTable, l_spEntity.get()));
    }
    return l_spEntity;
}

void CZelDBNotificationManager::addPagedQuery(const IZelQueryDefinitionSP& a_spQuery,
                                              const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                              CZelString& a_sPagedQueryID)
{
    constexpr auto kName = "CZelDBNotificationManager::addPagedQuery";
    a_sPagedQueryID = makeUnusedId(kName, makePagedQueryId, m_moOid2LiveQueries);
    ZEL_TRACE(3, "%s --> Paged Query key %s doesn't exist. Creating new entry", kName, a_sPagedQueryID);
    // The entry gets no key and no tables. So identical paged queries are not joined, and the
    // table index does not lead to them.
    m_moOid2LiveQueries[a_sPagedQueryID] = {
        vxMake<CZelPagedLiveQueryEntity>(a_sPagedQueryID, a_spSender, a_spQuery, *this)};
    _bindSender(*a_spSender, a_sPagedQueryID);
}

// Tells the sender the id and records the query for its session. Several senders of one session on
// one query give a single record.
void CZelDBNotificationManager::_bindSender(IZelLiveQueryNotifMsgSender& a_oSender, const CZelString& a_sID)
{
    a_oSender.setLiveID(a_sID);
    m_moSession2Entities[a_oSender.getPlexaSessionID()].m_soQueries.insert(a_sID);
}

IZelPagedLiveQueryEntitySP CZelDBNotificationManager::getPagedQuery(const CZelString& a_sPagedQueryID) const
{
    const auto l_itQuery = m_moOid2LiveQueries.find(a_sPagedQueryID);
    if (l_itQuery == m_moOid2LiveQueries.end())
        return nullptr;
    // Live queries stand in the same table; for the id of one of them the cast gives null, and the
    // answer is empty as for an unknown id.
    return dynamic_cast<IZelPagedLiveQueryEntity*>(l_itQuery->second.m_spEntity.get());
}

void CZelDBNotificationManager::removeLiveQuery(const CZelString& a_sLiveID,
                                                const IZelLiveQueryNotifMsgSenderSP& a_spSender)
{
    // An unknown id is only traced, whereas removeLiveObject throws for one.
    if (!_removeQuery(a_sLiveID, *a_spSender))
        ZEL_TRACE(3, "%s --> ERROR: Live Query ID %s was not found in the system",
                  "CZelDBNotificationManager::removeLiveQuery", a_sLiveID);
}

void CZelDBNotificationManager::removePagedQuery(const CZelString& a_sPagedQueryID,
                                                 const IZelLiveQueryNotifMsgSenderSP& a_spSender)
{
    if (!_removeQuery(a_sPagedQueryID, *a_spSender))
        ZEL_TRACE(3, kPagedQueryNotFound, "CZelDBNotificationManager::removePagedQuery", a_sPagedQueryID);
}

void CZelDBNotificationManager::removePagedQueryPage(const CZelString& a_sPagedQueryID, const CZelString& a_sPageID)
{
    if (const auto l_spQuery = getPagedQuery(a_sPagedQueryID))
        l_spQuery->removeLivePageEntity(a_sPageID);
    else
        ZEL_TRACE(3, kPagedQueryNotFound, "CZelDBNotificationManager::removePagedQueryPage", a_sPagedQueryID);
}

// False for an unknown id.
bool CZelDBNotificationManager::_removeQuery(const CZelString& a_sID, const IZelLiveQueryNotifMsgSender& a_oSender)
{
    const auto l_itQuery = m_moOid2LiveQueries.find(a_sID);
    if (l_itQuery == m_moOid2LiveQueries.end())
        return false;

    // These are references into the table's entry and end with the erase at the bottom.
    const auto& [l_spEntity, l_itKey, l_vTables] = l_itQuery->second;
    if (!a_oSender.isDummy())
    {
        const auto& l_sSession = a_oSender.getPlexaSessionID();
        // A run whose reply failed brings its own sender. That of a request to stop only names the session.
        if (!l_spEntity->takeBackNotifMessageSender(a_oSender))
            l_spEntity->eraseNotifMessageSender(l_sSession, false);
        // One session may have several senders on the query. With two of them, the first removal
        // leaves the record in place, and the second erases it; otherwise the end of the session
        // would miss the sender that is left.
        if (!l_spEntity->hasNotifMessageSender(l_sSession))
            m_moSession2Entities[l_sSession].m_soQueries.erase(a_sID);
    }
    if (l_spEntity->hasNotifMessageSenders())
        return true;

    // Only live queries have a key; for paged ones this is unset.
    if (l_itKey)
        m_moQueryKey2Oid.erase(*l_itKey);
    for (const auto l_itTable : l_vTables)
    {
        ZEL_TRACE(3, "%s --> Live Query ID %s removing table %s", "CZelDBNotificationManager::removeLiveQuery", a_sID,
                  l_itTable->first);
        m_mmTable2Queries.erase(l_itTable);
    }
    // Comes last: the entry owns both the list of iterators used above and the entity that the
    // table index pointed to.
    m_moOid2LiveQueries.erase(l_itQuery);
    return true;
}

// The end of a session

void CZelDBNotificationManager::sessionDisconnected(const CkrsetSP& a_spClientSet)
{
    const auto& l_sSession = vxzelutils::getClientSetSessionId(a_spClientSet);
    ZEL_TRACE(3, "%s--> Has %u Queries in %s DB named: \"%s\".", kSessionDisconnected, m_moOid2LiveQueries.size(),
              getSideName(m_bPrivate), m_sDBName);
    // The trace walks through all entities, so it is made only when its level is on.
    if (TdCheckLevelF(3))
        _traceUnusedEntities(l_sSession);

    // Taking the record out first gives this method its own copy of the id lists, which stay valid
    // while the entities are removed. A session that uses nothing here has no record.
    const auto l_oEntities = m_moSession2Entities.extract(l_sSession);
    if (!l_oEntities)
        return;
    // One entity that cannot be left must not keep the session on the others.
    const auto l_fLeave = [&](const CZelString& a_sID, auto a_fLeave, const CZelString& a_sFailure) {
        try
        {
            (this->*a_fLeave)(l_sSession, a_sID);
        }
        catch (const vxzel::CZelException& l_oException)
        {
            ZEL_TRACE(1, "%s--> %s", kSessionDisconnected, a_sFailure);
            ZEL_TRACE(1, "%s--> %s ", kSessionDisconnected, l_oException.getFullDataAsString());
        }
    };
    for (const auto& l_sID : l_oEntities.mapped().m_soQueries)
        l_fLeave(l_sID, &CZelDBNotificationManager::_leaveQuery,
                 isPagedQueryId(l_sID) ? "failed removing paged query " : "failed removing live query ");
    for (const auto& l_sID : l_oEntities.mapped().m_soObjects)
        l_fLeave(l_sID, &CZelDBNotificationManager::_leaveObject, "failed removing live Object " + l_sID + " ");
}

void CZelDBNotificationManager::_traceUnusedEntities(const std::string& a_sSession) const
{
    for (const auto& [l_sID, l_oEntry] : m_moOid2LiveQueries)
        if (!l_oEntry.m_spEntity->hasNotifMessageSender(a_sSession))
            ZEL_TRACE(3, "%s--> Session %s doesn't use Live Query %s", kSessionDisconnected, a_sSession, l_sID);
    for (const auto& [l_sID, l_spEntity] : m_moOid2LiveObjEntities)
        if (!l_spEntity->hasNotifMessageSender(a_sSession))
            ZEL_TRACE(3, "%s--> Session %s doesn't use Live Object %s", kSessionDisconnected, a_sSession, l_sID);
}

void CZelDBNotificationManager::_leaveQuery(const std::string& a_sSession, const CZelString& a_sID)
{
    auto& l_oQuery = *findEntry(kSessionDisconnected, m_moOid2LiveQueries, a_sID).m_spEntity;
    ZEL_TRACE(3, "%s--> Session %s uses Live Query %s", kSessionDisconnected, a_sSession, a_sID);
    // Each call takes one sender away, and a session may have several on one query, so it repeats
    // until none is left. The flag is true here and false for a removal on request.
    while (l_oQuery.hasNotifMessageSender(a_sSession))
        l_oQuery.eraseNotifMessageSender(a_sSession, true);
    if (l_oQuery.hasNotifMessageSenders())
        return;

    ZEL_TRACE(3, "%s--> Live Query %s is going to be deleted (no registered sessions)", kSessionDisconnected, a_sID);
    // The session's senders are gone and its record is already taken out, so a dummy sender makes
    // _removeQuery skip both and go straight to clearing the tables.
    _removeQuery(a_sID, *vxMake<CZelLiveQueryNotifMsgSender>(nullptr));
}

void CZelDBNotificationManager::_leaveObject(const std::string& a_sSession, const CZelString& a_sID)
{
    auto& l_oObject = *findEntry(kSessionDisconnected, m_moOid2LiveObjEntities, a_sID);
    ZEL_TRACE(3, "%s--> Session %s uses Live Object %s", kSessionDisconnected, a_sSession, a_sID);
    l_oObject.eraseNotifMessageSender(a_sSession, true);
    // A query that listens to the object keeps it alive even when no session watches it directly.
    if (l_oObject.isWatched())
        return;

    ZEL_TRACE(3, "%s--> Live Object %s is going to be deleted (no registered sessions or Listeners)",
              kSessionDisconnected, a_sID);
    constexpr bool kPermanent = false;
    // The dummy sender leaves the session record alone. removeLiveObject looks the entity up again
    // and holds it during the removal, so the plain reference above must not be used after this
    // call.
    removeLiveObject(a_sID, vxMake<CZelLiveObjectNotifMsgSender>(nullptr, kPermanent));
}
