#include "CZelDBNotificationManager.h"

#include "IZelLiveQueryEntity.h"
#include "IZelObjectStorageManager.h"
#include "IZelQueryDefinition.h"
#include "IZelQueryManager.h"
#include "IZelTransactionManager.h"
#include "base/ScopeExit.h"
#include "vxzel_internal_utils.h"

using vxzel::CZelString;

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

constexpr char kHandleNotification[] = "CZelDBNotificationManager::handleNoviNotification";
constexpr char kHandleCompliance[] = "CZelDBNotificationManager::_handleQueryCompliance";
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
    return "Unknown Notification";
}

/// An object as the default transaction reads it now.
struct CReadObject
{
    vxzel::IZelObjectSP m_spObject;
    CZelVirtualObjectInfoSP m_spInfo;
};

/// Reads objects for one step of a change.
class CObjectReader
{
public:
    CObjectReader(IZelFramework& a_oFramework, const novix::CTransaction& a_oTransaction)
        : m_oFramework(a_oFramework), m_sDbName(a_oTransaction.GetDbAdapter()->GetDbName())
    {}

    /// The same object again. A dynamic one keeps its schema, which in a union is not that of its own result set.
    CReadObject reload(const CZelVirtualObjectInfo& a_oObject)
    {
        if (vxzel::CZelSchemaAttributes::isDynamicSchemaName(a_oObject.getClassName()))
            return _readDynamic(a_oObject.getMainUid(), a_oObject.getClassName(), a_oObject.getResultSet());
        return _readStatic(a_oObject.getMainUid(), a_oObject.getClassName());
    }

    /// The row that a run of the query would make of an object of that table.
    CReadObject readRow(const IZelQueryDefinition& a_oQuery, const std::string& a_sUid, const std::string& a_sTable)
    {
        if (a_oQuery.hasVirtualObjectClassName())
        {
            auto l_oRow = _readStatic(a_sUid, a_oQuery.getVirtualObjectClassName());
            l_oRow.m_spInfo->setClassName(a_oQuery.getVirtualObjectClassName());
            return l_oRow;
        }
        const auto* l_pResultSet = &a_oQuery.getResultSet();
        const auto l_sSchema = m_oFramework.get(&IZelFramework::getQueryManager)->buildSchema(*l_pResultSet);
        a_oQuery.getResultSetForTable(a_sTable, l_pResultSet);
        return _readDynamic(a_sUid, l_sSchema, *l_pResultSet);
    }

private:
    CReadObject _readStatic(const std::string& a_sUid, const CZelString& a_sClassName)
    {
        auto l_spInfo = vxMake<CZelVirtualObjectInfo>(m_sDbName, a_sClassName);
        auto l_oFetched = m_oFramework.get(&IZelFramework::getObjectStorageManager)
                              ->getObjByUid(a_sUid, {.className = a_sClassName}, l_spInfo);
        return {std::move(l_oFetched.object), std::move(l_spInfo)};
    }

    CReadObject _readDynamic(const std::string& a_sUid, const CZelString& a_sSchema,
                             const std::vector<CZelResultSetElement>& a_vResultSet)
    {
        CReadObject l_oRead{m_oFramework.get(&IZelFramework::getZelClient)->createBlankObject(a_sSchema),
                            vxMake<CZelVirtualObjectInfo>(m_sDbName, a_sSchema)};
        m_oFramework.get(&IZelFramework::getQueryManager)
            ->extractDynamicSchemeBasedObject(a_sUid, a_vResultSet, *l_oRead.m_spObject, *l_oRead.m_spInfo, m_oCache);
        return l_oRead;
    }

    IZelFramework& m_oFramework;
    const std::string& m_sDbName;
    CZelObjectCache m_oCache;
};

/// Takes the object into the query and tells its sessions.
void addRow(IZelLiveQueryEntity& a_oQuery, CObjectReader& a_oReader, const std::string& a_sUid,
            const std::string& a_sTable)
{
    const auto& l_oDefinition = *a_oQuery.getQueryDefinition();
    try
    {
        const auto l_oRow = a_oReader.readRow(l_oDefinition, a_sUid, a_sTable);
        a_oQuery.addLiveObjectEntity(l_oRow.m_spInfo);
        a_oQuery.notifyAllSenders(l_oRow.m_spObject, EZelQueryNotification::ObjectAdded);
    }
    catch (const vxzel::CZelException&)
    {
        ZEL_TRACE(1, kNotExtracted, kHandleCompliance,
                  l_oDefinition.hasVirtualObjectClassName() ? "Static" : "Dynamic");
    }
}

} // namespace

