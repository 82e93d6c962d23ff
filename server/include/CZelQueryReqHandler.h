#pragma once

#include "CZelQueryRequest.h"
#include "CZelReqHandlerImpl.h"

/// "query": the rows of a query or of one of its variants. The request of a live query stays open for its changes.
class CZelQueryReqHandler final : public CZelReqHandlerImpl<CZelQueryReqHandler>
{
public:
    static constexpr char kClass[] = "CZelQueryReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

private:
    vxStatus _sendRows(const CZelQueryCaller& a_oCaller, CZelQueryOutcome& a_oOutcome);
};
