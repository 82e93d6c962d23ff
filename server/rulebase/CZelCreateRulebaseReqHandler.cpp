/*
 * Creates a rulebase, or clones an existing one, then commits and sends the result.
 */
#include "CZelCreateRulebaseReqHandler.h"

namespace vxzelserver
{

vxStatus CZelCreateRulebaseReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelCreateRulebaseReqHandler::innerHandleRequest";
    ZEL_TRACE_SCOPE(kName);
    const CCommandBody l_oBody(a_spRequest);

    // One parameter serves both operations: a class for a new rulebase, a UID for a clone.
    const auto& l_sClassOrUid = l_oBody.text("param_2");
    if (l_sClassOrUid.empty())
        return refuse(kMissingParameter, "%s --> empty RB ID argument", kName);

    // The flags are compared with the exact text "true", so an empty value or "True" counts as
    // false.
    const bool l_bLive = l_oBody.text(kLiveObject) == "true";
    const auto l_oResult = l_oBody.text("is_clone") == "true"
                               ? m_spRulebaseStorageManager->cloneRulebase(l_sClassOrUid, l_bLive, this)
                               : m_spRulebaseStorageManager->createRulebase(l_sClassOrUid, l_bLive);
    return commitAndSendRulebase(l_oResult, krobj_new());
}

} // namespace vxzelserver
