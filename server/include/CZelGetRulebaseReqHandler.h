#pragma once

#include "CZelRulebaseReqHandlerImpl.h"

namespace vxzelserver
{

/// Reads a rulebase with its placements and entities.
class CZelGetRulebaseReqHandler final : public CZelRulebaseReqHandlerImpl<CZelGetRulebaseReqHandler>
{
public:
    static constexpr char kClass[] = "CZelGetRulebaseReqHandler";
    using CZelRulebaseReqHandlerImpl::CZelRulebaseReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
};

} // namespace vxzelserver
