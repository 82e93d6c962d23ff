#pragma once

#include "CZelLiveEntityNotifMsgSender.h"
#include "IZelLiveObjectNotifMsgSender.h"

extern template class CZelLiveEntityNotifMsgSender<IZelLiveObjectNotifMsgSender>;

class CZelLiveObjectNotifMsgSender final : public CZelLiveEntityNotifMsgSender<IZelLiveObjectNotifMsgSender>
{
public:
    /// Without a handler it is a dummy. The handler should have its database adapter, which settles isPrivateDB.
    CZelLiveObjectNotifMsgSender(CZelBaseReqHandlerSP a_spReqHandler, bool a_bPermanent)
        : CZelLiveEntityNotifMsgSender(std::move(a_spReqHandler), a_bPermanent)
    {}

    void sendObjectUpdate(const vxzel::IZelObjectSP& a_spObject, const vxzel::CZelString& a_sLiveID) override
    {
        _sendObjectToClient(g_szMESSAGE_TYPE_OBJECT_UPDATE, *a_spObject, a_sLiveID);
    }

    void sendObjectDelete(const vxzel::CZelString& a_sUid, const vxzel::CZelString& a_sLiveID) override
    {
        _sendObjectDelete(a_sUid, !_isPermanent(), a_sLiveID);
    }

    void removePermanence() override { _removePermanence(); }
};
