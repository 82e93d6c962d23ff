#include "CZelLockObjReqHandler.h"

#include "IZelObjectStorageManager.h"
#include "StorageCommands.h"

vxStatus CZelLockObjReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelLockObjReqHandler::innerHandleRequest";
    ZEL_TRACE(3, "%s-->Enter", kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sUid = l_oBody.text(g_szNOVI_REFUID);
    if (l_sUid.empty())
        return refuse(ResultCode::MissingUid, g_szTRACE_NO_UID, kName);
    if (!l_oBody.hasText(g_szVIRTUAL_OBJECT_CLASS_NAME))
        return refuse(ResultCode::MissingClassName, g_szTRACE_NO_CLASS_NAME, kName);
    // The digest is required, but not compared with the object's.
    if (l_oBody.text(g_szMD5).empty())
        return refuse(ResultCode::MissingMD5OrLiveId, "%s --> Failed to extract virtual object MD5 from command",
                      kName);
    if (!getNovixDbAdapter())
        return refuseWithoutAdapter(kName);

    CZelFailure l_oFailure;
    if (vxFailed(m_spObjectStorageManager->lockObject(l_sUid, l_oBody.text(g_szVIRTUAL_OBJECT_CLASS_NAME), l_oFailure)))
        return refuse(l_oFailure, "%s --> Failed to lock object from Object Storage Manager", kName);
    return sendSuccess();
}
