#pragma once

#include "CZelReqHandlerImpl.h"

/// Drops the session's draft, and with it the session's locks and live entities.
class CZelRollBackSessionReqHandler final : public CZelReqHandlerImpl<CZelRollBackSessionReqHandler>
{
public:
    static constexpr char kClass[] = "CZelRollBackSessionReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
};
