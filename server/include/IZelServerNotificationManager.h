#pragma once

#include "IZelClientNotificationChannel.h"
#include "IZelFramework.h"
#include "IZelLiveObjectNotifMsgSender.h"
#include "IZelLiveQueryEntity.h"
#include "IZelPagedLiveQueryEntity.h"

/// The entry to live entities and published events. The sender of an operation says whose entity is meant, and on
/// which side of the database. Failures are vxzel::CZelException.
struct IZelServerNotificationManager : vxIUnknown
{
    virtual void addLiveObject(const CZelVirtualObjectInfoSP& a_spObject,
                               const IZelLiveObjectNotifMsgSenderSP& a_spSender, const std::string& a_sDbName,
                               vxzel::CZelString& a_sLiveID) = 0;
    virtual void removeLiveObject(const vxzel::CZelString& a_sLiveID, const IZelLiveObjectNotifMsgSenderSP& a_spSender,
                                  const std::string& a_sDbName) = 0;

    /// The live query keeps the definition, with the condition that its run embedded. Answers the live query that it
    /// made, and none when the sender joined one of the same key, which keeps its own rows.
    virtual IZelLiveQueryEntitySP addLiveQuery(const IZelQueryDefinitionSP& a_spQuery,
                                               const std::vector<CZelVirtualObjectInfoSP>& a_vResults,
                                               const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                               const std::string& a_sDbName, vxzel::CZelString& a_sLiveID) = 0;
    virtual void removeLiveQuery(const vxzel::CZelString& a_sLiveID, const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                 const std::string& a_sDbName) = 0;

    /// Empty when no paged query has the id.
    virtual IZelPagedLiveQueryEntitySP getPagedQuery(const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                                     const std::string& a_sDbName,
                                                     const vxzel::CZelString& a_sPagedQueryID) = 0;

    /// The definition may be empty.
    virtual void addPagedQuery(const IZelQueryDefinitionSP& a_spQuery, const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                               const std::string& a_sDbName, vxzel::CZelString& a_sPagedQueryID) = 0;
    virtual void removePagedQuery(const vxzel::CZelString& a_sPagedQueryID,
                                  const IZelLiveQueryNotifMsgSenderSP& a_spSender, const std::string& a_sDbName) = 0;
    virtual void removePagedQueryPage(const vxzel::CZelString& a_sPagedQueryID, const vxzel::CZelString& a_sPageID,
                                      const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                      const std::string& a_sDbName) = 0;

    /// Ends the session's live entities, its event channel and its subscriptions. Every sender that it lets go is
    /// marked as having sent its last message, the session's permanent one too.
    virtual vxStatus Disconnected(const CkrsetSP& a_spClientSet) = 0;

    /// A session that registers again loses its subscriptions.
    virtual void registerClient(const CkrsetSP& a_spClientSet,
                                vxzelserver::IZelClientNotificationChannelSP a_spChannel) = 0;
    virtual void unregisterClient(const CkrsetSP& a_spClientSet) = 0;

    /// Subscribes a registered session to the listed events, or without a list to all, and answers the subscription id.
    virtual vxzel::CZelString subscribeForNotifications(const CkrsetSP& a_spClientSet,
                                                        const vxzel::CZelString& a_sDbName,
                                                        const vxzel::CZelString& a_sSubject,
                                                        const vxzel::CZelString& a_sTopic,
                                                        const std::vector<vxzel::CZelString>* a_pEvents) = 0;
    virtual void unsubscribeFromNotifications(const CkrsetSP& a_spClientSet,
                                              const vxzel::CZelString& a_sSubscriptionID) = 0;

    /// Always throws.
    virtual void unsupportedOperation() = 0;

    /// Every subscriber gets the event after the next save of any session, and with `a_bAllowSelfNotification` also at
    /// once.
    virtual void publishEvent(const CkrsetSP& a_spClientSet, const vxzel::CZelString& a_sDbName,
                              const vxzel::CZelString& a_sTopic, const vxzel::CZelString& a_sEvent,
                              const vxzel::CZelString& a_sSubject, CkrsetSP a_spParams,
                              bool a_bAllowSelfNotification) = 0;
};
