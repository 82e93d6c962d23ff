/*
 * Answers requests about shared sections by choosing one of eight private handlers, which read the
 * command's body and fill the reply they are given. Two of them serve a pair of operations each,
 * which is how eight cover ten.
 */
#pragma once

#include "CZelRulebaseReqHandlerImpl.h"

namespace vxzelserver
{

/// Serves the ten operations on shared sections, which take their parameters in "p3", "p4" and "p5".
class CZelSharedSectionReqHandler final : public CZelRulebaseReqHandlerImpl<CZelSharedSectionReqHandler>
{
public:
    static constexpr char kClass[] = "CZelSharedSectionReqHandler";
    using CZelRulebaseReqHandlerImpl::CZelRulebaseReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

private:
    vxStatus _handleCreateAndGet(const CCommandBody& a_oBody, const CkrsetSP& a_spReply);
    vxStatus _handleDelete(const CCommandBody& a_oBody, const CkrsetSP& a_spReply);
    vxStatus _handleAttachAndDetach(const CCommandBody& a_oBody, const CkrsetSP& a_spReply);
    vxStatus _handleGetParent(const CCommandBody& a_oBody, const CkrsetSP& a_spReply);
    vxStatus _handleWhereUsed(const CCommandBody& a_oBody, const CkrsetSP& a_spReply);
    vxStatus _handleMoveRulesToAnotherRulebase(const CCommandBody& a_oBody, const CkrsetSP& a_spReply);
    vxStatus _handleSetSharedSectionName(const CCommandBody& a_oBody, const CkrsetSP& a_spReply);
    vxStatus _handleSetEnabled(const CCommandBody& a_oBody, const CkrsetSP& a_spReply);

    // Takes the names of the operation and the parameter, so that a refusal can say which value
    // was empty.
    vxStatus _refuseEmpty(const char* a_szOperation, const char* a_szParameter);
    static std::uint32_t _readIndex(const CCommandBody& a_oBody);

    // The handlers receive only the body and the reply, so those that serve two operations need
    // this to tell which was asked. It must be set before they run.
    std::string m_sOperation;
};

} // namespace vxzelserver
