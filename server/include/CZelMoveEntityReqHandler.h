#pragma once

#include "CZelRulebaseReqHandlerImpl.h"

namespace vxzelserver
{

/// Moves a placement within its rulebase.
class CZelMoveEntityReqHandler final : public CZelRulebaseReqHandlerImpl<CZelMoveEntityReqHandler>
{
public:
    static constexpr char kClass[] = "CZelMoveEntityReqHandler";
    using CZelRulebaseReqHandlerImpl::CZelRulebaseReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
};

} // namespace vxzelserver
