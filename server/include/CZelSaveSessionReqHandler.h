#pragma once

#include "CZelReqHandlerImpl.h"

/// Moves the session's draft into the saved state.
class CZelSaveSessionReqHandler final : public CZelReqHandlerImpl<CZelSaveSessionReqHandler>
{
public:
    static constexpr char kClass[] = "CZelSaveSessionReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
};
