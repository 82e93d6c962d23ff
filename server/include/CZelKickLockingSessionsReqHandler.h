#pragma once

#include "CZelReqHandlerImpl.h"

/// Ends the sessions of the other clients that hold an object or its dependents.
class CZelKickLockingSessionsReqHandler final : public CZelReqHandlerImpl<CZelKickLockingSessionsReqHandler>
{
public:
    static constexpr char kClass[] = "CZelKickLockingSessionsReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

    static void traceCreated() { ZEL_TRACE(3, "%s::CZelKickLockingSessionReqHandler-->Enter", kClass); }
};
