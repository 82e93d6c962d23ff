#include "CZelKickLockingSessionsReqHandler.h"

#include "IZelObjectStorageManager.h"
#include "IZelSessionsChannelsManager.h"
#include "StorageCommands.h"

vxStatus CZelKickLockingSessionsReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelKickLockingSessionsReqHandler::HandleRequest ";
    ZEL_TRACE(3, "%s-->Enter", kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sUid = l_oBody.text(g_szNOVI_REFUID);
    if (l_sUid.empty())
        return refuse(ResultCode::MissingUid, g_szTRACE_NO_UID, kName);
    if (!l_oBody.hasText(g_szVIRTUAL_OBJECT_CLASS_NAME))
        return refuse(ResultCode::MissingClassName, g_szTRACE_NO_CLASS_NAME, kName);
    const auto l_spAdapter = getNovixDbAdapter();
    if (!l_spAdapter)
        return refuseWithoutAdapter(kName);

    CZelFailure l_oFailure;
    if (vxFailed(m_spObjectStorageManager->kickObjectLockers(l_sUid, l_spAdapter,
                                                             l_oBody.text(g_szVIRTUAL_OBJECT_CLASS_NAME),
                                                             getClientSet(), *m_spSessionsChannelsManager, l_oFailure)))
        return refuse(l_oFailure, "%s --> Failed to Kick Object Lockers", kName);
    return commitAndSendSuccess();
}
