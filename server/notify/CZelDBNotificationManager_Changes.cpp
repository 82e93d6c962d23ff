/*
 * Passes one audited database change on to the live objects and live queries that it concerns. The
 * audit is first unpacked into a CChange, and the change is let go early when neither its table is
 * listed by a query nor its UID filed under a live object. Count queries are then reset, live
 * objects that are or refer to the changed object are deleted, updated or notified, and lastly the
 * other queries on the table are tested for a new row. Live objects that have to go are collected
 * in a drop list and leave the tables before the queries are tested. CZelExceptions are caught and
 * traced per object and per query, so that one failure does not end the work for the rest.
 */
#include "CZelDBNotificationManager.h"

#include "CZelLiveObjectReader.h"
#include "CZelSharedChange.h"
#include "CZelVirtualObjectInfo.h"
#include "IZelLiveQueryEntity.h"
#include "IZelQueryDefinition.h"
#include "IZelTransactionManager.h"
#include "base/ScopeExit.h"
#include "framework/Client.h"
#include "vxzel_internal_utils.h"

using vxzel::CZelString;

// Carries one change through the helpers. The change set is a reference to the handler's argument,
// so a CChange must not outlive that call. The other members are filled in by _extractAuditInfo.
struct CZelDBNotificationManager::CChange
{
    /// Identifies this manager's view.
    const CkrsetSP& m_spChangeSet;
    std::string m_sUid;
    EAuditType m_eType = EAuditType::Create;
    std::string m_sTable;
};

namespace
{

// Helpers such as _resetCountQueries and _handleDependents trace under this name too, so their
// lines appear as the handler's.
constexpr char kHandleNotification[] = "CZelDBNotificationManager::handleNoviNotification";
constexpr char kHandleCompliance[] = "CZelDBNotificationManager::_handleQueryCompliance";
// Takes the name of the function first, then "Static" or "Dynamic".
constexpr char kNotExtracted[] = "%s--> Could not extract %s object";

/// The class of the object that a "query_reset" carries.
constexpr char kResetRecordClass[] = "default_static_scheme";

const char* auditTypeName(EAuditType a_eType)
{
    switch (a_eType)
    {
    case EAuditType::Create:
        return "CREATE OBJECT";
    case EAuditType::Update:
        return "UPDATE_OBJECT";
    case EAuditType::Rename:
        return "RENAME_OBJECT";
    case EAuditType::Delete:
        return "DELETE_OBJECT";
    }
    // Reached for a value outside the four cases, which can happen because _extractAuditInfo
    // traces the type before the handler checks its range.
    return "Unknown Notification";
}

/// Reads the object as a row of the query, and has the query take it in or follow it to another operand's columns.
void offerRow(IZelLiveQueryEntity& a_oQuery, CZelLiveObjectReader& a_oReader, const std::string& a_sUid)
{
    const auto& l_spDefinition = a_oQuery.getQueryDefinition();
    try
    {
        // The row is read before membership is looked at, since both branches need it. If the read
        // throws, the query is left as it was.
        const auto [l_spObject, l_spInfo] = a_oReader.readRow(l_spDefinition, a_sUid);
        if (a_oQuery.isObjectInQuery(a_sUid))
            return a_oQuery.reshapeLiveObjectEntity(l_spInfo, l_spObject);
        // The senders hear of the object only once the query has taken it in; if that throws, no
        // ObjectAdded goes out.
        a_oQuery.addLiveObjectEntity(l_spInfo);
        a_oQuery.notifyAllSenders(l_spObject, EZelQueryNotification::ObjectAdded);
    }
    catch (const vxzel::CZelException&)
    {
        // Only a CZelException ends here. Any other standard exception travels on to the loop in
        // _handleQueryCompliance, which catches it for this query alone.
        ZEL_TRACE(1, kNotExtracted, kHandleCompliance,
                  l_spDefinition->hasVirtualObjectClassName() ? "Static" : "Dynamic");
    }
}

} // namespace

