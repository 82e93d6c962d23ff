/*
 * Deletes the rulebase with the given UID and commits; the reply reports success and carries no
 * data.
 */
#include "CZelDeleteRulebaseReqHandler.h"

#include "RulebaseModel.h"

namespace vxzelserver
{

vxStatus CZelDeleteRulebaseReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelDeleteRulebaseReqHandler::innerHandleRequest";
    ZEL_TRACE_SCOPE(kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sUid = l_oBody.text(g_szRULEBASE_ID);
    // Returning here keeps an empty UID from reaching either the deletion or the commit.
    if (l_sUid.empty())
        return refuse(kIllegalMember, "%s --> empty parent ID argument", kName);

    m_spRulebaseStorageManager->deleteRulebase(l_sUid);
    return commitAndSendSuccess();
}

} // namespace vxzelserver
