#pragma once

#include "IZelLiveEntityNotifMsgSender.h"

/// The sender of live objects. A permanent one is a session's channel: it serves all of the session's live objects,
/// each under the live id given with the message. Any other carries its own id.
struct IZelLiveObjectNotifMsgSender : IZelLiveEntityNotifMsgSender
{
    virtual void sendObjectUpdate(const vxzel::IZelObjectSP& a_spObject, const vxzel::CZelString& a_sLiveID) = 0;

    /// Ends the request, unless the sender is permanent.
    virtual void sendObjectDelete(const vxzel::CZelString& a_sUid, const vxzel::CZelString& a_sLiveID) = 0;

    /// Makes a permanent sender one that ends its request when it is released. Throws for any other.
    virtual void removePermanence() = 0;
};

using IZelLiveObjectNotifMsgSenderSP = vxatlCComPtr<IZelLiveObjectNotifMsgSender>;
