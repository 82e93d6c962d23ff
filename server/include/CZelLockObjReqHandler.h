#pragma once

#include "CZelReqHandlerImpl.h"

/// Locks an object and its dependents for the client's session.
class CZelLockObjReqHandler final : public CZelReqHandlerImpl<CZelLockObjReqHandler>
{
public:
    static constexpr char kClass[] = "CZelLockObjReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
};
