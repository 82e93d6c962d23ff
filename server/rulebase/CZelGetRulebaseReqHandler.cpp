/*
 * Reads one rulebase and replies with its object, its elis and its entities.
 */
#include "CZelGetRulebaseReqHandler.h"

namespace vxzelserver
{

vxStatus CZelGetRulebaseReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelGetRulebaseReqHandler::innerHandleRequest";
    ZEL_TRACE_SCOPE(kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sUid = l_oBody.text("Uid");
    if (l_sUid.empty())
        return refuse(kIllegalMember, "%s --> empty RB ID argument", kName);

    const auto l_spReply = krobj_new();
    putRulebase(*l_spReply, m_spRulebaseStorageManager->getRulebase(l_sUid, l_oBody.text(kLiveObject) == "true", this));
    // A read ends with a plain send, where the handlers that change a rulebase commit with their
    // reply.
    return sendObject(l_spReply);
}

} // namespace vxzelserver
