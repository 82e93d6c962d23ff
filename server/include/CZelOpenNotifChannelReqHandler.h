#pragma once

#include "CZelReqHandlerImpl.h"

/// Opens the session's object channel: the request stays open and carries the messages of its live objects.
class CZelOpenNotifChannelReqHandler final : public CZelReqHandlerImpl<CZelOpenNotifChannelReqHandler>
{
public:
    static constexpr char kClass[] = "CZelOpenNotifChannelReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
};
