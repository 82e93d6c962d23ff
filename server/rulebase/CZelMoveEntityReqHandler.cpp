/*
 * Moves an eli to an index under a destination section and replies with the eli as it then stands.
 * The handler checks that both UIDs are present and the position is not negative; what may move
 * where is decided by moveEntity.
 */
#include "CZelMoveEntityReqHandler.h"

#include "RulebaseModel.h"
#include "framework/RecordSets.h"

namespace vxzelserver
{

vxStatus CZelMoveEntityReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    constexpr auto kName = "CZelMoveEntityReqHandler::innerHandleRequest";
    ZEL_TRACE_SCOPE(kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sMovedUid = l_oBody.text("eli_uid_moved");
    if (l_sMovedUid.empty())
        return refuse(kIllegalMember, "%s --> empty eli_uid_moved argument", kName);

    const auto& l_sDestinationUid = l_oBody.text("eli_uid_destination");
    if (l_sDestinationUid.empty())
        return refuse(kIllegalMember, "%s --> empty eli_uid_destination argument", kName);

    const auto l_nPosition = toPosition(l_oBody.text(g_szPOSITION));
    if (l_nPosition < 0)
        return refuse(kIllegalMember, "%s --> illegal entity position - %d", kName, l_nPosition);

    const auto l_spMoved =
        m_spRulebaseStorageManager->moveEntity(l_sMovedUid, l_sDestinationUid, static_cast<std::uint32_t>(l_nPosition));

    const auto l_spReply = krobj_new();
    // The eli was changed in place, so the client receives its new parent reference and position
    // key rather than the index it sent.
    l_spReply->set("new_eli_object", vxzel::zelObject2krset(*l_spMoved));
    return commitAndSendObject(l_spReply);
}

} // namespace vxzelserver
