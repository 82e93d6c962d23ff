#include "CZelDeleteObjReqHandler.h"

#include "IZelObjectStorageManager.h"
#include "framework/RecordSets.h"

vxStatus CZelDeleteObjReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelDeleteObjReqHandler::HandleRequest";
    ZEL_TRACE(3, "%s-->Enter", kName);

    const auto l_vUids = vxzel::zelKrset2StringVector(CCommandBody(a_spRequest).set("all_uids"));
    if (!getNovixDbAdapter())
        return refuseWithoutAdapter(kName);

    for (const auto& l_sUid : l_vUids)
        if (CZelFailure l_oFailure; vxFailed(m_spObjectStorageManager->deleteObject(l_sUid, l_oFailure)))
            return refuse(l_oFailure, "%s --> Failed to delete object from Object Storage Manager", kName);
    return commitAndSendSuccess();
}
