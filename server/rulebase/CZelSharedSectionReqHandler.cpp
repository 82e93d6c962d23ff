#include "CZelSharedSectionReqHandler.h"

#include "framework/RecordSets.h"

namespace vxzelserver
{

namespace
{

constexpr auto kOperation = "operation";
constexpr auto kParam3 = "p3";
constexpr auto kParam4 = "p4";
constexpr auto kParentRulebases = "parentRulebases";

constexpr auto kCreate = "create";
constexpr auto kAttach = "attach";

std::vector<vxzel::CZelString> readUids(const CCommandBody& a_oBody)
{
    return vxzel::zelKrset2StringVector(a_oBody.set("p5"));
}

} // namespace

vxStatus CZelSharedSectionReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    using Self = CZelSharedSectionReqHandler;
    using Operation = vxStatus (Self::*)(const CCommandBody&, const CkrsetSP&);
    static constexpr std::pair<std::string_view, Operation> kOperations[] = {
        {kCreate, &Self::_handleCreateAndGet},
        {"get", &Self::_handleCreateAndGet},
        {"delete", &Self::_handleDelete},
        {kAttach, &Self::_handleAttachAndDetach},
        {"detach", &Self::_handleAttachAndDetach},
        {"getParentRulebase", &Self::_handleGetParent},
        {"whereUsed", &Self::_handleWhereUsed},
        {"MoveRulesToAnotherRulebase", &Self::_handleMoveRulesToAnotherRulebase},
        {"setSharedSectionName", &Self::_handleSetSharedSectionName},
        {"setEnabled", &Self::_handleSetEnabled}};

    constexpr auto kName = "CZelSharedSectionReqHandler::HandleRequest";
    ZEL_TRACE_SCOPE(kName);
    const CCommandBody l_oBody(a_spRequest);

    m_sOperation = l_oBody.text(kOperation);
    if (m_sOperation.empty())
        return _refuseEmpty("HandleRequest", "Operation");

    const auto l_spReply = krobj_new();
    krobj_put(*l_spReply, kOperation, m_sOperation);
    for (const auto& [l_sName, l_pOperation] : kOperations)
    {
        if (l_sName == m_sOperation)
            return (this->*l_pOperation)(l_oBody, l_spReply);
    }
    return refuse(ResultCode::CommandNotStarted, "%s --> operation argument is not supported", kName);
}

vxStatus CZelSharedSectionReqHandler::_handleCreateAndGet(const CCommandBody& a_oBody, const CkrsetSP& a_spReply)
{
    const auto& l_sClassOrUid = a_oBody.text(kParam3);
    if (l_sClassOrUid.empty())
        return _refuseEmpty(__func__, "Param3");
    if (a_oBody.text(kParam4).empty())
        return _refuseEmpty(__func__, "live (param4)");

    const bool l_bLive = a_oBody.text(kParam4) == "true";
    const auto l_oResult = m_sOperation == kCreate
                               ? m_spRulebaseStorageManager->createSharedSection(l_sClassOrUid, l_bLive)
                               : m_spRulebaseStorageManager->getSharedSection(l_sClassOrUid, l_bLive);
    return commitAndSendRulebase(l_oResult, a_spReply);
}

vxStatus CZelSharedSectionReqHandler::_handleDelete(const CCommandBody& a_oBody, const CkrsetSP& a_spReply)
{
    const auto& l_sSectionUid = a_oBody.text(kParam3);
    if (l_sSectionUid.empty())
        return _refuseEmpty(__func__, "Shared Section ID (param3)");

    m_spRulebaseStorageManager->deleteSharedSection(l_sSectionUid);
    return commitAndSendObject(a_spReply);
}

vxStatus CZelSharedSectionReqHandler::_handleAttachAndDetach(const CCommandBody& a_oBody, const CkrsetSP& a_spReply)
{
    const auto& l_sSectionUid = a_oBody.text(kParam3);
    if (l_sSectionUid.empty())
        return _refuseEmpty(__func__, "vertor (param3)");

    if (m_sOperation == kAttach)
        m_spRulebaseStorageManager->attachSharedSectionToAll(_readIndex(a_oBody), l_sSectionUid, readUids(a_oBody));
    else
        m_spRulebaseStorageManager->detachSharedSectionFromRulebases(l_sSectionUid, readUids(a_oBody));
    return commitAndSendObject(a_spReply);
}

