#pragma once

#include "CZelReqHandlerImpl.h"

/// Takes the session off one live object, live query or paged live query.
class CZelStopLiveEntityReqHandler final : public CZelReqHandlerImpl<CZelStopLiveEntityReqHandler>
{
public:
    static constexpr char kClass[] = "CZelStopLiveEntityReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

private:
    void _stop(const vxzel::CZelString& a_sLiveID, const std::string& a_sDbName);
};
