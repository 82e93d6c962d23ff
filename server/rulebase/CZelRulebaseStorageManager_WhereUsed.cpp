#include "CZelRulebaseStorageManager.h"

#include "RulebaseModel.h"

namespace vxzelserver
{

using vxzel::CZelString;

CZelString CZelRulebaseStorageManager::getParentRulebase(const CZelString& a_sUid)
{
    ZEL_TRACE_SCOPE("CZelRulebaseStorageManager::getParentRulebase");
    return _getParentRulebase(_getObjectByUid(a_sUid))->getUid();
}

std::vector<CZelString> CZelRulebaseStorageManager::whereRulebaseEntityIsUsed(const CZelString& a_sUid, bool a_bPrivate)
{
    ZEL_TRACE_SCOPE("CZelRulebaseStorageManager::whereRulebaseEntityIsUsed");
    const auto l_spObject = _getObjectByUid(a_sUid);
    if (_isEli(l_spObject))
        return {_getUsagePath(l_spObject, a_bPrivate)};

    const auto l_spEntity = _isSharedSection(l_spObject) ? _getRootEntity(l_spObject) : l_spObject;
    CZelStrings l_vPaths;
    for (const auto& l_spEli : _getPlacements(l_spEntity->getUid()))
        l_vPaths.push_back(_getUsagePath(l_spEli, a_bPrivate));
    return l_vPaths;
}

CZelString CZelRulebaseStorageManager::_getUsagePath(const Object& a_spEli, bool a_bPrivate)
{
    CZelString l_sPath = textOf(a_spEli, g_szENTITY);
    CZelString l_sRulebaseUid = textOf(a_spEli, g_szOWNER);
    Uids l_oOnPath{l_sRulebaseUid};
    while (const auto l_spReferrer = _findReferringRulebaseEntity(a_bPrivate, l_sRulebaseUid))
    {
        const auto l_spOuter = _getParentRulebase(l_spReferrer);
        if (!l_oOnPath.insert(l_spOuter->getUid()).second)
            break;
        l_sPath.insert(0, l_spReferrer->getUid() + '\\');
        l_sRulebaseUid = l_spOuter->getUid();
    }
    return l_sRulebaseUid + '\\' + l_sPath;
}

} // namespace vxzelserver
