/*
 * Cancels one subscription of the calling client, which the manager is given as the client set
 * together with the ID from the request body; an empty ID is refused before the manager is called.
 */
#include "CZelUnsubscribeFromNotificationsReqHandler.h"

#include "IZelServerNotificationManager.h"

namespace vxzelserver
{

vxStatus CZelUnsubscribeFromNotificationsReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE_SCOPE("CZelUnsubscribeFromNotificationsReqHandler::innerHandleRequest");
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sSubscriptionID = l_oBody.text(g_szSUBSCRIPTION_ID);
    if (l_sSubscriptionID.empty())
        return refuse(ResultCode::MissingObject, "Eemptpy SubscriptionID argument");

    m_spNotificationManager->unsubscribeFromNotifications(getClientSet(), l_sSubscriptionID);
    // Nobody keeps this handler, so the daemon ends the request.
    return sendZelResult(g_oOPEN_REPLY);
}

} // namespace vxzelserver