void CZelDBNotificationManager::handleNoviNotification(const CObjAudit& a_oAudit, CSrvDbMgr& a_oDatabase,
                                                       const CkrsetSP& a_spChangeSet)
{
    ZEL_TRACE_SCOPE(kHandleNotification);
    CChange l_oChange{a_spChangeSet};
    if (!_extractAuditInfo(a_oAudit, l_oChange))
        return ZEL_TRACE(1, "%s-->Notification Info: --> _extractAuditInfo failed", kHandleNotification);
    if (l_oChange.m_eType < EAuditType::Create || l_oChange.m_eType > EAuditType::Delete)
        return ZEL_TRACE(3, "%s--> skipping audit type %d", kHandleNotification, l_oChange.m_eType);

    if (TdCheckLevelF(3))
        _traceTableMatch(l_oChange.m_sTable);
    if (!m_mmTable2Queries.contains(l_oChange.m_sTable) && !m_mmUid2LiveObjKeys.contains(l_oChange.m_sUid))
        return;

    // After a failed full sync the server has no managers.
    const auto l_spTransactions = m_spFramework->get(&IZelFramework::getTransactionManager);
    if (!l_spTransactions)
        return ZEL_TRACE(0, "%s-->Failed to extract Transaction Manager!", kHandleNotification);

    _resetCountQueries(l_oChange.m_sTable);

    CNovixServerAdapterSP l_spAdapter;
    if (vxFailed(CNovixServerAdapter::Create(l_spAdapter, a_oDatabase, a_spChangeSet)))
        return ZEL_TRACE(1, "%s-->Notification Info: --> Adaptor creation failed", kHandleNotification);

    // A transaction that somebody left behind could show this session another one's draft.
    l_spTransactions->dropTransaction();
    const ScopeExit l_oDrop([&] { l_spTransactions->dropTransaction(); });
    const auto l_spTransaction = l_spTransactions->createTransactionFromAdapter(l_spAdapter, "0", true);

    if (l_oChange.m_eType != EAuditType::Create)
        _handleDependents(l_spTransaction->getNovixTransaction(), l_oChange);
    if (l_oChange.m_eType != EAuditType::Delete)
        _handleQueryCompliance(l_spTransaction->getNovixTransaction(), l_oChange);
}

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
    const auto [l_itFirst, l_itEnd] = m_mmTable2Queries.equal_range(a_sTable);
    if (l_itFirst != l_itEnd)
        return ZEL_TRACE(3, "%s --> table name '%s' first table '%s' last table '%s'", kHandleNotification, a_sTable,
                         l_itFirst->first, l_itEnd == m_mmTable2Queries.end() ? "<end>" : l_itEnd->first.c_str());

    ZEL_TRACE(3, "%s --> table name '%s' not matched map size %d", kHandleNotification, a_sTable,
              m_mmTable2Queries.size());
    for (const auto& l_oEntry : m_mmTable2Queries)
        ZEL_TRACE(3, "%s --> table name '%s' in map", kHandleNotification, l_oEntry.first);
}

void CZelDBNotificationManager::_resetCountQueries(const std::string& a_sTable)
{
    for (auto [l_itQuery, l_itEnd] = m_mmTable2Queries.equal_range(a_sTable); l_itQuery != l_itEnd; ++l_itQuery)
    {
        auto& l_oQuery = *l_itQuery->second;
        ZEL_TRACE(3, "%s --> checking query %s", kHandleNotification, l_oQuery.getID());
        if (!l_oQuery.isCountQuery())
            continue;
        const auto l_spRecord = m_spFramework->get(&IZelFramework::getZelClient)->createObject(kResetRecordClass);
        smartPointerCast<vxzel::CZelObject>(l_spRecord)->setLiveId(l_oQuery.getID());
        l_oQuery.notifyAllSenders(l_spRecord, EZelQueryNotification::QueryReset);
    }
}

