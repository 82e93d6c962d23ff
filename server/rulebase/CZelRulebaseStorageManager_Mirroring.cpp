#include "CZelRulebaseStorageManager.h"

#include "RulebaseModel.h"

#include <algorithm>

// An attach that would close a ring of shared sections is refused, but a client can still close one by storing
// placements itself. So every walk here ends by itself.

namespace vxzelserver
{

using vxzel::IZelObjectSP;

namespace
{

/// Additions and deletions are handed on by recursion, one level for each shared section on the way.
void checkDepth(const char* a_szName, size_t a_uDepth)
{
    constexpr size_t kMaxDepth = 200;
    if (a_uDepth > kMaxDepth)
        throwRefusal(a_szName, "Shared sections are nested too deeply");
}

} // namespace

IZelObjectSP CZelRulebaseStorageManager::_getInstanceSource(const Object& a_spEli)
{
    if (_isRootEli(a_spEli))
        return nullptr;
    const Objects l_vOthers = _getPlacementsElsewhere(a_spEli);
    const auto l_itRoot = std::ranges::find_if(l_vOthers, _isRootEli);
    return l_itRoot == l_vOthers.end() ? nullptr : *l_itRoot;
}

bool CZelRulebaseStorageManager::_isMirrored(const Object& a_spEli)
{
    if (_isSectionEli(a_spEli))
        return static_cast<bool>(_getInstanceSource(a_spEli));

    const Objects l_vOthers = _getPlacementsElsewhere(a_spEli);
    if (l_vOthers.empty())
        return false;
    // Nothing is mirrored from an ordinary rulebase.
    if (!_isSharedSection(_getOwnerRulebase(a_spEli)))
        return true;

    const auto l_spSource = _getInstanceSource(_getReferencedObject(a_spEli, g_szPARENT_ELI));
    return l_spSource && std::ranges::any_of(l_vOthers, [&](const Object& a_spOther) {
               return textOf(a_spOther, g_szOWNER) == textOf(l_spSource, g_szOWNER);
           });
}

std::vector<IZelObjectSP> CZelRulebaseStorageManager::_getInstances(const Object& a_spEli)
{
    // A rule placement of the root entity is no instance, but the mirror of one.
    Objects l_vInstances = _getPlacementsElsewhere(_getPathToRoot(a_spEli).back());
    std::erase_if(l_vInstances, _isRuleEli);
    return l_vInstances;
}

std::vector<IZelObjectSP> CZelRulebaseStorageManager::_getInstancesDownstream(const Object& a_spEli)
{
    const CZelString& l_sOrigin = textOf(a_spEli, g_szOWNER);
    Objects l_vInstances = _getInstances(a_spEli);
    Uids l_oUsers;
    for (size_t l_uNext = 0; l_uNext < l_vInstances.size(); ++l_uNext)
    {
        const auto l_spUser = _getOwnerRulebase(l_vInstances[l_uNext]);
        if (!_isSharedSection(l_spUser) || !l_oUsers.insert(l_spUser->getUid()).second)
            continue;
        for (auto& l_spInstance : _getInstances(l_vInstances[l_uNext]))
        {
            if (textOf(l_spInstance, g_szOWNER) != l_sOrigin)
                l_vInstances.push_back(std::move(l_spInstance));
        }
    }
    return l_vInstances;
}

std::vector<IZelObjectSP> CZelRulebaseStorageManager::_getMirrors(const Object& a_spEli)
{
    Uids l_oInstances;
    for (const auto& l_spInstance : _getInstancesDownstream(a_spEli))
        l_oInstances.insert(l_spInstance->getUid());

    Objects l_vMirrors = _getPlacementsElsewhere(a_spEli);
    std::erase_if(l_vMirrors, [&](const Object& a_spOther) {
        return !_isRuleEli(a_spOther) || !l_oInstances.contains(textOf(a_spOther, g_szPARENT_ELI));
    });
    std::ranges::stable_sort(l_vMirrors, compareByPosition);
    return l_vMirrors;
}

// An attach stores the root entity too. An instance made in another draft would miss this change for good.
void CZelRulebaseStorageManager::_lockSharedContent(const Object& a_spEli)
{
    _lockRulebase(_getReferencedObject(_getPathToRoot(a_spEli).back(), g_szENTITY));
}

void CZelRulebaseStorageManager::_mirrorAddInSharedSectionUsers(const NewChild& a_oAdded)
{
    Uids l_oUpstream = a_oAdded.upstream;
    l_oUpstream.insert(a_oAdded.owner->getUid());
    checkDepth("CZelRulebaseStorageManager::_mirrorAddInSharedSectionUsers", l_oUpstream.size());
    _lockSharedContent(a_oAdded.parent);

    m_bSelfNotification = true;
    for (const auto& l_spInstance : _getInstances(a_oAdded.parent))
    {
        if (l_oUpstream.contains(textOf(l_spInstance, g_szOWNER)))
            continue;
        // A user that deleted mirrors from its instance must hold up neither the section nor its other users: what
        // would stand beyond the instance's end stands at its end. Further down, the index counts as it was asked.
        const Objects l_vChildren = _getEliChildren(l_spInstance);
        const auto l_uIndex = std::min<std::uint32_t>(a_oAdded.index, static_cast<std::uint32_t>(l_vChildren.size()));
        _addAndPublish({.owner = _getOwnerRulebase(l_spInstance),
                        .parent = l_spInstance,
                        .index = a_oAdded.index,
                        .key = _doCalcNewPosition(l_vChildren, l_uIndex),
                        .entity = a_oAdded.entity,
                        .eli = l_spInstance->copy(),
                        .upstream = l_oUpstream});
    }
    m_bSelfNotification = false;
}

void CZelRulebaseStorageManager::_mirrorMoveInSharedSectionUsers(const Object& a_spEli, std::uint32_t a_uIndex)
{
    _lockSharedContent(a_spEli);
    m_bSelfNotification = true;
    for (const auto& l_spMirror : _getMirrors(a_spEli))
    {
        _moveEli(l_spMirror, _getReferencedObject(l_spMirror, g_szPARENT_ELI), a_uIndex);
        _publishEntityMoved(l_spMirror, a_uIndex);
    }
    m_bSelfNotification = false;
}

// Everything is found before anything is deleted, while originals and mirrors can still be told apart.
void CZelRulebaseStorageManager::_mirrorDeleteInSharedSectionUsers(const Object& a_spEli)
{
    _lockSharedContent(a_spEli);
    Losses l_oLosses;
    _collectLosses(a_spEli, l_oLosses, 1);

    m_bSelfNotification = true;
    for (const auto& l_spLost : l_oLosses.placements)
        _deleteChildEntityRecursive(l_spLost);
    m_bSelfNotification = false;
}

void CZelRulebaseStorageManager::_collectLosses(const Object& a_spEli, Losses& a_oLosses, size_t a_uDepth)
{
    // The top comes first, so that the instances of a root go in one piece.
    Objects l_vSubtree = _getSubtree(a_spEli);
    std::rotate(l_vSubtree.begin(), l_vSubtree.end() - 1, l_vSubtree.end());
    std::erase_if(l_vSubtree, [&](const Object& a_spNew) { return !a_oLosses.gone.insert(a_spNew->getUid()).second; });
    if (!_isSharedSection(_getOwnerRulebase(a_spEli)))
        return;

    checkDepth("CZelRulebaseStorageManager::_collectLosses", a_uDepth);
    for (const auto& l_spEli : l_vSubtree)
    {
        for (const auto& l_spLost :
             _isMirrored(l_spEli) ? _getSurplusMirrors(l_spEli, a_oLosses.gone) : _getPlacementsElsewhere(l_spEli))
        {
            if (a_oLosses.gone.contains(l_spLost->getUid()))
                continue;
            _collectLosses(l_spLost, a_oLosses, a_uDepth + 1);
            a_oLosses.placements.push_back(l_spLost);
        }
    }
}

// A shared section can hold an entity more than once, having been given it by several ways. Each of its instances
// keeps as many mirrors of that entity as the section keeps placements.
std::vector<IZelObjectSP> CZelRulebaseStorageManager::_getSurplusMirrors(const Object& a_spEli, const Uids& a_oGone)
{
    Objects l_vStaying = _getPlacements(textOf(a_spEli, g_szENTITY));
    std::erase_if(l_vStaying, [&](const Object& a_spOther) { return a_oGone.contains(a_spOther->getUid()); });
    std::ranges::stable_sort(l_vStaying, compareByPosition);
    const auto l_nKept = std::ranges::count_if(l_vStaying, [&](const Object& a_spOther) {
        return textOf(a_spOther, g_szOWNER) == textOf(a_spEli, g_szOWNER);
    });

    Objects l_vSurplus;
    for (const auto& l_spInstance : _getInstances(a_spEli))
    {
        std::ptrdiff_t l_nSeen = 0;
        for (const auto& l_spOther : l_vStaying)
        {
            if (_isRuleEli(l_spOther) && textOf(l_spOther, g_szPARENT_ELI) == l_spInstance->getUid() &&
                ++l_nSeen > l_nKept)
                l_vSurplus.push_back(l_spOther);
        }
    }
    return l_vSurplus;
}

} // namespace vxzelserver
