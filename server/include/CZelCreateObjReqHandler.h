#pragma once

#include "CZelReqHandlerImpl.h"

/// Answers whether an object of a class could be created now, which it cannot while its table is locked.
/// It creates nothing.
class CZelCreateObjReqHandler final : public CZelReqHandlerImpl<CZelCreateObjReqHandler>
{
public:
    static constexpr char kClass[] = "CZelCreateObjReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

private:
    vxStatus _answerForTable(const vxzel::CZelString& a_sTable);
};
