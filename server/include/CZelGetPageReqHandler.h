#pragma once

#include "CZelQueryRequest.h"
#include "CZelReqHandlerImpl.h"

namespace vxzelserver
{

/// "get_page": one page of a paged query, which the first page opens.
class CZelGetPageReqHandler final : public CZelReqHandlerImpl<CZelGetPageReqHandler>
{
public:
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    static void traceCreated() { ZEL_TRACE_SCOPE("CZelGetPageReqHandler::CZelGetPageReqHandler"); }
    static void traceDestroyed() { ZEL_TRACE_SCOPE("CZelGetPageReqHandler::~CZelGetPageReqHandler"); }

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

private:
    vxStatus _sendPage(const CZelQueryCaller& a_oCaller, const CZelPageOutcome& a_oPage);
};

} // namespace vxzelserver