void CZelDBNotificationManager::handleNoviNotification(const CObjAudit& a_oAudit, CSrvDbMgr& a_oDatabase,
                                                       const CkrsetSP& a_spChangeSet, CZelSharedChange& a_oShared)
{
    ZEL_TRACE_SCOPE(kHandleNotification);
    CChange l_oChange{a_spChangeSet};
    if (!_extractAuditInfo(a_oAudit, l_oChange))
        return ZEL_TRACE(1, "%s-->Notification Info: --> _extractAuditInfo failed", kHandleNotification);
    // The test relies on Create being the lowest and Delete the highest value that is handled. A
    // type added between them would pass, and _handleDependents would treat it as an update,
    // because it singles out Delete alone.
    if (l_oChange.m_eType < EAuditType::Create || l_oChange.m_eType > EAuditType::Delete)
        return ZEL_TRACE(3, "%s--> skipping audit type %d", kHandleNotification, l_oChange.m_eType);

    // The trace may walk the whole table map, so the level is tested before the call.
    if (TdCheckLevelF(3))
        _traceTableMatch(l_oChange.m_sTable);
    // Either reason is enough to go on. A change in a table that no query lists still matters if a
    // live object has the UID as its main or dependent one, and a new object with an unknown UID
    // matters if a query lists its table. Leaving here spares the adapter and the transaction.
    if (!m_mmTable2Queries.contains(l_oChange.m_sTable) && !m_oUid2LiveObjKeys.has(l_oChange.m_sUid))
        return;

    // After a failed full sync the server has no managers.
    const auto l_spTransactions = m_spFramework->get(&IZelFramework::getTransactionManager);
    if (!l_spTransactions)
        return ZEL_TRACE(0, "%s-->Failed to extract Transaction Manager!", kHandleNotification);

    // Needs no transaction and comes before the adapter is made, so counts are reset even when the
    // adapter cannot be created.
    _resetCountQueries(l_oChange.m_sTable);

    CNovixServerAdapterSP l_spAdapter;
    if (vxFailed(CNovixServerAdapter::Create(l_spAdapter, a_oDatabase, a_spChangeSet)))
        return ZEL_TRACE(1, "%s-->Notification Info: --> Adaptor creation failed", kHandleNotification);

    // A transaction that somebody left behind could show this session another one's draft.
    l_spTransactions->dropTransaction();
    // Local objects go in reverse order: m_pShared is cleared first, then the local transaction
    // pointer is released, and only then is the transaction dropped. This also holds when an
    // exception leaves the method.
    const ScopeExit l_oDrop([&] { l_spTransactions->dropTransaction(); });
    const auto l_spTransaction = l_spTransactions->createTransactionFromAdapter(l_spAdapter, "0", true);
    // Set for this call only. _handleNoviUpdateOrRenameNotification uses it to reload through the
    // shared change, and reads for itself when it is null.
    m_pShared = a_oShared.forView(a_oDatabase, a_spChangeSet);
    const ScopeExit l_oUnshare([&] { m_pShared = nullptr; });

    // A new object has dependents too when it is the return of one to which a draft still refers.
    _handleDependents(l_spTransaction->getNovixTransaction(), l_oChange);
    // Runs after the dependents, whose drop list has been worked off by then, so membership is
    // asked of the queries as they stand after the removals. A deleted object cannot become a row,
    // so it is not tested.
    if (l_oChange.m_eType != EAuditType::Delete)
        _handleQueryCompliance(l_oChange);
}

