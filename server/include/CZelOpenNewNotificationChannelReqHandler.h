#pragma once

#include "CZelReqHandlerImpl.h"
#include "IZelClientNotificationChannel.h"

namespace vxzelserver
{

/// Opens the session's event channel. The handler is that channel, and its request stays open while it is registered.
class CZelOpenNewNotificationChannelReqHandler final
    : public CZelReqHandlerImpl<CZelOpenNewNotificationChannelReqHandler, IZelClientNotificationChannel>
{
public:
    static constexpr char kClass[] = "CZelOpenNewNotificationChannelReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
    void sendNotification(CkrsetSP a_spMessage) override;
};

} // namespace vxzelserver
