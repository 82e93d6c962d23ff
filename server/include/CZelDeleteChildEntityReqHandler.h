#pragma once

#include "CZelRulebaseReqHandlerImpl.h"

namespace vxzelserver
{

/// Deletes a placement with its subtree.
class CZelDeleteChildEntityReqHandler final : public CZelRulebaseReqHandlerImpl<CZelDeleteChildEntityReqHandler>
{
public:
    static constexpr char kClass[] = "CZelDeleteChildEntityReqHandler";
    using CZelRulebaseReqHandlerImpl::CZelRulebaseReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

    static void traceCreated() {}
    static void traceDestroyed() {}
};

} // namespace vxzelserver
