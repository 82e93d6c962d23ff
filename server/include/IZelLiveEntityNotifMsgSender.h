#pragma once

#include "framework/FieldPath.h"
#include "framework/Object.h"

/// Carries the messages of a live entity to one session, as further replies to a request that stays open.
/// A message that the daemon refuses is only traced.
struct IZelLiveEntityNotifMsgSender : vxIUnknown
{
    /// The id that the messages carry. A permanent sender keeps the one it has.
    virtual void setLiveID(vxzel::CZelString a_sLiveID) = 0;

    /// From now on it sends nothing, not even the "end_message" of its release.
    virtual void setLastMessageSent() = 0;
    virtual void resetLastMessageSent() = 0;

    // The main UID is not part of these messages.
    virtual void sendDerefAdd(const vxzel::CZelString& a_sMainUid, const vxzel::CZelFieldPath& a_oPath,
                              const vxzel::IZelObjectSP& a_spObject) = 0;
    virtual void sendDerefUpdate(const vxzel::CZelString& a_sMainUid, const vxzel::CZelFieldPath& a_oPath,
                                 const vxzel::IZelObjectSP& a_spObject) = 0;
    virtual void sendDerefDelete(const vxzel::CZelString& a_sMainUid, const vxzel::CZelFieldPath& a_oPath,
                                 const vxzel::CZelString& a_sDerefUid) = 0;

    /// The id of the client's connection, by which a live entity finds the session's senders.
    virtual const std::string& getPlexaSessionID() const = 0;
    /// The id of the client's edit session, or empty.
    virtual const std::string& getSessionID() const = 0;
    virtual const std::string& getSoapToken() const = 0;
    virtual bool isPrivateDB() const = 0;

    /// Whether it has no request, and so sends nothing.
    virtual bool isDummy() const = 0;
};
