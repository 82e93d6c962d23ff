#pragma once

#include "CZelLockedDependents.h"
#include "CZelSessValidationEntry.h"
#include "IZelClientConnectionStateListener.h"
#include "IZelOSMObjectHandler.h"
#include "IZelObjectStorageManager.h"

namespace vxzelserver
{
class CZelClientConnectionStateDispatcher;
}

/// Leaves the mapping of each class onto the database to that class's IZelOSMObjectHandler, and adds what all classes
/// share: finding the object, its virtual object information, locks, live registration, triggers and sessions.
class CZelObjectStorageManager final
    : public vxatlCComObjectRootEx<IZelObjectStorageManager, vxzelserver::IZelClientConnectionStateListener>
{
public:
    CZelObjectStorageManager(vxzelserver::CZelClientConnectionStateDispatcher& a_oDispatcher,
                             const IZelFrameworkSP& a_spFramework);
    ~CZelObjectStorageManager() override;

    vxStatus init();

    void registerTriggerHandler(vxzelserver::IZelOSMPreObjectUpdateTriggerHandlerSP a_spHandler,
                                const vxzel::CZelString& a_sCondition) override;

    // Fetching
    vxStatus getObjectByUid(std::string_view a_sUid, const CZelFetchOptions& a_oOptions, CZelFetchedObject& a_oFetched,
                            CZelFailure& a_oFailure) override;
    vxStatus getObjectByName(std::string_view a_sName, std::string_view a_sTable, const CZelFetchOptions& a_oOptions,
                             CZelFetchedObject& a_oFetched, CZelFailure& a_oFailure) override;
    CZelFetchedObject getObjByUid(std::string_view a_sUid, const CZelFetchOptions& a_oOptions,
                                  const CZelVirtualObjectInfoSP& a_spInfo) override;
    CZelFetchedObject getObject(std::string_view a_sUid, const CZelFetchOptions& a_oOptions) override;
    void getObjContainerByUids(novix::CQueryResult& a_oRows, const vxzel::CZelString& a_sClassName, bool a_bLock,
                               CZelVirtualObjectInfoRecordsSP* a_pRecords, vxzel::CZelVectObjectContainer& a_oContainer,
                               std::vector<CZelVirtualObjectInfoSP>& a_vInfos) override;

    // Writing
    vxzel::IZelObjectSP updateObject(const vxzel::CZelString& a_sClassName, const vxzel::CZelString& a_sXml,
                                     const vxzel::CZelValidationInputParametersSP& a_spInput,
                                     vxzel::IZelResultContainerSP& a_spResults, EZelAfterUpdate a_eAfter) override;
    vxzel::IZelObjectSP updateObject(vxzel::IZelObjectSP a_spObject,
                                     const vxzel::CZelValidationInputParametersSP& a_spInput,
                                     vxzel::IZelResultContainerSP& a_spResults, EZelAfterUpdate a_eAfter) override;
    vxzel::IZelObjectSP updateObject(vxzel::IZelObjectSP a_spObject, EZelAfterUpdate a_eAfter) override;
    vxStatus updateObject(std::string_view a_sClassName, const vxzel::CZelString& a_sXml, EZelAfterUpdate a_eAfter,
                          CZelFailure& a_oFailure) override;
    vxStatus updateObject(std::string_view a_sUid, vxzel::IZelObjectSP& a_spObject, EZelAfterUpdate a_eAfter,
                          CZelFailure& a_oFailure) override;
    void deleteObject(std::string_view a_sUid) override;
    vxStatus deleteObject(std::string_view a_sUid, CZelFailure& a_oFailure) override;

    // Locks
    vxStatus lockObject(std::string_view a_sUid, std::string_view a_sClassName, CZelFailure& a_oFailure) override;
    vxStatus unlockObject(std::string_view a_sUid, std::string_view a_sClassName, CZelFailure& a_oFailure) override;
    void unlockVirtualObject(const std::vector<CZelVirtualObjectInfoSP>& a_vInfos) override;
    vxStatus isTableGlobalLocked(const std::string& a_sDbName, const std::string& a_sTable,
                                 vxzel::CZelString& a_sLockOwner) override;
    vxStatus kickObjectLockers(std::string_view a_sUid, const CNovixServerAdapterSP& a_spAdapter,
                               std::string_view a_sClassName, const CkrsetSP& a_spClientSet,
                               IZelSessionsChannelsManager& a_oChannels, CZelFailure& a_oFailure) override;
    vxStatus kickTableLockers(std::string_view a_sTable, const CNovixServerAdapterSP& a_spAdapter,
                              const CkrsetSP& a_spClientSet, IZelSessionsChannelsManager& a_oChannels,
                              CZelFailure& a_oFailure) override;

    // Sessions
    vxStatus Connected(const CkrsetSP& a_spClientSet) override;
    vxStatus Disconnected(const CkrsetSP& a_spClientSet) override;
    vxStatus saveSession(const CkrsetSP& a_spClientSet, const std::string& a_sDbName,
                         const CNovixServerAdapterSP& a_spAdapter,
                         const vxzel::CZelValidationInputParametersSP& a_spInput,
                         vxzel::IZelResultContainerSP& a_spResults, CZelFailure& a_oFailure) override;
    vxStatus rollbackSession(const CkrsetSP& a_spClientSet, const std::string& a_sDbName,
                             CZelFailure& a_oFailure) override;

private:
    friend struct CZelSessionsTestPeer;

    /// A UID, or a name with its table.
    struct CObjectKey
    {
        std::string_view text;
        std::string_view table;
        bool byUid = true;
    };

    vxStatus _requireInitialized(const char* a_szComplaint, CZelFailure& a_oFailure) const;
    novix::CTransaction& _getNovixTransaction() const;
    const std::string& _getDbName() const;
    const std::string& _getSessionId() const;
    CZelVirtualObjectInfoSP _newInfo() const;

    vxStatus _getHandlerObjByType(const vxzel::CZelString& a_sClassName, IZelOSMObjectHandlerSP& a_spHandler) const;
    /// An empty `a_sClassName` becomes the default class of the database class, when that has one.
    vxStatus _getHandlerObjByType(const vxzel::CZelString& a_sDbClassName, vxzel::CZelString& a_sClassName,
                                  IZelOSMObjectHandlerSP& a_spHandler) const;
    vxzelserver::EZelTriggerResult _runPreUpdateTriggers(const vxzel::IZelObjectSP& a_spObject) const;

    vxStatus getObjectUsingNovix(const CObjectKey& a_oKey, novix::CObj& a_oStored, CZelFailure& a_oFailure) const;
    /// Describes the object in `a_spInfo`, the digest of its content included. With none, in an information of the
    /// fetch's own, which has the digest only when the object is live: nothing else reads it.
    vxStatus _getObject(const CObjectKey& a_oKey, const CZelFetchOptions& a_oOptions, CZelVirtualObjectInfoSP a_spInfo,
                        CZelFetchedObject& a_oFetched, CZelFailure& a_oFailure);
    vxStatus _buildObject(const novix::CObj& a_oStored, std::string_view a_sClassName,
                          const CZelVirtualObjectInfoSP& a_spInfo, bool a_bWithDigest, vxzel::IZelObjectSP& a_spObject,
                          CZelFailure& a_oFailure) const;
    /// A fetch for the sake of the information alone.
    vxStatus _readInfo(std::string_view a_sUid, std::string_view a_sClassName, const CZelVirtualObjectInfoSP& a_spInfo,
                       CZelFailure& a_oFailure);
    vxStatus _registerLiveObject(const CZelVirtualObjectInfoSP& a_spInfo, IZelLiveObjectNotifMsgSender* a_pSender,
                                 CZelFetchedObject& a_oFetched, CZelFailure& a_oFailure);

    vxStatus _updateObject(std::string_view a_sUid, vxzel::IZelObjectSP& a_spObject, EZelAfterUpdate a_eAfter,
                           CZelFailure& a_oFailure);
    vxStatus _lockStoredObject(std::string_view a_sUid, CZelFailure& a_oFailure);
    vxStatus _deleteObject(std::string_view a_sUid, CZelFailure& a_oFailure);

    vxStatus _virtualObjectLock(const CZelVirtualObjectInfoSP& a_spInfo, CZelFailure& a_oFailure);
    vxStatus _virtualObjectLock(EZelLockMode a_eMode, const CZelVirtualObjectInfoSP& a_spInfo, bool& a_bLocked,
                                CZelFailure& a_oFailure);
    void _virtualObjectUnLock(const CZelVirtualObjectInfoSP& a_spInfo);
    /// Releases each object and the dependents that it names or that the session's locks of it took, as far as the
    /// session holds them.
    void _releaseWhatIsHeld(const std::vector<CZelVirtualObjectInfoSP>& a_vInfos);
    void _releaseIfHeld(const std::string& a_sUid);
    vxStatus _extractObjectLockerInfo(const std::string& a_sDbName, std::string_view a_sUid,
                                      vxzel::CZelString& a_sText);

    CZelSessValidationEntrySP _getSessValidationEntry(const std::string& a_sServerSessionID,
                                                      const std::string& a_sClientSessionID);
    CZelSessValidationEntrySP _findEntryToValidate(const std::string& a_sServerSessionID,
                                                   const std::string& a_sClientSessionID);

    vxzelserver::IZelServerConfigManagerSP m_spServerConfigManager;
    IZelServerNotificationManagerSP m_spNotificationManager;
    tag_vxGUID m_oDefaultHandlerId;
    vxzel::IZelClientSP m_spZelClient;
    bool m_bInitialized = false;
    /// By the id of the client's connection.
    std::map<std::string, CZelSessValidationEntrySP> m_moSessValidationEntries;
    CZelLockedDependents m_oLockedDependents;
    std::vector<vxzelserver::IZelOSMPreObjectUpdateTriggerHandlerSP> m_vTriggerHandlers;
    vxzelserver::IZelTransactionManagerSP m_spTransactionManager;
    IZelFrameworkSP m_spFramework;
};
