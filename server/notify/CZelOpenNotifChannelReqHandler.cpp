#include "CZelOpenNotifChannelReqHandler.h"

#include "CZelLiveObjectNotifMsgSender.h"
#include "IZelSessionsChannelsManager.h"

vxStatus CZelOpenNotifChannelReqHandler::innerHandleRequest(CkrsetSP)
{
    constexpr auto kName = "CZelOpenNotifChannelReqHandler::innerHandleRequest";
    ZEL_TRACE(3, "%s-->Enter", kName);
    try
    {
        if (!getNovixDbAdapter())
            return refuseWithoutAdapter(kName);

        constexpr bool kPermanent = true;
        m_spSessionsChannelsManager->setLiveObjectNotifChannel(getClientSet(),
                                                               vxMake<CZelLiveObjectNotifMsgSender>(this, kPermanent));
        return sendZelResult(g_oOPEN_REPLY);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        const auto& l_sText = l_oException.getFullDataAsString();
        ZEL_TRACE(4, "%s --> Caught ZEL Exception while extracting XML [%s]", kName, l_sText);
        return sendFailure({.code = ResultCode::FrameworkException, .debugText = l_sText});
    }
}
