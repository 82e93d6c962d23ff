/*
 * Serves one page of a paged query to a client. The request must say which page it wants, by a uid
 * or an index, and the query manager then either hands over the page at once or goes on
 * asynchronously. A page at hand is sent together with its schema; in the asynchronous case the
 * handler returns success without sending one itself. If sending fails, what the manager holds for
 * that page is removed again.
 */
#include "CZelGetPageReqHandler.h"

#include "CZelLiveQueryNotifMsgSender.h"
#include "CZelUtils.h"
#include "IZelQueryManager.h"
#include "IZelServerNotificationManager.h"
#include "base/ScopeExit.h"

namespace vxzelserver
{
namespace
{

constexpr auto kName = "CZelGetPageReqHandler::innerHandleRequest";
constexpr char g_szREQUEST_UID[] = "request_uid";
constexpr char g_szREQUEST_INDEX[] = "request_index";

// A uid wins over an index and stands for the end position, whatever it contains. Nothing is
// returned when neither was given, which the handler refuses.
std::optional<std::uint32_t> readRequestIndex(const CCommandBody& a_oBody)
{
    if (!a_oBody.text(g_szREQUEST_UID).empty())
        return vxzel::AT_END_POS;
    if (a_oBody.hasText(g_szREQUEST_INDEX))
        return CZelUtils::getLeadingNumber(a_oBody.text(g_szREQUEST_INDEX));
    return std::nullopt;
}

} // namespace

vxStatus CZelGetPageReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE_SCOPE(kName);
    VX_RETURN_IF_FAILED(createTransaction(false));
    if (!getNovixDbAdapter())
        return refuseWithoutAdapter(kName);

    const CCommandBody l_oBody(a_spRequest);
    // The query id may be empty here. _sendPage looks at it again to decide how much to take back.
    CZelQueryRequest l_oRequest{.isSentOnly = true,
                                .caller = {.requestHandler = this, .liveId = l_oBody.text(g_szPAGED_QUERY_ID)}};
    CZelFailure l_oFailure;
    if (vxFailed(l_oRequest.readFrom(l_oBody, l_oFailure)))
        return refuse(l_oFailure, "%s --> %s", kName, l_oFailure.debugText);

    const auto l_uIndex = readRequestIndex(l_oBody);
    if (!l_uIndex)
        return refuse(ResultCode::MissingPageIndex, "%s --> Failed to get either uid or index for get page request",
                      kName);

    try
    {
        // The reply is final, so the sender only tells whose paged query is meant.
        const auto l_spSender = vxMake<CZelLiveQueryNotifMsgSender>(this);
        l_spSender->setLastMessageSent();
        // l_spSender keeps the sender for the rest of the block, as _sendPage may still need it to
        // take the page back.
        l_oRequest.caller.sender = l_spSender.get();

        CZelPageOutcome l_oPage;
        if (vxFailed(m_spQueryManager->executePagedQuery(l_oRequest, *l_uIndex, l_oPage, l_oFailure)))
            return refuse(l_oFailure, "%s --> Failed to execute query ", kName);
        if (!l_oPage.isAsync)
            return _sendPage(l_oRequest.caller, l_oPage);
        ZEL_TRACE(1, "%s: returning from async query", kName);
        return vxS_OK;
    }
    catch (const vxzel::CZelException& l_oException)
    {
        return refuse(CZelFailure::from(l_oException), "%s --> Caught Exception: %s\n", kName, l_oException.what());
    }
}

vxStatus CZelGetPageReqHandler::_sendPage(const CZelQueryCaller& a_oCaller, const CZelPageOutcome& a_oPage)
{
    // The client could not drop what it never learned the id of.
    ScopeExit l_oTakeBack([&] {
        // Without an id in the request the client knew of no query, so the query goes as a whole.
        // With one, its other pages must stay and only this page is removed.
        if (a_oCaller.liveId.empty())
            m_spNotificationManager->removePagedQuery(a_oPage.liveId, a_oCaller.sender, getDbName());
        else
            m_spNotificationManager->removePagedQueryPage(a_oPage.liveId, a_oPage.serverPageId, a_oCaller.sender,
                                                          getDbName());
    });

    CkrsetSP l_spSchema;
    // A failure here or in the send below returns early, and the guard above then takes the page
    // back.
    VX_RETURN_IF_FAILED(setObjScheme(a_oPage.container->getObjectType(), l_spSchema));
    ZEL_TRACE(4, "%s --> ZEL Object extracted successfully from OSM", kName);
    const std::string l_sPageStart = std::to_string(a_oPage.pageStart);
    VX_RETURN_IF_FAILED(sendZelResult(CZelResultReply{.object = a_oPage.container->takeKrset(),
                                                      .schema = l_spSchema,
                                                      .messageType = g_szMESSAGE_TYPE_RESULT,
                                                      .liveId = a_oPage.liveId,
                                                      .pageStart = l_sPageStart,
                                                      .serverPageId = a_oPage.serverPageId}));
    // This must stay behind the send: only now does the client have the ids with which it can drop
    // the page itself.
    l_oTakeBack.dismiss();
    return vxS_OK;
}

} // namespace vxzelserver