void CZelDBNotificationManager::_handleDependents(novix::CTransaction& a_oTransaction, const CChange& a_oChange)
{
    // Reloading changes the index, but every key lives until the drop list is emptied.
    std::vector<const CZelLiveObjectKey*> l_vKeys;
    for (auto [l_itKey, l_itEnd] = m_mmUid2LiveObjKeys.equal_range(a_oChange.m_sUid); l_itKey != l_itEnd; ++l_itKey)
        l_vKeys.push_back(l_itKey->second);

    CZelDropList l_vDropList;
    const ScopeExit l_oDrop([&] { _dropLiveObjects(l_vDropList); });
    for (const auto* l_pKey : l_vKeys)
    {
        ZEL_TRACE(4, "%s-->Searching for Key [%s] in ID2VirtulaObjectInfo", kHandleNotification, l_pKey->getText());
        const auto l_spObject = findVirtualObjectInfo(*l_pKey);
        try
        {
            if (a_oChange.m_eType == EAuditType::Delete && a_oChange.m_sUid == l_spObject->getMainUid())
                _handleNoviDeleteNotification(*l_spObject, *l_pKey, l_vDropList);
            else
                _handleNoviUpdateOrRenameNotification(a_oTransaction, a_oChange, *l_spObject, *l_pKey, l_vDropList);
        }
        catch (const vxzel::CZelException&)
        {
            ZEL_TRACE(1, "%s-->Notification Info: --> failed for Uid", kHandleNotification);
        }
    }
}

void CZelDBNotificationManager::_dropLiveObjects(const CZelDropList& a_vDropList)
{
    for (const auto& l_sKey : a_vDropList)
        if (const CZelLiveObjectKey l_oKey(l_sKey); m_moLiveObjKey2Oid.contains(l_oKey))
            removeLiveObjectFromTables(l_oKey);
}

void CZelDBNotificationManager::_handleNoviDeleteNotification(CZelVirtualObjectInfo& a_oObject,
                                                              const CZelLiveObjectKey& a_oKey,
                                                              CZelDropList& a_vDropList)
{
    const auto l_spEntity = findLiveObject(a_oKey);
    for (const auto& l_spSender : l_spEntity->getNotifMessageSenders())
        m_moSession2Entities[l_spSender->getPlexaSessionID()].m_soObjects.erase(l_spEntity->getID());
    a_oObject._delete(a_vDropList);
}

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
        const auto [l_spReloaded, l_spInfo] = CObjectReader(*m_spFramework, a_oTransaction).reload(a_oObject);

        // Also when the content is the same: a reference may now lead to another object with equal fields.
        if (l_spInfo->getDependentVector() != a_oObject.getDependentVector())
        {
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
    }
}

void CZelDBNotificationManager::_handleQueryCompliance(novix::CTransaction& a_oTransaction, const CChange& a_oChange)
{
    const auto& l_sUid = a_oChange.m_sUid;
    const auto& l_sTable = a_oChange.m_sTable;
    CObjectReader l_oReader(*m_spFramework, a_oTransaction);
    for (auto [l_itQuery, l_itEnd] = m_mmTable2Queries.equal_range(l_sTable); l_itQuery != l_itEnd; ++l_itQuery)
    {
        // The rows of a count are no objects: it has been reset instead.
        auto& l_oQuery = *l_itQuery->second;
        if (l_oQuery.isCountQuery())
            continue;

        const auto& l_spDefinition = l_oQuery.getQueryDefinition();
        const auto l_fTrace = [&](const char* a_szVerdict) {
            ZEL_TRACE(3, "%s--> Object with UID %s from table %s %s query [%s]", kHandleCompliance, l_sUid, l_sTable,
                      a_szVerdict,
                      l_spDefinition->isCodeQuery() ? l_spDefinition->getQueryHandlerId()
                                                    : l_spDefinition->getEmbeddedCondition());
        };
        ZEL_TRACE(3, "%s--> checking compliance with query [%s]", kHandleCompliance, l_spDefinition->getQueryId());
        if (l_oQuery.isObjectInQuery(l_sUid))
            l_fTrace("is already in");
        else if (!complyWithQuery(l_spDefinition, l_sUid, a_oChange.m_spChangeSet))
            l_fTrace("does not comply with");
        else
        {
            l_fTrace("complies with");
            addRow(l_oQuery, l_oReader, l_sUid, l_sTable);
        }
    }
}
