#pragma once

#include "CZelRulebaseReqHandlerImpl.h"

namespace vxzelserver
{

/// Places a new or a copied rule or section under a section.
class CZelAddChildEntityReqHandler final : public CZelRulebaseReqHandlerImpl<CZelAddChildEntityReqHandler>
{
public:
    static constexpr char kClass[] = "CZelAddChildEntityReqHandler";
    using CZelRulebaseReqHandlerImpl::CZelRulebaseReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
};

} // namespace vxzelserver
