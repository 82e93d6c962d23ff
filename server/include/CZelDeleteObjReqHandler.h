#pragma once

#include "CZelReqHandlerImpl.h"

/// Deletes a list of objects, all or none.
class CZelDeleteObjReqHandler final : public CZelReqHandlerImpl<CZelDeleteObjReqHandler>
{
public:
    static constexpr char kClass[] = "CZelDeleteObjReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
};
