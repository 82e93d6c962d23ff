#include "CZelUnlockObjReqHandler.h"

#include "IZelObjectStorageManager.h"
#include "StorageCommands.h"

vxStatus CZelUnlockObjReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelUnlockObjReqHandler::innerHandleRequest";
    ZEL_TRACE(3, "%s-->Enter", kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sUid = l_oBody.text(g_szNOVI_REFUID);
    if (l_sUid.empty())
        return refuse(ResultCode::MissingUid, g_szTRACE_NO_UID, kName);
    if (!l_oBody.hasText(g_szVIRTUAL_OBJECT_CLASS_NAME))
        return refuse(ResultCode::MissingClassName, g_szTRACE_NO_CLASS_NAME, kName);
    if (!getNovixDbAdapter())
        return refuseWithoutAdapter(kName);

    CZelFailure l_oFailure;
    if (vxFailed(
            m_spObjectStorageManager->unlockObject(l_sUid, l_oBody.text(g_szVIRTUAL_OBJECT_CLASS_NAME), l_oFailure)))
        return refuse(l_oFailure, "%s --> Failed to unlock object on Object Storage Manager", kName);
    return sendSuccess();
}
