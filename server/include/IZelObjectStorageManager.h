#pragma once

#include "CZelFailure.h"
#include "CZelVirtualObjectInfo.h"
#include "IZelFramework.h"
#include "IZelOSMPreObjectUpdateTriggerHandler.h"
#include "db/Transaction.h"
#include "framework/Containers.h"

struct IZelLiveObjectNotifMsgSender;

enum class EZelLockMode
{
    ReadOnly = 0,
    /// A lock that fails, fails the fetch.
    Writable = 1,
    /// A lock that fails leaves the object unlocked, and the reason in the failure.
    TryWritable = 2
};

/// What becomes of an object's lock once it is stored.
enum class EZelAfterUpdate
{
    /// A new object is locked for the session that made it.
    KeepLock,
    Unlock
};

/// How to fetch an object: `{.className = "host", .lockMode = EZelLockMode::Writable}`. It holds nothing.
struct CZelFetchOptions
{
    /// Empty for the default class of what is stored.
    std::string_view className;
    EZelLockMode lockMode = EZelLockMode::ReadOnly;
    /// Registers the object as a live object of the session of `sender`.
    bool live = false;
    /// Has no effect.
    bool dereferenceAll = false;
    IZelLiveObjectNotifMsgSender* sender = nullptr;
};

struct CZelFetchedObject
{
    vxzel::IZelObjectSP object;
    /// Empty unless the object is live.
    vxzel::CZelString liveId;
    bool locked = false;
};

/// Reads, stores, deletes and locks framework objects, in the default transaction, which it never commits.
/// An operation with a CZelFailure answers a status; one without throws vxzel::CZelException.
struct IZelObjectStorageManager : vxIUnknown
{
    virtual vxStatus getObjectByUid(std::string_view a_sUid, const CZelFetchOptions& a_oOptions,
                                    CZelFetchedObject& a_oFetched, CZelFailure& a_oFailure) = 0;

    /// Appends an object and an information for each remaining row. A failure leaves those of the earlier rows, but
    /// with `a_bLock` it unlocks everything in `a_vInfos` and empties it: the caller has nothing left to unlock.
    /// With `a_pRecords` and without `a_bLock`, the container of forms takes the rows to make as its record set is
    /// written (CZelVectObjectContainer::takeRowsAsWritten), and the records of their information come in
    /// `a_pRecords` as they are made; none are appended.
    virtual void getObjContainerByUids(novix::CQueryResult& a_oRows, const vxzel::CZelString& a_sClassName,
                                       bool a_bLock, CZelVirtualObjectInfoRecordsSP* a_pRecords,
                                       vxzel::CZelVectObjectContainer& a_oContainer,
                                       std::vector<CZelVirtualObjectInfoSP>& a_vInfos) = 0;

    /// Fills the caller's information, which already names the database.
    virtual CZelFetchedObject getObjByUid(std::string_view a_sUid, const CZelFetchOptions& a_oOptions,
                                          const CZelVirtualObjectInfoSP& a_spInfo) = 0;

    virtual vxStatus getObjectByName(std::string_view a_sName, std::string_view a_sTable,
                                     const CZelFetchOptions& a_oOptions, CZelFetchedObject& a_oFetched,
                                     CZelFailure& a_oFailure) = 0;

    /// These two validate first, leave the findings in `a_spResults`, and answer the object as stored.
    virtual vxzel::IZelObjectSP updateObject(const vxzel::CZelString& a_sClassName, const vxzel::CZelString& a_sXml,
                                             const vxzel::CZelValidationInputParametersSP& a_spInput,
                                             vxzel::IZelResultContainerSP& a_spResults, EZelAfterUpdate a_eAfter) = 0;
    virtual vxzel::IZelObjectSP updateObject(vxzel::IZelObjectSP a_spObject,
                                             const vxzel::CZelValidationInputParametersSP& a_spInput,
                                             vxzel::IZelResultContainerSP& a_spResults, EZelAfterUpdate a_eAfter) = 0;
    /// Answers the object as stored.
    virtual vxzel::IZelObjectSP updateObject(vxzel::IZelObjectSP a_spObject, EZelAfterUpdate a_eAfter) = 0;
    virtual vxStatus updateObject(std::string_view a_sClassName, const vxzel::CZelString& a_sXml,
                                  EZelAfterUpdate a_eAfter, CZelFailure& a_oFailure) = 0;
    virtual vxStatus updateObject(std::string_view a_sUid, vxzel::IZelObjectSP& a_spObject, EZelAfterUpdate a_eAfter,
                                  CZelFailure& a_oFailure) = 0;

    virtual void deleteObject(std::string_view a_sUid) = 0;
    virtual vxStatus deleteObject(std::string_view a_sUid, CZelFailure& a_oFailure) = 0;

    /// Locks the object and its dependents, all or none. The class name may be empty.
    virtual vxStatus lockObject(std::string_view a_sUid, std::string_view a_sClassName, CZelFailure& a_oFailure) = 0;
    /// Throws when the session does not hold the lock.
    virtual vxStatus unlockObject(std::string_view a_sUid, std::string_view a_sClassName, CZelFailure& a_oFailure) = 0;
    virtual void unlockVirtualObject(const std::vector<CZelVirtualObjectInfoSP>& a_vInfos) = 0;

    /// Appends the holder of the table's lock to `a_sLockOwner`; nothing when the table is free.
    virtual vxStatus isTableGlobalLocked(const std::string& a_sDbName, const std::string& a_sTable,
                                         vxzel::CZelString& a_sLockOwner) = 0;

    virtual CZelFetchedObject getObject(std::string_view a_sUid, const CZelFetchOptions& a_oOptions = {}) = 0;

    /// The only condition is "any". A handler stays registered for good.
    virtual void registerTriggerHandler(vxzelserver::IZelOSMPreObjectUpdateTriggerHandlerSP a_spHandler,
                                        const vxzel::CZelString& a_sCondition) = 0;

    /// Ends the sessions that hold the object or a dependent; none of them unless the client may end them all.
    virtual vxStatus kickObjectLockers(std::string_view a_sUid, const CNovixServerAdapterSP& a_spAdapter,
                                       std::string_view a_sClassName, const CkrsetSP& a_spClientSet,
                                       IZelSessionsChannelsManager& a_oChannels, CZelFailure& a_oFailure) = 0;
    virtual vxStatus kickTableLockers(std::string_view a_sTable, const CNovixServerAdapterSP& a_spAdapter,
                                      const CkrsetSP& a_spClientSet, IZelSessionsChannelsManager& a_oChannels,
                                      CZelFailure& a_oFailure) = 0;

    /// Validates the objects recorded for the client's session, then saves its draft.
    virtual vxStatus saveSession(const CkrsetSP& a_spClientSet, const std::string& a_sDbName,
                                 const CNovixServerAdapterSP& a_spAdapter,
                                 const vxzel::CZelValidationInputParametersSP& a_spInput,
                                 vxzel::IZelResultContainerSP& a_spResults, CZelFailure& a_oFailure) = 0;
    virtual vxStatus rollbackSession(const CkrsetSP& a_spClientSet, const std::string& a_sDbName,
                                     CZelFailure& a_oFailure) = 0;
};
