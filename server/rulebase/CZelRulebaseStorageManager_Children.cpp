/*
 * Adds, copies and deletes the children of sections, keeping up the position keys that order
 * siblings and the rule counts stored on section entities. An addition checks the parent, obtains
 * an entity, stores it with an eli and then publishes the pair. A deletion first takes the eli out
 * of the count and out of the users of a shared section, then removes its subtree. Both need the
 * parent and owner fields of the eli to be intact.
 */
#include "CZelRulebaseStorageManager.h"

#include "CZelUtils.h"
#include "IZelObjectStorageManager.h"
#include "RulebaseModel.h"

#include <algorithm>

namespace vxzelserver
{

using vxzel::CZelString;
using vxzel::IZelObjectSP;

CZelString CZelRulebaseStorageManager::_calcNewChildPosition(const Object& a_spParent, std::uint32_t a_uIndex)
{
    ZEL_TRACE_SCOPE("CZelRulebaseStorageManager::_calcNewChildPosition");
    return _doCalcNewPosition(_getEliChildren(a_spParent), a_uIndex);
}

// A new key is made between those of the two neighbours, so no sibling has to be rewritten. With
// keys K0, K1 and K2, index 1 asks for a key between K0 and K1, index 0 has no lower neighbour,
// index 3 has no upper one, and index 4 is refused.
CZelString CZelRulebaseStorageManager::_doCalcNewPosition(const Objects& a_vSiblings, std::uint32_t a_uIndex)
{
    // An index equal to the number of siblings is valid and appends.
    if (a_uIndex > a_vSiblings.size())
        throwRefusal("CZelRulebaseStorageManager::_doCalcNewPosition", "Illegal entity position");
    if (a_vSiblings.empty())
        return g_szFIRST_CHILD_KEY;
    return CZelUtils::getMiddleKey(a_uIndex > 0 ? textOf(a_vSiblings[a_uIndex - 1], g_szPOSITION) : "",
                                   a_uIndex < a_vSiblings.size() ? textOf(a_vSiblings[a_uIndex], g_szPOSITION) : "");
}

CZelPlacedEntity CZelRulebaseStorageManager::addChildEntity(EZelEntityType a_eType, const CZelString& a_sParentUid,
                                                            std::uint32_t a_uPosition)
{
    constexpr auto kName = "CZelRulebaseStorageManager::addChildEntity";
    ZEL_TRACE_SCOPE(kName);
    ZEL_TRACE(3, "%s: type = %d, ID = %s, pos = %d", kName, a_eType, a_sParentUid, a_uPosition);

    // The parent is checked before an entity is created, so a bad parent is refused without
    // leaving one behind.
    NewChild l_oChild = _prepareChild(kName, a_eType, a_sParentUid, a_uPosition);
    l_oChild.entity = _createEntity(l_oChild.owner, a_eType);
    return _addAndPublish(l_oChild);
}

CZelPlacedEntity CZelRulebaseStorageManager::copyChildEntity(EZelEntityType a_eType, const CZelString& a_sParentUid,
                                                             std::uint32_t a_uPosition, const CZelString& a_sEntityUid)
{
    constexpr auto kName = "CZelRulebaseStorageManager::copyChildEntity";
    ZEL_TRACE_SCOPE(kName);
    ZEL_TRACE(3, "%s: type = %d, fatherID = %s, pos = %d, EntityID = %s", kName, a_eType, a_sParentUid, a_uPosition,
              a_sEntityUid);

    NewChild l_oChild = _prepareChild(kName, a_eType, a_sParentUid, a_uPosition);
    const auto l_spSource = _getObjectByUid(a_sEntityUid);
    // A placement's type tells which fields its entity has: a section keeps its count in one.
    const CZelString l_sClassName = _getEntityClassName(l_oChild.owner, a_eType);
    if (l_spSource->getClassName() != l_sClassName)
    {
        ZEL_TRACE(1, "%s: object (%s) is not of class %s", kName, a_sEntityUid, l_sClassName);
        throwRefusal(kName, "Copied entity does not match the entity type");
    }
    l_oChild.entity = copyEntity(l_spSource);
    return _addAndPublish(l_oChild);
}

// Collects what an addition needs to know about its place. The entity is left for the caller to
// fill in; eli and key stay empty, so _addChildEntity creates the one and computes the other.
auto CZelRulebaseStorageManager::_prepareChild(const char* a_szName, EZelEntityType a_eType,
                                               const CZelString& a_sParentUid, std::uint32_t a_uPosition) -> NewChild
{
    const auto l_spParent = _getObjectByUid(a_sParentUid);
    if (!_isEli(l_spParent) || !_isSectionEli(l_spParent))
        throwRefusal(a_szName, "Illegal parent entity - must be a section");
    // A rule added beneath an instance is not counted, which matches what _isCounted later answers
    // when that rule is moved or deleted.
    return {.type = a_eType,
            .owner = _getOwnerRulebase(l_spParent),
            .parent = l_spParent,
            .index = a_uPosition,
            .counted = !_getInstanceSource(l_spParent)};
}

// Takes the child by value because index and key are completed here, and the completed copy is
// what the mirroring receives. A null parent means that the root is being added.
CZelPlacedEntity CZelRulebaseStorageManager::_addChildEntity(NewChild a_oChild)
{
    constexpr auto kName = "CZelRulebaseStorageManager::_addChildEntity";
    ZEL_TRACE_SCOPE(kName);
    const auto& l_spParent = a_oChild.parent;
    ZEL_TRACE(4, "%s: type = %d, class name = %s, parent = %s, pos = %d", kName, a_oChild.type,
              a_oChild.entity->getClassName(), l_spParent ? l_spParent->getUid().c_str() : "null", a_oChild.index);

    // The marker is replaced by the real index before it reaches the key calculation, which would
    // refuse an index beyond the count. With 4 children it becomes 4.
    if (a_oChild.index == vxzel::AT_END_POS)
        a_oChild.index = static_cast<std::uint32_t>(_getEliChildren(l_spParent).size());
    // A key supplied by the caller is kept; otherwise it follows from the index, or is the fixed
    // root key when there is no parent.
    if (a_oChild.key.empty())
        a_oChild.key = l_spParent ? _calcNewChildPosition(l_spParent, a_oChild.index) : g_szROOT_KEY;

    const bool l_bRule = a_oChild.type == EZelEntityType::Rule;
    const auto l_spEli = a_oChild.eli ? a_oChild.eli : m_spZelClient->createObject(g_szELI_CLASS);
    l_spEli->setFieldValue(g_szENTITY, a_oChild.entity->getRef());
    l_spEli->setFieldValue(g_szENTITY_TYPE, l_bRule ? g_szTYPE_RULE : g_szTYPE_SECTION);
    l_spEli->setFieldValue(g_szOWNER, a_oChild.owner->getRef());
    l_spEli->setFieldValue(g_szPOSITION, a_oChild.key);
    // A root keeps this field unset, and deleteChildEntity relies on that to turn roots away.
    if (l_spParent)
        l_spEli->setFieldValue(g_szPARENT_ELI, l_spParent->getRef());
    // Sections do not add to the count, and neither do rules marked as not counted.
    if (l_bRule && a_oChild.counted)
        _incrementRulesInSection(l_spParent);

    // Comes before the two saves so that whatever it sets is stored with them.
    showEnabledOf(l_spEli, a_oChild.entity);
    _saveObject(a_oChild.entity, true);
    _saveObject(l_spEli, true);

    // The root of a shared section has no counterpart to add in the users, so mirroring is for
    // children.
    if (l_spParent && _isSharedSection(a_oChild.owner))
        _mirrorAddInSharedSectionUsers(a_oChild);
    return {a_oChild.entity, l_spEli};
}

// Publishing is separate from _addChildEntity, which can thus store a child without announcing it.
CZelPlacedEntity CZelRulebaseStorageManager::_addAndPublish(const NewChild& a_oChild)
{
    auto l_oPlaced = _addChildEntity(a_oChild);
    _publishEntityAdded(l_oPlaced.eli, l_oPlaced.entity);
    return l_oPlaced;
}

std::vector<CZelString> CZelRulebaseStorageManager::deleteChildEntity(const CZelString& a_sEliUid,
                                                                      const CZelStrings& a_vSubRulebaseFields)
{
    constexpr auto kName = "CZelRulebaseStorageManager::deleteChildEntity";
    ZEL_TRACE_SCOPE(kName);
    ZEL_TRACE(3, "%s: ID = %s", kName, a_sEliUid);

    const auto l_spEli = _getObjectByUid(a_sEliUid);
    // A root has no parent to read, so it cannot be deleted here.
    _getReferencedObject(l_spEli, g_szPARENT_ELI);
    // The rulebases are reached through the entity of this eli, so they are deleted while the eli
    // still exists.
    for (const auto& l_sField : a_vSubRulebaseFields)
        _deleteSubRulebase(l_spEli, l_sField);
    return _deleteEli(l_spEli);
}

void CZelRulebaseStorageManager::_deleteSubRulebase(const Object& a_spEli, const CZelString& a_sField)
{
    // Read for each field anew: two of them may have referred to the same rulebase.
    const auto l_spEntity = _getReferencedObject(a_spEli, g_szENTITY);
    // An empty name, an unknown field and a nil value all mean that there is nothing to delete.
    // The order matters, since the value is read only once the field is known to exist.
    if (!a_sField.empty() && l_spEntity->hasField(a_sField) && !l_spEntity->getFieldValue(a_sField).isNil())
        deleteRulebase(textOf(l_spEntity, a_sField));
}

std::vector<CZelString> CZelRulebaseStorageManager::_deleteEli(const Object& a_spEli)
{
    _releaseEli(a_spEli);
    return _deleteChildEntityRecursive(a_spEli);
}

// Has to run before the eli is deleted, because both steps start from its stored relations. A
// section lowers no count here: the rules beneath it are counted on their own sections.
void CZelRulebaseStorageManager::_releaseEli(const Object& a_spEli)
{
    if (_isCounted(a_spEli))
        _decrementRulesInSection(_getReferencedObject(a_spEli, g_szPARENT_ELI));
    if (_isSharedSection(_getOwnerRulebase(a_spEli)))
        _mirrorDeleteInSharedSectionUsers(a_spEli);
}

std::vector<CZelString> CZelRulebaseStorageManager::_deleteChildEntityRecursive(const Object& a_spEli)
{
    constexpr auto kName = "CZelRulebaseStorageManager::_deleteChildEntityRecursive";
    ZEL_TRACE_SCOPE(kName);

    CZelStrings l_vDeleted;
    for (const auto& l_spEli : _getSubtree(a_spEli))
    {
        ZEL_TRACE(4, "%s: ID = %s", kName, l_spEli->getUid());
        m_spObjectStorageManager->deleteObject(l_spEli->getUid());
        l_vDeleted.push_back(l_spEli->getUid());
    }
    // One event covers the whole subtree. The eli's record has been deleted by now, but the object
    // in memory still supplies the owner and UID for it.
    _publishEntityDeleted(a_spEli, l_vDeleted);
    return l_vDeleted;
}

// A rule counts unless it is a mirror or sits directly under an instance. The parent is looked up
// last, so elis that are not rules, the root among them, never need one.
bool CZelRulebaseStorageManager::_isCounted(const Object& a_spEli)
{
    return _isRuleEli(a_spEli) && !_isMirrored(a_spEli) &&
           !_getInstanceSource(_getReferencedObject(a_spEli, g_szPARENT_ELI));
}

// The count is kept on the section's entity, not on its eli, so elis that share an entity share
// the count.
void CZelRulebaseStorageManager::_incrementRulesInSection(const Object& a_spSectionEli)
{
    _addNumRulesInSection(_getReferencedObject(a_spSectionEli, g_szENTITY), 1);
}

void CZelRulebaseStorageManager::_decrementRulesInSection(const Object& a_spSectionEli)
{
    _addNumRulesInSection(_getReferencedObject(a_spSectionEli, g_szENTITY), -1);
}

void CZelRulebaseStorageManager::_addNumRulesInSection(const Object& a_spSection, std::int32_t a_nDelta)
{
    const std::int64_t l_nOld = a_spSection->getFieldValue(g_szNUM_RULES).getAsInt32();
    // The sum is formed in 64 bits and held at zero before the cast. An old count of 5 with -1
    // gives 4; a count of 0 with -1 stays 0, where a direct cast would give 4294967295.
    const auto l_uNew = static_cast<std::uint32_t>(std::max<std::int64_t>(l_nOld + a_nDelta, 0));
    ZEL_TRACE(4, "%s: section %s, old count = %d, new count = %d", "CZelRulebaseStorageManager::_addNumRulesInSection",
              textOf(a_spSection, "entity_name"), l_nOld, l_uNew);

    a_spSection->setFieldValue(g_szNUM_RULES, vxzel::CZelFieldValue(l_uNew));
    _saveObject(a_spSection, false);
}

} // namespace vxzelserver