vxStatus CZelSharedSectionReqHandler::_handleGetParent(const CCommandBody& a_oBody, const CkrsetSP& a_spReply)
{
    const auto& l_sUid = a_oBody.text(kParam3);
    if (l_sUid.empty())
        return _refuseEmpty("_handleGetParentAndWhereUsed", "uid (param3)");

    const auto l_sRulebaseUid = m_spRulebaseStorageManager->getParentRulebase(l_sUid);
    a_spReply->set(kParentRulebases, vxzel::zelStringVector2krset({l_sRulebaseUid}));
    return sendObject(a_spReply);
}

vxStatus CZelSharedSectionReqHandler::_handleWhereUsed(const CCommandBody& a_oBody, const CkrsetSP& a_spReply)
{
    const auto l_spPathsByUid = krobj_newlist();
    for (const auto& l_sUid : readUids(a_oBody))
    {
        const auto l_vPaths = m_spRulebaseStorageManager->whereRulebaseEntityIsUsed(l_sUid, isPrivateDB());
        l_spPathsByUid->append(l_sUid, vxzel::zelStringVector2krset(l_vPaths));
    }
    a_spReply->set(kParentRulebases, l_spPathsByUid);
    return sendObject(a_spReply);
}

vxStatus CZelSharedSectionReqHandler::_handleMoveRulesToAnotherRulebase(const CCommandBody& a_oBody,
                                                                        const CkrsetSP& a_spReply)
{
    const auto& l_sTargetUid = a_oBody.text(kParam3);
    if (l_sTargetUid.empty())
        return _refuseEmpty(__func__, "uid (param3)");

    m_spRulebaseStorageManager->moveRulesToAnotherRulebase(readUids(a_oBody), l_sTargetUid, _readIndex(a_oBody));
    return commitAndSendObject(a_spReply);
}

vxStatus CZelSharedSectionReqHandler::_handleSetSharedSectionName(const CCommandBody& a_oBody,
                                                                  const CkrsetSP& a_spReply)
{
    const auto& l_sSectionUid = a_oBody.text(kParam3);
    if (l_sSectionUid.empty())
        return _refuseEmpty(__func__, "uid (param3)");
    const auto& l_sName = a_oBody.text(kParam4);
    if (l_sName.empty())
        return _refuseEmpty(__func__, "name (param4)");

    m_spRulebaseStorageManager->setSharedSectionName(l_sSectionUid, l_sName);
    return commitAndSendObject(a_spReply);
}

vxStatus CZelSharedSectionReqHandler::_handleSetEnabled(const CCommandBody& a_oBody, const CkrsetSP& a_spReply)
{
    const auto& l_sEliUid = a_oBody.text(kParam3);
    if (l_sEliUid.empty())
        return _refuseEmpty(__func__, "eli uid (param3)");
    if (a_oBody.text(kParam4).empty())
        return _refuseEmpty(__func__, "enabled (param4)");

    m_spRulebaseStorageManager->setEntityEnabled(l_sEliUid, a_oBody.text(kParam4) == "true");
    return commitAndSendObject(a_spReply);
}

vxStatus CZelSharedSectionReqHandler::_refuseEmpty(const char* a_szOperation, const char* a_szParameter)
{
    return refuse(kMissingParameter, "%s::%s --> emtpy %s argument", kClass, a_szOperation, a_szParameter);
}

// What is no position becomes one that no section has. As it stands, -1 would mean "at the end".
std::uint32_t CZelSharedSectionReqHandler::_readIndex(const CCommandBody& a_oBody)
{
    const auto& l_sText = a_oBody.text(kParam4);
    const auto l_nPosition = l_sText.empty() ? 0 : toPosition(l_sText);
    return l_nPosition < 0 ? vxzel::AT_END_POS - 1 : static_cast<std::uint32_t>(l_nPosition);
}

} // namespace vxzelserver
