#pragma once

#include "IZelLiveEntityNotifMsgSender.h"

/// The sender of one live query or paged live query. None of these messages ends the request.
struct IZelLiveQueryNotifMsgSender : IZelLiveEntityNotifMsgSender
{
    virtual void sendObjectUpdate(const vxzel::IZelObjectSP& a_spObject) = 0;
    virtual void sendObjectDelete(const vxzel::CZelString& a_sUid) = 0;
    virtual void sendObjectAdd(const vxzel::IZelObjectSP& a_spObject) = 0;
    virtual void sendQueryReset(const vxzel::IZelObjectSP& a_spObject) = 0;
};

using IZelLiveQueryNotifMsgSenderSP = vxatlCComPtr<IZelLiveQueryNotifMsgSender>;
