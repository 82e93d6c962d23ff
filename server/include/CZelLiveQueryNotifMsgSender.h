#pragma once

#include "CZelLiveEntityNotifMsgSender.h"
#include "IZelLiveQueryNotifMsgSender.h"

extern template class CZelLiveEntityNotifMsgSender<IZelLiveQueryNotifMsgSender>;

class CZelLiveQueryNotifMsgSender final : public CZelLiveEntityNotifMsgSender<IZelLiveQueryNotifMsgSender>
{
public:
    /// Without a handler it is a dummy. The handler should have its database adapter, which settles isPrivateDB.
    explicit CZelLiveQueryNotifMsgSender(CZelBaseReqHandlerSP a_spReqHandler)
        : CZelLiveEntityNotifMsgSender(std::move(a_spReqHandler), false)
    {}

    void sendObjectUpdate(const vxzel::IZelObjectSP& a_spObject) override
    {
        _sendObjectToClient(g_szMESSAGE_TYPE_OBJECT_UPDATE, *a_spObject);
    }

    void sendObjectDelete(const vxzel::CZelString& a_sUid) override { _sendObjectDelete(a_sUid, false); }

    void sendObjectAdd(const vxzel::IZelObjectSP& a_spObject) override
    {
        _sendObjectToClient(g_szMESSAGE_TYPE_OBJECT_ADD, *a_spObject);
    }

    void sendQueryReset(const vxzel::IZelObjectSP& a_spObject) override
    {
        _sendObjectToClient(g_szMESSAGE_TYPE_QUERY_RESET, *a_spObject);
    }
};
