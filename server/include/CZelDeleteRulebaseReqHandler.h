#pragma once

#include "CZelRulebaseReqHandlerImpl.h"

namespace vxzelserver
{

/// Deletes a rulebase with its placements.
class CZelDeleteRulebaseReqHandler final : public CZelRulebaseReqHandlerImpl<CZelDeleteRulebaseReqHandler>
{
public:
    static constexpr char kClass[] = "CZelDeleteRulebaseReqHandler";
    using CZelRulebaseReqHandlerImpl::CZelRulebaseReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
};

} // namespace vxzelserver