// Makes all four reads even after one has failed, so that the trace names each missing part. The
// result is true only if all succeed; this includes the object name, which is otherwise just
// traced.
bool CZelDBNotificationManager::_extractAuditInfo(const CObjAudit& a_oAudit, CChange& a_oChange)
{
    constexpr auto kName = "CZelDBNotificationManager::_extractAuditInfo";
    bool l_bComplete = true;
    const auto l_fCheck = [&](const char* a_szWhat, vxStatus a_iStatus) {
        if (!vxFailed(a_iStatus))
            return;
        ZEL_TRACE(3, "%s-->Could not extract %s from audit [%u]", kName, a_szWhat, a_iStatus);
        l_bComplete = false;
    };

    std::string l_sObjectName;
    l_fCheck("Uid", a_oAudit.GetUID(a_oChange.m_sUid));
    l_fCheck("Audit Type", a_oAudit.GetAuditType(a_oChange.m_eType));
    l_fCheck("obj name", a_oAudit.GetObjName(l_sObjectName));
    l_fCheck("table name", a_oAudit.GetTableName(a_oChange.m_sTable));
    ZEL_TRACE(4, "%s-->Notification Info: uid = %s, Audit Type = %s, obj name = %s, table name = %s", kName,
              a_oChange.m_sUid, auditTypeName(a_oChange.m_eType), l_sObjectName, a_oChange.m_sTable);
    return l_bComplete;
}

void CZelDBNotificationManager::_traceTableMatch(const std::string& a_sTable) const
{
    // The end of the range is the entry after the matches, so the "last table" in the trace is the
    // next table and not a match. With the entries A, B, B, C in that order and table B, it prints
    // B and then C; without C it prints "<end>".
    const auto [l_itFirst, l_itEnd] = m_mmTable2Queries.equal_range(a_sTable);
    if (l_itFirst != l_itEnd)
        return ZEL_TRACE(3, "%s --> table name '%s' first table '%s' last table '%s'", kHandleNotification, a_sTable,
                         l_itFirst->first, l_itEnd == m_mmTable2Queries.end() ? "<end>" : l_itEnd->first.c_str());

    ZEL_TRACE(3, "%s --> table name '%s' not matched map size %d", kHandleNotification, a_sTable,
              m_mmTable2Queries.size());
    // A table is printed once for each query that lists it.
    for (const auto& l_oEntry : m_mmTable2Queries)
        ZEL_TRACE(3, "%s --> table name '%s' in map", kHandleNotification, l_oEntry.first);
}

// Tells the holders of each count query on the table that their number may be out of date. No
// condition is tested, so every change in the table causes a reset, whether or not it alters the
// count.
void CZelDBNotificationManager::_resetCountQueries(const std::string& a_sTable)
{
    for (auto [l_itQuery, l_itEnd] = m_mmTable2Queries.equal_range(a_sTable); l_itQuery != l_itEnd; ++l_itQuery)
    {
        auto& l_oQuery = *l_itQuery->second;
        ZEL_TRACE(3, "%s --> checking query %s", kHandleNotification, l_oQuery.getID());
        if (!l_oQuery.isCountQuery())
            continue;
        // Each query gets a record of its own, because the record carries that query's id as its
        // live id.
        const auto l_spRecord = m_spFramework->get(&IZelFramework::getZelClient)->createObject(kResetRecordClass);
        smartPointerCast<vxzel::CZelObject>(l_spRecord)->setLiveId(l_oQuery.getID());
        l_oQuery.notifyAllSenders(l_spRecord, EZelQueryNotification::QueryReset);
    }
}

// Walks the live objects filed under the changed UID, be it their main UID or that of a dependent.
void CZelDBNotificationManager::_handleDependents(novix::CTransaction& a_oTransaction, const CChange& a_oChange)
{
    // No live object goes before the walk has ended.
    CZelDropList l_vDropList;
    // Works the list off on every way out, also when an exception that is not caught below ends
    // the walk.
    const ScopeExit l_oDrop([&] { _dropLiveObjects(l_vDropList); });
    for (const auto& [l_pKey, l_pObject] : m_oUid2LiveObjKeys.getEntries(a_oChange.m_sUid))
    {
        ZEL_TRACE(4, "%s-->Searching for Key [%s] in ID2VirtulaObjectInfo", kHandleNotification, l_pKey->getText());
        try
        {
            // Only the deletion of the main object deletes the live object. With main UID 1 and
            // dependent 2, a Delete of 1 ends it, while a Delete of 2 is an update that reloads it
            // without the old reference.
            if (a_oChange.m_eType == EAuditType::Delete && a_oChange.m_sUid == l_pObject->getMainUid())
                _handleNoviDeleteNotification(*l_pObject, *l_pKey, l_vDropList);
            else
                _handleNoviUpdateOrRenameNotification(a_oTransaction, a_oChange, *l_pObject, *l_pKey, l_vDropList);
        }
        catch (const vxzel::CZelException&)
        {
            // Receives what the delete path throws, and what _verifyUnreadableObject throws from
            // inside the update's own handler. The walk goes on with the next object.
            ZEL_TRACE(1, "%s-->Notification Info: --> failed for Uid", kHandleNotification);
        }
    }
}

