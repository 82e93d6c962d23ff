#include "CZelQueryReqHandler.h"

#include "CZelLiveQueryNotifMsgSender.h"
#include "IZelQueryManager.h"
#include "IZelServerNotificationManager.h"
#include "base/ScopeExit.h"

namespace
{
constexpr auto kName = "CZelQueryReqHandler::innerHandleRequest";
}

vxStatus CZelQueryReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    VX_RETURN_IF_FAILED(createTransaction(false));
    ZEL_TRACE(3, "%s-->Enter", kName);
    if (!getNovixDbAdapter())
        return refuseWithoutAdapter(kName);

    CZelQueryRequest l_oRequest{.isSentOnly = true};
    CZelFailure l_oFailure;
    if (vxFailed(l_oRequest.readFrom(CCommandBody(a_spRequest), l_oFailure)))
        return refuse(l_oFailure, "%s --> %s", kName, l_oFailure.debugText);

    // It stays silent unless a live query takes it and gives it a live id.
    const auto l_spSender = vxMake<CZelLiveQueryNotifMsgSender>(this);
    l_oRequest.caller.requestHandler = this;
    l_oRequest.caller.sender = l_spSender.get();
    try
    {
        CZelQueryOutcome l_oOutcome;
        if (vxFailed(m_spQueryManager->executeQuery(l_oRequest, l_oOutcome, l_oFailure)))
            return refuse(l_oFailure, "%s --> Failed to execute query ", kName);
        return l_oOutcome.isAsync ? vxS_OK : _sendRows(l_oRequest.caller, l_oOutcome);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        return refuse(CZelFailure::from(l_oException), "%s --> Caught Exception: %s\n", kName, l_oException.what());
    }
}

vxStatus CZelQueryReqHandler::_sendRows(const CZelQueryCaller& a_oCaller, CZelQueryOutcome& a_oOutcome)
{
    // A client that never learns the live id could not stop the query.
    ScopeExit l_oStopLiveQuery([&] {
        if (!a_oCaller.isLive)
            return;
        a_oCaller.sender->setLastMessageSent();
        m_spNotificationManager->removeLiveQuery(a_oOutcome.liveId, a_oCaller.sender, getDbName());
    });

    CkrsetSP l_spSchema;
    VX_RETURN_IF_FAILED(setObjScheme(a_oOutcome.container->getObjectType(), l_spSchema));
    ZEL_TRACE(4, "%s --> ZEL Object extracted successfully from OSM", kName);
    VX_RETURN_IF_FAILED(sendZelResult(CZelResultReply{.object = a_oOutcome.container->takeKrset(),
                                                      .schema = l_spSchema,
                                                      .messageType = g_szMESSAGE_TYPE_RESULT,
                                                      .liveId = a_oOutcome.liveId,
                                                      .isFinal = !a_oCaller.isLive}));
    // The reply's record set has gone, and so the live query's tables fill its room.
    a_oOutcome.takeInLiveRows();
    l_oStopLiveQuery.dismiss();
    return vxS_OK;
}
