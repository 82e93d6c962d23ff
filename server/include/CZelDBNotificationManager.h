#pragma once

#include "CZelUidIndex.h"
#include "IZelDBNotificationManager.h"
#include "IZelFramework.h"
#include "IZelLiveObjectEntity.h"
#include "IZelVirtualObjectListener.h"

#include <map>
#include <optional>
#include <set>

class CZelLiveObjectReader;
struct IZelLiveQueryEntity;

/// Owns the live entities of one edit session in one database, or of all connections there that have no edit session,
/// and listens to the changes of that view.
class CZelDBNotificationManager final : public vxatlCComObjectRootEx<IZelDBNotificationManager>
{
public:
    /// `a_sName` is the id of the edit session, or empty.
    CZelDBNotificationManager(IZelFrameworkSP a_spFramework, std::string a_sDbName, bool a_bPrivate,
                              std::string a_sName);
    ~CZelDBNotificationManager() override;

    vxStatus _registerAsNoviDBListener(const std::string& a_sSoapToken);

    bool isPrivate() const { return m_bPrivate; }
    const std::string& getName() const { return m_sName; }

    void addLiveObject(const CZelVirtualObjectInfoSP& a_spObject, const IZelLiveObjectNotifMsgSenderSP& a_spSender,
                       vxzel::CZelString& a_sLiveID) override;
    void removeLiveObject(const vxzel::CZelString& a_sLiveID,
                          const IZelLiveObjectNotifMsgSenderSP& a_spSender) override;
    IZelLiveQueryEntitySP addLiveQuery(const IZelQueryDefinitionSP& a_spQuery,
                                       const std::vector<CZelVirtualObjectInfoSP>& a_vResults,
                                       const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                       vxzel::CZelString& a_sLiveID) override;
    void removeLiveQuery(const vxzel::CZelString& a_sLiveID, const IZelLiveQueryNotifMsgSenderSP& a_spSender) override;
    void removePagedQuery(const vxzel::CZelString& a_sPagedQueryID,
                          const IZelLiveQueryNotifMsgSenderSP& a_spSender) override;
    void removePagedQueryPage(const vxzel::CZelString& a_sPagedQueryID, const vxzel::CZelString& a_sPageID) override;
    void sessionDisconnected(const CkrsetSP& a_spClientSet) override;
    bool hasLiveEntities() const override;
    void handleNoviNotification(const CObjAudit& a_oAudit, CSrvDbMgr& a_oDatabase, const CkrsetSP& a_spChangeSet,
                                CZelSharedChange& a_oShared) override;
    IZelPagedLiveQueryEntitySP getPagedQuery(const vxzel::CZelString& a_sPagedQueryID) const override;
    void addPagedQuery(const IZelQueryDefinitionSP& a_spQuery, const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                       vxzel::CZelString& a_sPagedQueryID) override;

    // For the live entities.
    /// The live object of that key, which is made when there is none. The query may be null.
    IZelLiveObjectEntitySP _addLiveObjectToTables(const CZelVirtualObjectInfoSP& a_spObject,
                                                  const IZelQueryDefinition* a_pQuery);
    /// Whether the query, or one of its pages, holds the object under the key that this information gives.
    bool isRowOfQuery(const CZelVirtualObjectInfo& a_oObject, const IZelLiveQueryEntityBase& a_oQuery) const;
    /// Throws for an unknown key.
    void removeLiveObjectFromTables(const CZelLiveObjectKey& a_oKey);
    void registerVirtualObject(const CZelLiveObjectKey& a_oKey, const CZelVirtualObjectInfoSP& a_spObject);
    CZelVirtualObjectInfoSP findVirtualObjectInfo(const CZelLiveObjectKey& a_oKey) const;
    void unregisterVirtualObject(const CZelLiveObjectKey& a_oKey);
    bool complyWithQuery(const IZelQueryDefinitionSP& a_spQuery, const std::string& a_sUid,
                         const CkrsetSP& a_spChangeSet);

    /// Who holds what, as the tables say: for a check against what the sessions asked for.
    struct CHoldings
    {
        /// The ids of the entities on which each session has senders; a session without any is left out.
        std::map<std::string, std::set<vxzel::CZelString>> m_moSessions;
        /// Who hears of a change to each UID: the live objects with senders, and the queries that have it as a row.
        std::map<std::string, std::multiset<vxzel::CZelString>> m_moUids;
        /// The live queries to which each table's changes are offered.
        std::map<vxzel::CZelString, std::multiset<vxzel::CZelString>> m_moTables;
    };

    /// Walks every table, and throws where two of them disagree or an entity is left that nobody holds.
    CHoldings getHoldings() const;

    static vxzel::CZelString makeDBNotifMgrKey(std::string_view a_sDbName, bool a_bPrivate, std::string_view a_sName);
    static const char* getSideName(bool a_bPrivate) { return a_bPrivate ? "private" : "public"; }

    // Ids are counted across all managers, and recognised without regard to case.
    static vxzel::CZelString makeLiveObjectId();
    static vxzel::CZelString makeLiveQueryId();
    static vxzel::CZelString makePagedQueryId();
    static bool isLiveObjectId(std::string_view a_sID);
    static bool isPagedQueryId(std::string_view a_sID);

private:
    // Each entity remembers its places in the indexes, so removing one searches nothing.
    using CTableIndex = std::multimap<vxzel::CZelString, IZelLiveQueryEntity*>;
    using CQueryKeyIndex = std::map<CZelLiveObjectKey, vxzel::CZelString>;