void CZelDBNotificationManager::_dropLiveObjects(const CZelDropList& a_vDropList)
{
    // The list holds keys as text, so each is parsed again. The lookup passes over a key whose
    // object has already gone, for instance because it was listed twice.
    for (const auto& l_sKey : a_vDropList)
        if (const CZelLiveObjectKey l_oKey(l_sKey); _findLiveObject(l_oKey))
            removeLiveObjectFromTables(l_oKey);
}

void CZelDBNotificationManager::_handleNoviDeleteNotification(CZelVirtualObjectInfo& a_oObject,
                                                              const CZelLiveObjectKey& a_oKey,
                                                              CZelDropList& a_vDropList)
{
    const auto l_spEntity = _findLiveObject(a_oKey);
    // The sessions are found through the entity's senders, so their lists are cleared before
    // _delete is called and while the entity can still be found. The tables themselves are left
    // alone until _dropLiveObjects runs.
    for (const auto& l_spSender : l_spEntity->getNotifMessageSenders())
        m_moSession2Entities[l_spSender->getPlexaSessionID()].m_soObjects.erase(l_spEntity->getID());
    a_oObject._delete(a_vDropList);
}

// Reloads the object in this manager's view and compares it with what is held. New dependents are
// refiled first; then a different MD5 leads to _update with the new info, and an equal one to
// _notify with the reloaded object.
void CZelDBNotificationManager::_handleNoviUpdateOrRenameNotification(novix::CTransaction& a_oTransaction,
                                                                      const CChange& a_oChange,
                                                                      CZelVirtualObjectInfo& a_oObject,
                                                                      const CZelLiveObjectKey& a_oKey,
                                                                      CZelDropList& a_vDropList)
{
    constexpr auto kName = "CZelDBNotificationManager::_handleNoviUpdateOrRenameNotification";
    ZEL_TRACE(3, "%s--> Modified UID = %s /  Main Object UID = %s", kName, a_oChange.m_sUid, a_oObject.getMainUid());
    try
    {
        // The read is a lambda so that it can be handed to the shared change instead of being run
        // beforehand.
        const auto l_fRead = [&] {
            return CZelLiveObjectReader(*m_spFramework, m_sDBName, a_oChange.m_spChangeSet).reload(a_oObject);
        };
        const auto [l_spReloaded, l_spInfo] = m_pShared ? m_pShared->reload(a_oObject, l_fRead) : l_fRead();

        // Also when the content is the same: a reference may now lead to another object with equal fields.
        if (l_spInfo->getDependentVector() != a_oObject.getDependentVector())
        {
            // The index and the object's own list must change together, as getHoldings demands
            // that an object is filed under exactly its main and dependent UIDs. If the dependents
            // go from 2, 3 to 2, 4, a later change of 4 finds the object only through the refiled
            // index.
            _updateNoviDependentUids(*l_spInfo, a_oKey);
            a_oObject.setDependents(l_spInfo->getDependentVector());
        }
        if (l_spInfo->getMD5() != a_oObject.getMD5())
            a_oObject._update(a_oTransaction, l_spReloaded, l_spInfo, a_vDropList, a_oChange.m_spChangeSet);
        else
            a_oObject._notify(a_oTransaction, l_spReloaded, a_vDropList, a_oChange.m_spChangeSet);
    }
    catch (const vxzel::CZelException&)
    {
        ZEL_TRACE(1, kNotExtracted, kName,
                  vxzel::CZelSchemaAttributes::isDynamicSchemaName(a_oObject.getClassName()) ? "Dynamic" : "Static");
        // The object could not be brought up to date, so its queries are still given the chance to
        // judge it by its UID.
        _verifyUnreadableObject(a_oTransaction, a_oChange, a_oObject, a_vDropList);
    }
}

