#pragma once

#include "CZelReqHandlerImpl.h"

/// Lists the objects that refer to an object, each with the kind of its reference.
class CZelWhereUsedReqHandler final : public CZelReqHandlerImpl<CZelWhereUsedReqHandler>
{
public:
    static constexpr char kClass[] = "CZelWhereUsedReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

    /// The UIDs of the objects that refer to `a_sUid` in the view of `a_spClientSet`, one for each referring field.
    /// It needs no handler, sends nothing, and throws vxzel::CZelException.
    static std::vector<vxzel::CZelString> whereUsed(const vxzel::CZelString& a_sUid, const vxzel::CZelString& a_sDbName,
                                                    const CkrsetSP& a_spClientSet, bool a_bPrivate);

private:
    struct CReferral
    {
        std::string uid;
        bool isWeak;
        bool isLast;
    };

    vxStatus _sendReferrals(const std::vector<CReferral>& a_vReferrals);
};
