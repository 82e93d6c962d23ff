#pragma once

#include "CZelReqHandlerImpl.h"

/// Ends the session of the client that holds a table's lock.
class CZelKickTableLockingSessionsReqHandler final : public CZelReqHandlerImpl<CZelKickTableLockingSessionsReqHandler>
{
public:
    static constexpr char kClass[] = "CZelKickTableLockingSessionsReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

    static void traceCreated() { ZEL_TRACE(3, "%s::CZelKickTableLockingSessionReqHandler-->Enter", kClass); }
};
