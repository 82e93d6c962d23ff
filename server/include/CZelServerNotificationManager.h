/*
 * Routes live objects, live queries and paged queries to a notification manager chosen per
 * database, and delivers published events to the sessions subscribed to them. Calls for live
 * entities carry a sender and a database name, which serve to look up or make the per-database
 * manager. Events take another path: a session registers a channel and subscribes under keys, a
 * published event finds its subscribers by key, and what waits in the queue goes out after a save.
 * The static callbacks have no instance of their own, so they rely on the chain of managers linked
 * by `m_pPrevious`.
 */
#pragma once

#include "CZelClientConnectionStateDispatcher.h"
#include "IZelDBNotificationManager.h"
#include "IZelServerNotificationManager.h"

#include <map>

/// Owns the per-database notification managers, the client registry and the subscriptions.
///
/// Senders and channels hold their request handlers, which hold this manager: only disconnections free them. Database
/// changes and saves reach the newest manager that exists.
class CZelServerNotificationManager final
    : public vxatlCComObjectRootEx<IZelServerNotificationManager, vxzelserver::IZelClientConnectionStateListener>
{
public:
    // Only the framework is kept in a member; the dispatcher is a plain reference, which no field
    // here holds on to.
    CZelServerNotificationManager(vxzelserver::CZelClientConnectionStateDispatcher& a_oDispatcher,
                                  IZelFrameworkSP a_spFramework);
    // `m_pPrevious` is a raw pointer that keeps nothing alive, so a manager that goes must not
    // stay reachable through the chain.
    ~CZelServerNotificationManager() override;

    // `a_sLiveID` is filled in for the caller, who needs it, with the same sender and database
    // name, to remove the object later.
    void addLiveObject(const CZelVirtualObjectInfoSP& a_spObject, const IZelLiveObjectNotifMsgSenderSP& a_spSender,
                       const std::string& a_sDbName, vxzel::CZelString& a_sLiveID) override;
    void removeLiveObject(const vxzel::CZelString& a_sLiveID, const IZelLiveObjectNotifMsgSenderSP& a_spSender,
                          const std::string& a_sDbName) override;
    // The caller passes in the rows it has already read, and gets back both the entity and, in
    // `a_sLiveID`, its id.
    IZelLiveQueryEntitySP addLiveQuery(const IZelQueryDefinitionSP& a_spQuery,
                                       const std::vector<CZelVirtualObjectInfoSP>& a_vResults,
                                       const IZelLiveQueryNotifMsgSenderSP& a_spSender, const std::string& a_sDbName,
                                       vxzel::CZelString& a_sLiveID) override;
    void removeLiveQuery(const vxzel::CZelString& a_sLiveID, const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                         const std::string& a_sDbName) override;
    IZelPagedLiveQueryEntitySP getPagedQuery(const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                             const std::string& a_sDbName,
                                             const vxzel::CZelString& a_sPagedQueryID) override;
    // Unlike `addLiveQuery` it takes no rows and returns no entity: the caller uses the id with
    // `getPagedQuery`.
    void addPagedQuery(const IZelQueryDefinitionSP& a_spQuery, const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                       const std::string& a_sDbName, vxzel::CZelString& a_sPagedQueryID) override;
    void removePagedQuery(const vxzel::CZelString& a_sPagedQueryID, const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                          const std::string& a_sDbName) override;
    // Drops a single page, so it needs the page's id as well as the query's; `removePagedQuery`
    // takes the whole query.
    void removePagedQueryPage(const vxzel::CZelString& a_sPagedQueryID, const vxzel::CZelString& a_sPageID,
                              const IZelLiveQueryNotifMsgSenderSP& a_spSender, const std::string& a_sDbName) override;
    void unsupportedOperation() override;

    vxStatus Connected(const CkrsetSP& a_spClientSet) override;
    vxStatus Disconnected(const CkrsetSP& a_spClientSet) override;

    // In CZelServerNotificationManager_Events.cpp.
    void registerClient(const CkrsetSP& a_spClientSet,
                        vxzelserver::IZelClientNotificationChannelSP a_spChannel) override;
    void unregisterClient(const CkrsetSP& a_spClientSet) override;
    // Returns the id that `unsubscribeFromNotifications` expects. The events come by pointer, not
    // by reference, so the signature leaves room for a call without a list.
    vxzel::CZelString subscribeForNotifications(const CkrsetSP& a_spClientSet, const vxzel::CZelString& a_sDbName,
                                                const vxzel::CZelString& a_sSubject, const vxzel::CZelString& a_sTopic,
                                                const std::vector<vxzel::CZelString>* a_pEvents) override;
    void unsubscribeFromNotifications(const CkrsetSP& a_spClientSet,
                                      const vxzel::CZelString& a_sSubscriptionID) override;
    void publishEvent(const CkrsetSP& a_spClientSet, const vxzel::CZelString& a_sDbName,
                      const vxzel::CZelString& a_sTopic, const vxzel::CZelString& a_sEvent,
                      const vxzel::CZelString& a_sSubject, CkrsetSP a_spParams, bool a_bAllowSelfNotification) override;

    /// The database's change callback, whose context is a CZelDBNotificationManager. It only schedules a job.
    static void ProxyDbChangeListener(const CObjAuditSP& a_spAudit, CSrvDbMgr& a_oDatabase,
                                      const CkrsetSP& a_spChangeSet, void* a_pContext);

    /// The per-database managers by key, for a check of what they hold.
    const std::map<vxzel::CZelString, IZelDBNotificationManagerSP>& getDBNotificationManagers() const
    {
        // This is the map itself and not a copy: it shows later changes and must not be used after
        // the manager is gone.
        return m_moKey2DBNotifMgr;
    }

    /// Sends the queued events. The daemon finds it by its symbol, and calls it after each save.
    static void OnNOVISaveCB();

private:
    struct CZelDbChangeJob;

    // What is kept for one registered session. Its subscriptions are mirrored in
    // `m_moKey2Subscribers`, so both must change together.
    struct CZelClientRecord
    {
        vxzelserver::IZelClientNotificationChannelSP m_spChannel;
        // Lists the keys of each subscription, so that ending one needs no search through every
        // key. A subscription under three keys has one entry here and three in
        // `m_moKey2Subscribers`.
        std::map<vxzel::CZelString, std::vector<vxzel::CZelString>> m_moSubscription2Keys;
    };

    // Holds ids and no pointers, so an entry keeps no client alive; the channel is found through
    // the session's record.
    struct CSubscriber
    {
        vxzel::CZelString m_sSession;
        // Tells apart several subscriptions of one session under the same key, so that one can be
        // removed without the others.
        vxzel::CZelString m_sSubscriptionID;
    };

    // Being static, it has no manager at hand and must find one when the job runs, which may be
    // after the manager that existed at the time of the change has gone.
    static void OnEventCB(const CZelDbChangeJob& a_oJob);
    void handleNoviNotification(const CZelDbChangeJob& a_oJob);

    /// Empty when there is none.
    IZelDBNotificationManagerSP _findDBNotifMgr(const vxzel::CZelString& a_sKey) const;
    /// Throws in the caller's name when there is none.
    IZelDBNotificationManagerSP _getDBNotifMgr(const char* a_szName, const IZelLiveEntityNotifMsgSender& a_oSender,
                                               const std::string& a_sDbName) const;
    IZelDBNotificationManagerSP _getOrCreateDBNotifMgr(const IZelLiveEntityNotifMsgSender& a_oSender,
                                                       const std::string& a_sDbName);
    // Const, so it cannot file the new manager in `m_moKey2DBNotifMgr`; that step is left to the
    // caller.
    IZelDBNotificationManagerSP _createDBNotifMgr(const IZelLiveEntityNotifMsgSender& a_oSender,
                                                  const std::string& a_sDbName) const;

    // Needs the subscription's keys from the caller, so they must be read before the client's
    // record of them is erased.
    void _removeSubscriber(const vxzel::CZelString& a_sSubscriptionID, const std::vector<vxzel::CZelString>& a_vKeys);
    // The publisher's session is passed along because, without `a_bAllowSelfNotification`, it has
    // to be told apart from the other subscribers.
    void deliverToSubscribers(const krset& a_oMessage, const vxzel::CZelString& a_sKey,
                              const vxzel::CZelString& a_sPublisher, bool a_bAllowSelfNotification);
    void sendNotificationToSession(const vxzel::CZelString& a_sSession, const CkrsetSP& a_spMessage);
    void flushPendingNotifications();

    IZelFrameworkSP m_spFramework;
    std::map<vxzel::CZelString, IZelDBNotificationManagerSP> m_moKey2DBNotifMgr;
    std::map<vxzel::CZelString, CZelClientRecord> m_moSession2Client;
    // The same session can stand more than once under a key, since the vector does not rule out
    // duplicates.
    std::map<vxzel::CZelString, std::vector<CSubscriber>> m_moKey2Subscribers;
    /// Each with its session.
    std::vector<std::pair<vxzel::CZelString, CkrsetSP>> m_loPendingNotifications;
    /// The next older manager that exists.
    CZelServerNotificationManager* m_pPrevious;
};
