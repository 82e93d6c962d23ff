#pragma once

#include "IZelLiveObjectNotifMsgSender.h"
#include "IZelLiveQueryEntity.h"
#include "IZelPagedLiveQueryEntity.h"
#include "db/Notifications.h"

class CZelSharedChange;

/// The live entities of one view of one database. Failures are vxzel::CZelException.
struct IZelDBNotificationManager : vxIUnknown
{
    virtual void addLiveObject(const CZelVirtualObjectInfoSP& a_spObject,
                               const IZelLiveObjectNotifMsgSenderSP& a_spSender, vxzel::CZelString& a_sLiveID) = 0;

    /// Takes the sender's session off the object, and drops the object when nobody watches it. A dummy sender stands
    /// for no session. Throws for an unknown id.
    virtual void removeLiveObject(const vxzel::CZelString& a_sLiveID,
                                  const IZelLiveObjectNotifMsgSenderSP& a_spSender) = 0;

    /// A sender joins a running live query of the same key, which has no use for the results. Answers the live query
    /// that it made, and none when the sender joined one.
    virtual IZelLiveQueryEntitySP addLiveQuery(const IZelQueryDefinitionSP& a_spQuery,
                                               const std::vector<CZelVirtualObjectInfoSP>& a_vResults,
                                               const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                               vxzel::CZelString& a_sLiveID) = 0;

    // Like removeLiveObject, but an unknown query id is only traced.
    virtual void removeLiveQuery(const vxzel::CZelString& a_sLiveID,
                                 const IZelLiveQueryNotifMsgSenderSP& a_spSender) = 0;
    virtual void removePagedQuery(const vxzel::CZelString& a_sPagedQueryID,
                                  const IZelLiveQueryNotifMsgSenderSP& a_spSender) = 0;
    virtual void removePagedQueryPage(const vxzel::CZelString& a_sPagedQueryID, const vxzel::CZelString& a_sPageID) = 0;

    /// Erases every sender of the session without a message. It costs only as much as that session holds.
    virtual void sessionDisconnected(const CkrsetSP& a_spClientSet) = 0;
    virtual bool hasLiveEntities() const = 0;

    /// Brings the entities up to date with one change, as the view reads by now. No request may be running.
    /// `a_oShared` is what the other listeners of the change have worked out so far.
    virtual void handleNoviNotification(const CObjAudit& a_oAudit, CSrvDbMgr& a_oDatabase,
                                        const CkrsetSP& a_spChangeSet, CZelSharedChange& a_oShared) = 0;

    /// Empty unless the id is that of a paged query.
    virtual IZelPagedLiveQueryEntitySP getPagedQuery(const vxzel::CZelString& a_sPagedQueryID) const = 0;

    /// Always makes a new one.
    virtual void addPagedQuery(const IZelQueryDefinitionSP& a_spQuery, const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                               vxzel::CZelString& a_sPagedQueryID) = 0;
};

using IZelDBNotificationManagerSP = vxatlCComPtr<IZelDBNotificationManager>;
