/*
 * Removes an eli with its subtree, after the rulebases that the named fields of its entity refer
 * to, and replies with the UIDs of the deleted elis.
 */
#include "CZelDeleteChildEntityReqHandler.h"

#include "RulebaseModel.h"
#include "framework/RecordSets.h"

namespace vxzelserver
{

vxStatus CZelDeleteChildEntityReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelDeleteChildEntityReqHandler::innerHandleRequest";
    ZEL_TRACE_SCOPE(kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sEliUid = l_oBody.text("eli_uid");
    if (l_sEliUid.empty())
        return refuse(kIllegalMember, "%s --> empty parent ELI_uid argument", kName);

    // These are names of fields, not UIDs; the manager passes over names that are empty or that
    // the entity does not have.
    const auto l_vFields = vxzel::zelKrset2StringVector(l_oBody.set("SubrulebaseFields"));
    const auto l_vDeleted = m_spRulebaseStorageManager->deleteChildEntity(l_sEliUid, l_vFields);

    const auto l_spReply = krobj_new();
    l_spReply->set(g_szELI_UID_DELETED, vxzel::zelStringVector2krset(l_vDeleted));
    return commitAndSendObject(l_spReply);
}

} // namespace vxzelserver
