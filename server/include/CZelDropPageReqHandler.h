#pragma once

#include "CZelReqHandlerImpl.h"

namespace vxzelserver
{

/// "drop_page": the client no longer shows a page, whose rows may then be asked for again.
class CZelDropPageReqHandler final : public CZelReqHandlerImpl<CZelDropPageReqHandler>
{
public:
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    static void traceCreated() { ZEL_TRACE_SCOPE("CZelDropPageReqHandler::CZelDropPageReqHandler"); }
    static void traceDestroyed() { ZEL_TRACE_SCOPE("CZelDropPageReqHandler::~CZelDropPageReqHandler"); }

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

private:
    vxStatus _refuseWithoutId(const char* a_szText);
};

} // namespace vxzelserver
