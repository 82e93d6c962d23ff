/*
 * Drops one page of a client's paged query. The adapter, the query id and the page id are checked
 * in that order, and the first that is lacking ends the request with a refusal, before the
 * notification manager is asked to remove anything.
 */
#include "CZelDropPageReqHandler.h"

#include "CZelLiveQueryNotifMsgSender.h"
#include "CZelQueryRequest.h"
#include "IZelServerNotificationManager.h"

namespace vxzelserver
{
namespace
{
constexpr auto kName = "CZelDropPageReqHandler::innerHandleRequest";
}

vxStatus CZelDropPageReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE_SCOPE(kName);
    if (!getNovixDbAdapter())
        return refuseWithoutAdapter(kName);

    const CCommandBody l_oBody(a_spRequest);
    const std::string& l_sQueryId = l_oBody.text(g_szPAGED_QUERY_ID);
    if (l_sQueryId.empty())
        return _refuseWithoutId("Failed to get server paged query id");
    const std::string& l_sPageId = l_oBody.text(g_szSERVER_PAGE_ID);
    if (l_sPageId.empty())
        return _refuseWithoutId("Failed to get server paged query page id");

    try
    {
        m_spNotificationManager->removePagedQueryPage(l_sQueryId, l_sPageId, vxMake<CZelLiveQueryNotifMsgSender>(this),
                                                      getDbName());
    }
    catch (const vxzel::CZelException& l_oException)
    {
        // Only exceptions of this type become a refusal; others pass on to the caller.
        return refuse(CZelFailure::from(l_oException), "%s --> Caught Exception: %s\n", kName, l_oException.what());
    }
    return sendSuccess();
}

vxStatus CZelDropPageReqHandler::_refuseWithoutId(const char* a_szText)
{
    // Both ids share one result code, so the text alone tells which of them was empty.
    return refuse({.code = ResultCode::MissingPageId, .debugText = a_szText}, "%s --> %s", kName, a_szText);
}

} // namespace vxzelserver
