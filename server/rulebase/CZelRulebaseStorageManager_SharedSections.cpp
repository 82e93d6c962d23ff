/*
 * Creates, attaches, detaches, renames and deletes shared sections, and moves rules between
 * rulebases. A shared section is a rulebase of its own; attaching it places its root entity as a
 * section in the user rulebase, called an instance, with mirrors of its content below. Original
 * and mirror are two placements of the same entity, so UIDs of entities link the two sides. While
 * placements are changed and published here, m_bSelfNotification is set, and it is cleared at the
 * end.
 */
#include "CZelRulebaseStorageManager.h"

#include "CZelUtils.h"
#include "RulebaseModel.h"

#include <algorithm>

namespace vxzelserver
{

using vxzel::CZelString;
using vxzel::IZelObjectSP;

namespace
{

constexpr auto kAttach = "CZelRulebaseStorageManager::attachSharedSectionToAll";
constexpr auto kMoveRules = "CZelRulebaseStorageManager::moveRulesToAnotherRulebase";

[[noreturn]] void throwNotOrdered(const char* a_szName, const CZelString& a_sUid, const char* a_szMessage)
{
    ZEL_TRACE(1, "%s: shared section(%s)is not ordered_rulebase", a_szName, a_sUid);
    throwRefusal(a_szName, a_szMessage);
}

[[noreturn]] void throwNotShared(const char* a_szName, const CZelString& a_sUid)
{
    ZEL_TRACE(1, "%s: object (%s)is not shared_section", a_szName, a_sUid);
    throwRefusal(a_szName, "rulebase is not a shared_section");
}

} // namespace

IZelObjectSP CZelRulebaseStorageManager::_getSharedSectionObject(const char* a_szName, const CZelString& a_sUid)
{
    auto l_spSection = _getObjectByUid(a_sUid);
    if (!_isSharedSection(l_spSection))
        throwNotOrdered(a_szName, a_sUid, "Shared section is not a ordered_rulebase");
    return l_spSection;
}

// Takes any ordered rulebase, shared sections included, since one shared section may be attached
// to another.
IZelObjectSP CZelRulebaseStorageManager::_getUserRulebase(const char* a_szName, const CZelString& a_sUid)
{
    auto l_spRulebase = _getObjectByUid(a_sUid);
    if (!_isOrderedRulebase(l_spRulebase))
        throwNotOrdered(a_szName, a_sUid, "rulebase is not a ordered_rulebase");
    return l_spRulebase;
}

// This entity stands for the section in the rulebases that use it: placements of it elsewhere are
// how instances are found.
IZelObjectSP CZelRulebaseStorageManager::_getRootEntity(const Object& a_spRulebase)
{
    return _getReferencedObject(_getRootEliObject(a_spRulebase), g_szENTITY);
}

CZelRulebaseResult CZelRulebaseStorageManager::createSharedSection(const CZelString& a_sClassName, bool a_bLive)
{
    constexpr auto kName = "CZelRulebaseStorageManager::createSharedSection";
    ZEL_TRACE_SCOPE(kName);
    ZEL_TRACE(3, "%s: type = %s", kName, a_sClassName);

    const auto l_spSection = _createRulebase(a_sClassName);
    const auto l_spRootEntity = _getRootEntity(l_spSection);
    // The section starts as an ordinary rulebase whose root entity is already stored, so the mark
    // needs a save of its own.
    l_spRootEntity->setFieldValue("is_shared", vxzel::CZelFieldValue(true));
    _saveObject(l_spRootEntity, false);
    return getRulebase(l_spSection->getUid(), a_bLive, nullptr);
}

CZelRulebaseResult CZelRulebaseStorageManager::getSharedSection(const CZelString& a_sUid, bool a_bLive)
{
    return getRulebase(a_sUid, a_bLive, nullptr);
}

void CZelRulebaseStorageManager::deleteSharedSection(const CZelString& a_sUid)
{
    constexpr auto kName = "CZelRulebaseStorageManager::deleteSharedSection";
    ZEL_TRACE_SCOPE(kName);
    // The deletion of its root is mirrored like any other, and takes the instances with it.
    _deleteRulebase(_getSharedSectionObject(kName, a_sUid));
}

void CZelRulebaseStorageManager::attachSharedSectionToAll(std::uint32_t a_uPosition, const CZelString& a_sSectionUid,
                                                          const CZelStrings& a_vRulebaseUids)
{
    ZEL_TRACE_SCOPE(kAttach);
    ZEL_TRACE(3, "%s: Shared SectionID = %s", kAttach, a_sSectionUid);

    const auto l_spSection = _getSharedSectionObject(kAttach, a_sSectionUid);
    const auto l_spRootEntity = _getRootEntity(l_spSection);
    // Read once, as the same content goes into each of the rulebases.
    const auto l_vContent = _getFlatContent(l_spSection);

    m_bSelfNotification = true;
    for (const auto& l_sUid : a_vRulebaseUids)
    {
        const auto l_spUser = _getUserRulebase(kAttach, l_sUid);
        const auto l_spUserRoot = _getRootEliObject(l_spUser);
        // An ordinary rulebase is not attached anywhere, so a ring can arise just where the user
        // is a shared section itself.
        if (_isSharedSection(l_spUser))
            _guardAgainstCycle(l_spSection, l_spUser, l_spUserRoot);

        // The root entity itself is placed, not a copy of it. That is why a later change to the
        // entity, such as a new name, holds for the instances too.
        const auto l_oInstance = _addAndPublish({.type = EZelEntityType::Section,
                                                 .owner = l_spUser,
                                                 .parent = l_spUserRoot,
                                                 .index = a_uPosition,
                                                 .entity = l_spRootEntity});
        _fillInstance(l_spUser, l_oInstance.eli, l_vContent);
    }
    m_bSelfNotification = false;
}

// Lists the placements of the section without its root, ordered by position and without regard to
// nesting. If the section holds an instance of another section with one rule in it, both the
// instance and the rule are entries of the list, and both become direct children of the new
// instance.
std::vector<CZelPlacedEntity> CZelRulebaseStorageManager::_getFlatContent(const Object& a_spSection)
{
    Objects l_vElis = _getRulebaseEliObjects(a_spSection)->getObjects();
    std::erase_if(l_vElis, _isRootEli);
    std::ranges::stable_sort(l_vElis, compareByPosition);

    std::vector<CZelPlacedEntity> l_vContent;
    for (const auto& l_spEli : l_vElis)
        l_vContent.push_back({_getReferencedObject(l_spEli, g_szENTITY), l_spEli});
    return l_vContent;
}

// Refuses the attach if the section already contains the user, directly or through others. If T is
// attached to S, attaching S to T finds the instance of T that S owns, and stops.
void CZelRulebaseStorageManager::_guardAgainstCycle(const Object& a_spSection, const Object& a_spUser,
                                                    const Object& a_spUserRoot)
{
    Objects l_vReached = _getInstancesDownstream(a_spUserRoot);
    // The walk downstream yields instances in other rulebases. Adding the user's own root covers
    // the attempt to attach a section to itself.
    l_vReached.push_back(a_spUserRoot);
    const auto l_fInSection = [&](const Object& a_spEli) {
        return textOf(a_spEli, g_szOWNER) == a_spSection->getUid();
    };
    if (std::ranges::any_of(l_vReached, l_fInSection))
        throwRefusal(kAttach, "A shared section cannot contain itself");

    // Another draft could attach the two the other way round.
    _lockRulebase(a_spSection);
    _lockRulebase(a_spUser);
}

// Expects an instance without children, as the attach has just made it. The keys can then be
// counted up from the first one, with no need to ask for the children before each addition.
void CZelRulebaseStorageManager::_fillInstance(const Object& a_spUser, const Object& a_spInstance,
                                               const std::vector<CZelPlacedEntity>& a_vContent)
{
    NewChild l_oMirror{.owner = a_spUser, .parent = a_spInstance, .key = g_szFIRST_CHILD_KEY};
    for (const auto& [l_spEntity, l_spEli] : a_vContent)
    {
        l_oMirror.entity = l_spEntity;
        // A copy, so that the placement in the section itself is left as it is.
        l_oMirror.eli = l_spEli->copy();
        _addAndPublish(l_oMirror);
        ++l_oMirror.index;
        // Each key is derived from the one before, so the mirrors stand in the order of
        // a_vContent. Index and key must advance together, as both describe the same place.
        l_oMirror.key = CZelUtils::getMiddleKey(l_oMirror.key, "");
    }
}

void CZelRulebaseStorageManager::detachSharedSectionFromRulebases(const CZelString& a_sSectionUid,
                                                                  const CZelStrings& a_vRulebaseUids)
{
    constexpr auto kName = "CZelRulebaseStorageManager::detachSharedSectionFromRulebases";
    ZEL_TRACE_SCOPE(kName);
    ZEL_TRACE(3, "%s: Shared SectionID = %s", kName, a_sSectionUid);

    const CZelString l_sRootEntityUid = _getRootEntity(_getSharedSectionObject(kName, a_sSectionUid))->getUid();

    m_bSelfNotification = true;
    for (const auto& l_sUid : a_vRulebaseUids)
    {
        // Neither the section's own root nor the mirror of an instance is an instance.
        Objects l_vInstances = _getPlacementsIn(l_sRootEntityUid, _getUserRulebase(kName, l_sUid)->getUid());
        std::erase_if(l_vInstances, [](const Object& a_spEli) { return _isRootEli(a_spEli) || _isRuleEli(a_spEli); });
        if (l_vInstances.empty())
        {
            ZEL_TRACE(1, "%s: shared object (%s) is not attached to rulebase(%s)", kName, l_sRootEntityUid, l_sUid);
            throwRefusal(kName, "Eli does not exist");
        }
        // Attaching a section twice to the same rulebase gives two instances, and the UIDs passed
        // in cannot tell which of them is meant.
        if (l_vInstances.size() > 1)
        {
            ZEL_TRACE(1, "%s: shared object (%s) is attached to rulebase(%s) more than once", kName, l_sRootEntityUid,
                      l_sUid);
            throwRefusal(kName, "More than one Eli exist");
        }
        _deleteEli(l_vInstances.front());
    }
    m_bSelfNotification = false;
}

void CZelRulebaseStorageManager::setSharedSectionName(const CZelString& a_sUid, const CZelString& a_sName)
{
    constexpr auto kName = "CZelRulebaseStorageManager::setSharedSectionName";
    ZEL_TRACE_SCOPE(kName);

    m_bSelfNotification = true;
    const auto l_spSection = _getObjectByUid(a_sUid);
    if (!_isSharedSection(l_spSection))
        throwNotShared(kName, a_sUid);

    // The name is kept in the root entity, which the instances place as well, so one save renames
    // the section everywhere.
    const auto l_spRootEntity = _getRootEntity(l_spSection);
    l_spRootEntity->setFieldValue("rulebase_name", a_sName);
    _saveObject(l_spRootEntity, false);
    // The placements include the section's own root, so an update is published for the section as
    // well as for each rulebase that shows it.
    for (const auto& l_spEli : _getPlacements(l_spRootEntity->getUid()))
        _publishEntityUpdated(l_spEli, l_spRootEntity);
    m_bSelfNotification = false;
}

// Puts the rules directly below the root of the target, in the order of the list. From position 2,
// three rules go to 2, 3 and 4.
void CZelRulebaseStorageManager::moveRulesToAnotherRulebase(const CZelStrings& a_vEntityUids,
                                                            const CZelString& a_sTargetUid, std::uint32_t a_uPosition)
{
    ZEL_TRACE_SCOPE(kMoveRules);
    const auto l_spTarget = _getObjectByUid(a_sTargetUid);
    if (!_isOrderedRulebase(l_spTarget))
        throwNotShared(kMoveRules, a_sTargetUid);

    const CZelString l_sRuleClass = _getEntityClassName(l_spTarget, EZelEntityType::Rule);
    NewChild l_oRule{
        .owner = l_spTarget, .parent = _getRootEliObject(l_spTarget), .index = a_uPosition, .counted = true};
    for (const auto& l_sUid : a_vEntityUids)
    {
        l_oRule.entity = _getObjectByUid(l_sUid);
        // The class names must be equal; a rule of a derived class is refused too. The check runs
        // for each rule right before its move.
        if (l_oRule.entity->getClassName() != l_sRuleClass)
        {
            ZEL_TRACE(1, "%s: object (%s)is not frmo type %s", kMoveRules, l_sUid, l_sRuleClass);
            throwRefusal(kMoveRules, "rule type does not match");
        }
        _moveRule(l_oRule);
        // The end position is a marker and not a number to count from. Left as it is, it sends
        // each further rule to the end in turn, which keeps the order of the list as well.
        if (l_oRule.index != vxzel::AT_END_POS)
            ++l_oRule.index;
    }
}

// The entity stays the same object and gets a new placement, after which the old one is deleted.
// An entity that has no placement yet is simply added.
void CZelRulebaseStorageManager::_moveRule(const NewChild& a_oRule)
{
    const Objects l_vElis = _getPlacements(a_oRule.entity->getUid());
    // More than one placement means that the rule is shared or mirrored, and moving one of them
    // would part it from the others.
    if (l_vElis.size() > 1)
    {
        ZEL_TRACE(1, "%s: Shared Entity (%s) is not allowed to be moved", kMoveRules, a_oRule.entity->getUid());
        throwRefusal(kMoveRules, "Shared entity is being moved");
    }

    // Once the new placement is there, it would pass for a mirror of the old one, or the old one for a mirror of it.
    for (const auto& l_spOld : l_vElis)
        _releaseEli(l_spOld);

    const auto l_oPlaced = _addChildEntity(a_oRule);
    m_bSelfNotification = true;
    _publishEntityAdded(l_oPlaced.eli, l_oPlaced.entity);
    // Deletes from the list read at the start, which does not hold the new placement. A fresh
    // query here would find that one too.
    for (const auto& l_spOld : l_vElis)
        _deleteChildEntityRecursive(l_spOld);
    m_bSelfNotification = false;
}

} // namespace vxzelserver
