#pragma once

#include "CZelReqHandlerImpl.h"

/// Releases the session's lock on an object and its dependents.
class CZelUnlockObjReqHandler final : public CZelReqHandlerImpl<CZelUnlockObjReqHandler>
{
public:
    static constexpr char kClass[] = "CZelUnlockObjReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
};
