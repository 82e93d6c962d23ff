#include "CZelRollBackSessionReqHandler.h"

#include "IZelObjectStorageManager.h"
#include "IZelServerNotificationManager.h"
#include "IZelSessionsChannelsManager.h"

vxStatus CZelRollBackSessionReqHandler::innerHandleRequest(CkrsetSP)
{
    ZEL_TRACE(3, "CZelRollBackSessionReqHandler::HandleRequest-->Enter");

    CZelFailure l_oFailure;
    if (vxFailed(m_spObjectStorageManager->rollbackSession(getClientSet(), getDbName(), l_oFailure)))
        return sendFailure(l_oFailure);

    // Ending the live entities also silences the session's channel, which must go on to serve new ones.
    m_spNotificationManager->Disconnected(getClientSet());
    if (const auto l_spChannel = m_spSessionsChannelsManager->findLiveObjectNotifChannel(getClientSet()))
        l_spChannel->resetLastMessageSent();
    return commitAndSendSuccess();
}
