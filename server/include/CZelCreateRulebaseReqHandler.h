#pragma once

#include "CZelRulebaseReqHandlerImpl.h"

namespace vxzelserver
{

/// Creates a rulebase of a class, or clones one.
class CZelCreateRulebaseReqHandler final : public CZelRulebaseReqHandlerImpl<CZelCreateRulebaseReqHandler>
{
public:
    static constexpr char kClass[] = "CZelCreateRulebaseReqHandler";
    using CZelRulebaseReqHandlerImpl::CZelRulebaseReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

    static void traceCreated() {}
    static void traceDestroyed() {}
};

} // namespace vxzelserver
