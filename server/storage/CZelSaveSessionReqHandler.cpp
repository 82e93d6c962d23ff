#include "CZelSaveSessionReqHandler.h"

#include "IZelObjectStorageManager.h"
#include "StorageCommands.h"

vxStatus CZelSaveSessionReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelSaveSessionReqHandler::HandleRequest";
    ZEL_TRACE(3, "%s-->Enter", kName);

    const auto l_spAdapter = getNovixDbAdapter();
    if (!l_spAdapter)
        return refuseWithoutAdapter(kName);

    const auto l_spInput = readValidationInput(CCommandBody(a_spRequest));
    vxzel::IZelResultContainerSP l_spResults;
    CZelFailure l_oFailure;
    if (vxFailed(m_spObjectStorageManager->saveSession(getClientSet(), getDbName(), l_spAdapter, l_spInput, l_spResults,
                                                       l_oFailure)))
        return sendFailure(l_oFailure);
    return commitAndSendSuccess(l_spResults);
}