    /// A live object's virtual object, which it files here while it is made; the entry is then filed under its key.
    struct CVirtualObjectEntry
    {
        CZelVirtualObjectInfoSP m_spObject;
        CZelUidIndex::CPlaces m_oUids;
        /// Null until the live object is filed, and again once it goes. m_moOid2LiveObjEntities holds it.
        IZelLiveObjectEntity* m_pEntity = nullptr;
    };

    struct CQueryEntry
    {
        IZelLiveQueryEntityBaseSP m_spEntity;
        // A paged query stands in neither index.
        std::optional<CQueryKeyIndex::iterator> m_itKey;
        std::vector<CTableIndex::iterator> m_vTables;
    };

    /// The ids of the entities on which one session has senders.
    struct CSessionEntities
    {
        std::set<vxzel::CZelString> m_soQueries;
        std::set<vxzel::CZelString> m_soObjects;
    };

    struct CChange;

    void _initNotListening();
    void _unregisterNoviDBListener();

    IZelLiveObjectEntitySP _findLiveObject(const CZelLiveObjectKey& a_oKey) const;
    IZelLiveObjectEntitySP createLiveObjectEntity(const CZelVirtualObjectInfoSP& a_spObject,
                                                  const CZelLiveObjectKey& a_oKey);
    void _updateNoviDependentUids(const CZelVirtualObjectInfo& a_oObject, const CZelLiveObjectKey& a_oKey);
    IZelLiveQueryEntitySP _createLiveQuery(const CZelLiveObjectKey& a_oKey, const IZelQueryDefinitionSP& a_spQuery,
                                           const std::vector<CZelVirtualObjectInfoSP>& a_vResults,
                                           const IZelLiveQueryNotifMsgSenderSP& a_spSender);
    void _bindSender(IZelLiveQueryNotifMsgSender& a_oSender, const vxzel::CZelString& a_sID);
    bool _removeQuery(const vxzel::CZelString& a_sID, const IZelLiveQueryNotifMsgSender& a_oSender);
    void _traceUnusedEntities(const std::string& a_sSession) const;
    void _leaveQuery(const std::string& a_sSession, const vxzel::CZelString& a_sID);
    void _leaveObject(const std::string& a_sSession, const vxzel::CZelString& a_sID);

    // In CZelDBNotificationManager_Holdings.cpp.
    void _holdObjects(CHoldings& a_oHoldings) const;
    void _holdQueries(CHoldings& a_oHoldings) const;
    void _holdSessions(CHoldings& a_oHoldings) const;

    // In CZelDBNotificationManager_Changes.cpp.
    static bool _extractAuditInfo(const CObjAudit& a_oAudit, CChange& a_oChange);
    void _traceTableMatch(const std::string& a_sTable) const;
    void _resetCountQueries(const std::string& a_sTable);
    void _handleDependents(novix::CTransaction& a_oTransaction, const CChange& a_oChange);
    void _handleNoviDeleteNotification(CZelVirtualObjectInfo& a_oObject, const CZelLiveObjectKey& a_oKey,
                                       CZelDropList& a_vDropList);
    void _handleNoviUpdateOrRenameNotification(novix::CTransaction& a_oTransaction, const CChange& a_oChange,
                                               CZelVirtualObjectInfo& a_oObject, const CZelLiveObjectKey& a_oKey,
                                               CZelDropList& a_vDropList);
    void _verifyUnreadableObject(novix::CTransaction& a_oTransaction, const CChange& a_oChange,
                                 CZelVirtualObjectInfo& a_oObject, CZelDropList& a_vDropList);
    void _dropLiveObjects(const CZelDropList& a_vDropList);
    void _handleQueryCompliance(const CChange& a_oChange);
    void _checkCompliance(IZelLiveQueryEntity& a_oQuery, CZelLiveObjectReader& a_oReader, const CChange& a_oChange);

    std::string m_sDBName;
    bool m_bPrivate;
    bool m_bNotListening = false;
    std::string m_sName;
    CSrvNotifyManager* m_pNotifyManager = nullptr;
    /// While a change is handled, and only when this view may share its work.
    CZelSharedChange* m_pShared = nullptr;
    std::uint32_t m_uListenerId = 0;
    IZelFrameworkSP m_spFramework;

    /// Has each entry of m_moLiveObjKey2VOInfo under its main UID and its dependent UIDs.
    CZelUidIndex m_oUid2LiveObjKeys;
    /// The live objects by key, each with its virtual object and its places in the UID index.
    std::map<CZelLiveObjectKey, CVirtualObjectEntry> m_moLiveObjKey2VOInfo;
    /// Each under its own id, which does not change while it is filed.
    std::map<std::string_view, IZelLiveObjectEntitySP> m_moOid2LiveObjEntities;
    std::map<vxzel::CZelString, CQueryEntry> m_moOid2LiveQueries;
    CQueryKeyIndex m_moQueryKey2Oid;
    CTableIndex m_mmTable2Queries;
    std::map<std::string, CSessionEntities> m_moSession2Entities;
};
