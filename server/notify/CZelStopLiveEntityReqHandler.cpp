/*
 * Ends the live entity that the request names: the ID is read, the database adapter fetched, the
 * entity removed from the notification manager, and the same ID sent back. The kind of entity is
 * worked out from the ID itself, so the request carries no separate type. A missing ID or adapter
 * is refused before the manager is touched.
 */
#include "CZelStopLiveEntityReqHandler.h"

#include "CZelDBNotificationManager.h"
#include "CZelLiveObjectNotifMsgSender.h"
#include "CZelLiveQueryNotifMsgSender.h"
#include "IZelServerNotificationManager.h"

vxStatus CZelStopLiveEntityReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelStopLiveEntityReqHandler::innerHandleRequest";
    ZEL_TRACE(3, "%s-->Enter", kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sLiveID = l_oBody.text(g_szLIVE_ID);
    if (l_sLiveID.empty())
        return refuse(ResultCode::MissingMD5OrLiveId, "%s --> Failed to extract Live Entity ID from command", kName);

    const auto l_spAdapter = getNovixDbAdapter();
    if (!l_spAdapter)
        return refuseWithoutAdapter(kName);

    // Only a CZelException becomes a refusal here; an exception of another type leaves the
    // handler.
    try
    {
        _stop(l_sLiveID, l_spAdapter->GetDbName());
    }
    catch (const vxzel::CZelException& l_oException)
    {
        const auto& l_sText = l_oException.getFullDataAsString();
        return refuse({ResultCode::LiveEntityError, "General Error: Live Entity Error.", {}, l_sText},
                      "%s --> Caught exception while removing Live Entity [%s]", kName, l_sText);
    }
    return sendZelResult(CZelObjectReply{.liveId = l_sLiveID});
}

// The senders made here send nothing: they only say which session asks.
void CZelStopLiveEntityReqHandler::_stop(const vxzel::CZelString& a_sLiveID, const std::string& a_sDbName)
{
    // The order of the tests matters for the last branch: an ID that is neither an object's nor a
    // paged query's is taken for a live query, with no error for an unknown form.
    if (CZelDBNotificationManager::isLiveObjectId(a_sLiveID))
    {
        constexpr bool kPermanent = false;
        m_spNotificationManager->removeLiveObject(a_sLiveID, vxMake<CZelLiveObjectNotifMsgSender>(this, kPermanent),
                                                  a_sDbName);
    }
    else if (CZelDBNotificationManager::isPagedQueryId(a_sLiveID))
        m_spNotificationManager->removePagedQuery(a_sLiveID, vxMake<CZelLiveQueryNotifMsgSender>(this), a_sDbName);
    else
        m_spNotificationManager->removeLiveQuery(a_sLiveID, vxMake<CZelLiveQueryNotifMsgSender>(this), a_sDbName);
}
