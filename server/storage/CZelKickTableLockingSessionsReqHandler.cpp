#include "CZelKickTableLockingSessionsReqHandler.h"

#include "IZelObjectStorageManager.h"
#include "IZelSessionsChannelsManager.h"

vxStatus CZelKickTableLockingSessionsReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelKickTableLockingSessionsReqHandler::HandleRequest ";
    ZEL_TRACE(3, "%s-->Enter", kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sTable = l_oBody.text(g_szNOVI_TABLE);
    if (l_sTable.empty())
        return refuse(ResultCode::MissingTableName, "%s --> Failed to extract table name from body", kName);
    const auto l_spAdapter = getNovixDbAdapter();
    if (!l_spAdapter)
        return refuseWithoutAdapter(kName);

    CZelFailure l_oFailure;
    if (vxFailed(m_spObjectStorageManager->kickTableLockers(l_sTable, l_spAdapter, getClientSet(),
                                                            *m_spSessionsChannelsManager, l_oFailure)))
        return refuse(l_oFailure, "%s --> Failed to Kick Table Lockers", kName);
    return commitAndSendSuccess();
}
