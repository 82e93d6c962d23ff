#include "CZelOpenNewNotificationChannelReqHandler.h"

#include "IZelServerNotificationManager.h"

namespace vxzelserver
{

vxStatus CZelOpenNewNotificationChannelReqHandler::innerHandleRequest(CkrsetSP)
{
    ZEL_TRACE_SCOPE("CZelOpenNewNotificationChannelReqHandler::innerHandleRequest");
    m_spNotificationManager->registerClient(getClientSet(), this);
    return sendZelResult(g_oOPEN_REPLY);
}

void CZelOpenNewNotificationChannelReqHandler::sendNotification(CkrsetSP a_spMessage)
{
    sendZelResult(CZelResultReply{.object = std::move(a_spMessage), .isFinal = false});
}

} // namespace vxzelserver