// The change that made the object unfit for its columns may also have taken it out of its queries.
void CZelDBNotificationManager::_verifyUnreadableObject(novix::CTransaction& a_oTransaction, const CChange& a_oChange,
                                                        CZelVirtualObjectInfo& a_oObject, CZelDropList& a_vDropList)
{
    // The deletion of one that is gone is still on its way.
    if (novix::CObj l_oStored; !a_oTransaction.FindByUid(l_oStored, a_oObject.getMainUid()))
        return;
    // The blank object has only its class and UID set here and stands in for the content that
    // could not be read.
    const auto l_spBlank =
        m_spFramework->get(&IZelFramework::getZelClient)->createBlankObject(a_oObject.getClassName());
    l_spBlank->setUid(a_oObject.getMainUid());
    a_oObject._notify(a_oTransaction, l_spBlank, a_vDropList, a_oChange.m_spChangeSet);
}

void CZelDBNotificationManager::_handleQueryCompliance(const CChange& a_oChange)
{
    // One reader serves all queries of this change, as they all look at the same change set.
    CZelLiveObjectReader l_oReader(*m_spFramework, m_sDBName, a_oChange.m_spChangeSet);
    for (auto [l_itQuery, l_itEnd] = m_mmTable2Queries.equal_range(a_oChange.m_sTable); l_itQuery != l_itEnd;
         ++l_itQuery)
    {
        try
        {
            // The rows of a count are no objects: it has been reset instead.
            if (!l_itQuery->second->isCountQuery())
                _checkCompliance(*l_itQuery->second, l_oReader, a_oChange);
        }
        catch (const std::exception& l_oException)
        {
            // One query whose test fails must not keep the change from the others.
            ZEL_TRACE(1, "%s --> ERROR: %s", kHandleCompliance, l_oException.what());
        }
    }
}

// Tests one query that is not a count. Members are not tested against the condition again: one
// that no longer fits is dealt with by the dependents step, which has already run.
void CZelDBNotificationManager::_checkCompliance(IZelLiveQueryEntity& a_oQuery, CZelLiveObjectReader& a_oReader,
                                                 const CChange& a_oChange)
{
    const auto& l_sUid = a_oChange.m_sUid;
    const auto& l_spDefinition = a_oQuery.getQueryDefinition();
    const auto l_fTrace = [&](const char* a_szVerdict) {
        ZEL_TRACE(3, "%s--> Object with UID %s from table %s %s query [%s]", kHandleCompliance, l_sUid,
                  a_oChange.m_sTable, a_szVerdict,
                  l_spDefinition->isCodeQuery() ? l_spDefinition->getQueryHandlerId()
                                                : l_spDefinition->getEmbeddedCondition());
    };

    ZEL_TRACE(3, "%s--> checking compliance with query [%s]", kHandleCompliance, l_spDefinition->getQueryId());
    if (a_oQuery.isObjectInQuery(l_sUid))
    {
        l_fTrace("is already in");
        // A member has to be read again only if the operands differ in their columns, since the
        // change may have moved it from one operand to another.
        if (CZelLiveObjectReader::hasUnevenOperands(l_spDefinition))
            offerRow(a_oQuery, a_oReader, l_sUid);
    }
    else if (complyWithQuery(l_spDefinition, l_sUid, a_oChange.m_spChangeSet))
    {
        l_fTrace("complies with");
        offerRow(a_oQuery, a_oReader, l_sUid);
    }
    else
        l_fTrace("does not comply with");
}
