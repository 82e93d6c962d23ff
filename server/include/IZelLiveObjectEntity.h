#pragma once

#include "CZelLiveObjectKey.h"
#include "CZelNotifMsgSenders.h"
#include "IZelLiveObjectListener.h"
#include "IZelLiveObjectNotifMsgSender.h"

/// One object kept live: for the sessions that asked for it, through their senders, and for the queries and pages that
/// hold it, through their listeners. Failures are vxzel::CZelException.
struct IZelLiveObjectEntity : IZelLiveEntity
{
    virtual const CZelVirtualObjectInfoSP& getVirtualObjectInfo() const = 0;

    /// The path by which the object reaches another one; throws when it does not.
    virtual const vxzel::CZelString& getDerefFieldPath(const vxzel::CZelString& a_sUid) const = 0;

    /// The key is the id of a query. An empty listener hears nothing, but counts as one.
    virtual void registerListener(const vxzel::CZelString& a_sKey, const IZelLiveObjectListenerSP& a_spListener) = 0;
    virtual void unregisterListener(const vxzel::CZelString& a_sKey) = 0;
    virtual bool hasListeners() const = 0;
    virtual bool hasListener(const vxzel::CZelString& a_sKey) const = 0;

    /// A session that has a sender here keeps that one.
    virtual void addNotifMessageSender(const IZelLiveObjectNotifMsgSenderSP& a_spSender) = 0;

    /// Throws when the session has none. A marked sender sends no "end_message".
    virtual void eraseNotifMessageSender(const std::string& a_sPlexaSessionID, bool a_bMarkLastMessageSent) = 0;
    virtual bool hasNotifMessageSenders() const = 0;
    virtual bool hasNotifMessageSender(const std::string& a_sPlexaSessionID) const = 0;
    virtual const CZelNotifMsgSenders<IZelLiveObjectNotifMsgSender>& getNotifMessageSenders() const = 0;

    virtual const CZelLiveObjectKey& getKey() const = 0;

    /// Stops following the object and lets go of every sender and listener. The manager calls it when it drops the
    /// entity, which a page may hold for longer.
    virtual void retire() = 0;

    bool isWatched() const { return hasNotifMessageSenders() || hasListeners(); }
};

using IZelLiveObjectEntitySP = vxatlCComPtr<IZelLiveObjectEntity>;
