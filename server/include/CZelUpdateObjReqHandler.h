#pragma once

#include "CZelReqHandlerImpl.h"

/// Stores a list of objects, all or none. Rulebase entities go through the rulebase storage manager.
class CZelUpdateObjReqHandler final : public CZelReqHandlerImpl<CZelUpdateObjReqHandler>
{
public:
    static constexpr char kClass[] = "CZelUpdateObjReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

private:
    /// Nothing when the entry was stored.
    std::optional<CZelFailure> _storeEntry(const CCommandBody& a_oEntry,
                                           const vxzel::CZelValidationInputParametersSP& a_spInput);
};
