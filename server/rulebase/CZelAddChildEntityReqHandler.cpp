/*
 * Puts a rule or a section under a parent section, either newly created or copied from an existing
 * entity. Parent, type, position and operation are checked before the storage manager is called,
 * so a refusal on one of them comes before any change. The placed pair of entity and eli makes up
 * the reply, which goes out with the commit.
 */
#include "CZelAddChildEntityReqHandler.h"

#include "RulebaseModel.h"
#include "framework/RecordSets.h"

namespace vxzelserver
{

vxStatus CZelAddChildEntityReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelAddChildEntityReqHandler::innerHandleRequest";
    ZEL_TRACE_SCOPE(kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sParentUid = l_oBody.text("parent");
    if (l_sParentUid.empty())
        return refuse(kIllegalMember, "%s --> empty parent ID argument", kName);

    const auto& l_sType = l_oBody.text(g_szENTITY_TYPE);
    if (l_sType != g_szTYPE_RULE && l_sType != g_szTYPE_SECTION)
        return refuse(kIllegalMember, R"(%s --> illegal entity type %s. Expected "rule"/"section".)", kName, l_sType);

    const auto l_nPosition = toPosition(l_oBody.text(g_szPOSITION));
    // Negative values must stop here, because the cast to unsigned below would turn -1 into
    // 4294967295.
    if (l_nPosition < 0)
        return refuse(kIllegalMember, "%s --> illegal entity position - %d", kName, l_nPosition);

    const auto& l_sOperation = l_oBody.text("OperationNeeded");
    if (l_sOperation != "create" && l_sOperation != "copy")
        return refuse(kIllegalMember, R"(%s --> illegal operation type %s. Expected "create"/"copy".)", kName,
                      l_sOperation);

    // The checks above leave two types and two operations, so whatever is not a rule is a section
    // and whatever is not "create" is a copy.
    const auto l_eType = l_sType == g_szTYPE_RULE ? EZelEntityType::Rule : EZelEntityType::Section;
    const auto l_uPosition = static_cast<std::uint32_t>(l_nPosition);
    const auto l_oPlaced =
        l_sOperation == "create"
            ? m_spRulebaseStorageManager->addChildEntity(l_eType, l_sParentUid, l_uPosition)
            : m_spRulebaseStorageManager->copyChildEntity(l_eType, l_sParentUid, l_uPosition, l_oBody.text("ChildUid"));

    const auto l_spReply = krobj_new();
    l_spReply->set(g_szDATA, vxzel::zelObject2krset(*l_oPlaced.entity));
    // The key "entity" carries the eli; the entity itself is under g_szDATA.
    l_spReply->set("entity", vxzel::zelObject2krset(*l_oPlaced.eli));
    return commitAndSendObject(l_spReply);
}

} // namespace vxzelserver
