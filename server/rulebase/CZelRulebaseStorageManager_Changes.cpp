/*
 * Moves elis within their rulebase, updates entities and switches placed entities on or off. A
 * move is checked, locked if it concerns a section, stored, repeated for the users of a shared
 * section and then published. An entity is stored once on update but announced for each eli that
 * places it, whereas the enabled value is written on the elis themselves.
 */
#include "CZelRulebaseStorageManager.h"

#include "RulebaseModel.h"

#include <algorithm>

namespace vxzelserver
{

using vxzel::IZelObjectSP;

namespace
{

constexpr auto kMoveEntity = "CZelRulebaseStorageManager::moveEntity";
constexpr auto kNotAnEli = "Object is not of ELIs type";

} // namespace

IZelObjectSP CZelRulebaseStorageManager::moveEntity(const CZelString& a_sMovedUid, const CZelString& a_sDestinationUid,
                                                    std::uint32_t a_uPosition)
{
    ZEL_TRACE_SCOPE(kMoveEntity);
    ZEL_TRACE(3, "%s: Moved ID = %s, Destination ID = %s, position = %d", kMoveEntity, a_sMovedUid, a_sDestinationUid,
              a_uPosition);
    if (a_sMovedUid == a_sDestinationUid)
        throwRefusal(kMoveEntity, "Moved entity is the same as Destination");

    auto l_spMoved = _getObjectByUid(a_sMovedUid);
    const auto l_spDestination = _getObjectByUid(a_sDestinationUid);
    _checkMove(l_spMoved, l_spDestination);

    // Two drafts could each move a section beneath the other's.
    const auto l_spOwner = _getOwnerRulebase(l_spMoved);
    // Example: one draft moves A beneath B while another moves B beneath A, and each passes
    // _checkMove on its own. Rules need no lock for this, since a rule cannot be a destination and
    // so cannot close a loop.
    if (!_isRuleEli(l_spMoved))
        _lockRulebase(l_spOwner);

    _moveEli(l_spMoved, l_spDestination, a_uPosition);
    // From here on l_spMoved already has its new parent and key, which both the mirroring and the
    // event rely on.
    if (_isSharedSection(l_spOwner))
        _mirrorMoveInSharedSectionUsers(l_spMoved, a_uPosition);
    _publishEntityMoved(l_spMoved, a_uPosition);
    return l_spMoved;
}

void CZelRulebaseStorageManager::_checkMove(const Object& a_spMoved, const Object& a_spDestination)
{
    // This comes first because the checks below read fields that belong to elis.
    if (!_isEli(a_spMoved) || !_isEli(a_spDestination))
        throwRefusal(kMoveEntity, kNotAnEli);
    if (textOf(a_spMoved, g_szOWNER) != textOf(a_spDestination, g_szOWNER))
        throwRefusal(kMoveEntity, "Moving entities between rulebases is currently not supported");
    if (_isRuleEli(a_spDestination))
        throwRefusal(kMoveEntity, "Illegal destination entity");
    if (_isRootEli(a_spMoved))
        throwRefusal(kMoveEntity, "The root of a rulebase cannot be moved");

    // If C lies under B and B under A, moving A into C would make A its own ancestor and cut the
    // three off from the root. The moved eli is therefore looked for on the destination's path
    // upwards.
    const auto l_fIsMoved = [&](const Object& a_spEli) { return a_spEli->getUid() == a_spMoved->getUid(); };
    if (std::ranges::any_of(_getPathToRoot(a_spDestination), l_fIsMoved))
        throwRefusal(kMoveEntity, "A section cannot be moved beneath itself");

    // In a shared section, only its place under the instance tells a mirror from the original.
    if (_isRuleEli(a_spMoved) && textOf(a_spMoved, g_szPARENT_ELI) != a_spDestination->getUid() &&
        _isSharedSection(_getOwnerRulebase(a_spMoved)) && _isMirrored(a_spMoved))
        throwRefusal(kMoveEntity, "A mirrored rule cannot leave its instance in a shared section");
}

void CZelRulebaseStorageManager::_moveEli(const Object& a_spEli, const Object& a_spDestination, std::uint32_t a_uIndex)
{
    // Has to be read before the parent field is overwritten. A move within one section leaves the
    // rule counts as they are.
    const bool l_bChangesSection = textOf(a_spEli, g_szPARENT_ELI) != a_spDestination->getUid();
    a_spEli->setFieldValue(g_szPOSITION, _calcNewChildPosition(a_spDestination, a_uIndex));

    // The old section is found through the parent field, so its count is lowered before that field
    // changes. A counted rule that goes from a section with 3 rules to one with 5 leaves them with
    // 2 and 6.
    if (l_bChangesSection && _isCounted(a_spEli))
        _decrementRulesInSection(_getReferencedObject(a_spEli, g_szPARENT_ELI));
    a_spEli->setFieldValue(g_szPARENT_ELI, a_spDestination->getRef());
    _saveObject(a_spEli, false);
    // _isCounted is asked again because its answer depends on the parent: a rule may leave an
    // ordinary section, where it counts, for an instance, where it does not.
    if (l_bChangesSection && _isCounted(a_spEli))
        _incrementRulesInSection(a_spDestination);
}

IZelObjectSP CZelRulebaseStorageManager::updateRulebaseEntity(const CZelString& a_sClassName, const CZelString& a_sXml)
{
    return updateEntity(m_spZelClient->createObjectFromXml(a_sXml, a_sClassName));
}

IZelObjectSP CZelRulebaseStorageManager::updateEntity(const Object& a_spEntity)
{
    ZEL_TRACE(3, "%s: UID = %s", "CZelRulebaseStorageManager::updateEntity", a_spEntity->getUid());
    // An entity without elis is still saved, but no event is published for it.
    const Objects l_vElis = _getEliObjectsByEntityObject(a_spEntity);

    // The client's copy of a section may be older than the last rule that was added to it.
    if (!l_vElis.empty() && a_spEntity->hasField(g_szNUM_RULES))
        a_spEntity->setFieldValue(g_szNUM_RULES, _getObjectByUid(a_spEntity->getUid())->getFieldValue(g_szNUM_RULES));
    _saveObject(a_spEntity, false);

    // Each event copies this flag when it is queued, so clearing it after the loop does not affect
    // events that go out after the commit. With a single placement it stays false.
    m_bSelfNotification = l_vElis.size() > 1;
    for (const auto& l_spEli : l_vElis)
        _publishEntityUpdated(l_spEli, a_spEntity);
    m_bSelfNotification = false;
    return a_spEntity;
}

void CZelRulebaseStorageManager::setEntityEnabled(const CZelString& a_sEliUid, bool a_bEnabled)
{
    constexpr auto kName = "CZelRulebaseStorageManager::setEntityEnabled";
    ZEL_TRACE_SCOPE(kName);

    const auto l_spGiven = _getObjectByUid(a_sEliUid);
    if (!_isEli(l_spGiven))
    {
        ZEL_TRACE(1, "%s: object (%s) is not eli", kName, a_sEliUid);
        throwRefusal(kName, kNotAnEli);
    }

    // In a shared section the value belongs to the entity: it reaches the sections upstream as well as the users.
    Objects l_vElis{l_spGiven};
    // Outside a shared section, just the given eli changes, even if the same entity is placed
    // elsewhere.
    if (_isSharedSection(_getOwnerRulebase(l_spGiven)))
    {
        l_vElis = _getPlacements(textOf(l_spGiven, g_szENTITY));
        Uids l_oOwners;
        for (const auto& l_spEli : l_vElis)
        {
            // insert reports true for the first eli of an owner, so owners X, X and Y lead to two
            // lock attempts at most. The locks are taken before the first value is written below.
            if (l_oOwners.insert(textOf(l_spEli, g_szOWNER)).second && _isSharedSection(_getOwnerRulebase(l_spEli)))
                _lockSharedContent(l_spEli);
        }
    }

    m_bSelfNotification = true;
    for (const auto& l_spEli : l_vElis)
    {
        l_spEli->setFieldValue(g_szENABLED, vxzel::CZelFieldValue(a_bEnabled));
        // Passing true derives the name from the UID again, which gives the eli the same name it
        // received when it was added.
        _saveObject(l_spEli, true);
        _publishEntityUpdated(l_spEli, _getReferencedObject(l_spEli, g_szENTITY));
    }
    m_bSelfNotification = false;
}

} // namespace vxzelserver
