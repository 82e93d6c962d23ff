/*
 * Creates, clones, loads and deletes ordered rulebases. Creating and cloning both store the new
 * rulebase together with a root section, and end by loading the result through getRulebase. A
 * clone also copies the rulebases that its rules refer to: _beginClone stores a copy that has just
 * its root and queues a job, and the loop in _cloneRulebase fills the copies one after another.
 * The Cloning object carries the queue, the path and the counters between these methods. Deletion
 * takes the root placement first and the rulebase object after it.
 */
#include "CZelRulebaseStorageManager.h"

#include "IZelObjectStorageManager.h"
#include "RulebaseModel.h"
#include "vxzel_internal_utils.h"

#include <map>

namespace vxzelserver
{

using vxzel::IZelObjectSP;

namespace
{

constexpr auto kIncompatibleType = "Incompatible Rulebase type";
constexpr auto kClone = "CZelRulebaseStorageManager::_cloneRulebase";

/// Every reference gets a copy of its own, so a few rulebases that each refer twice to the next ask for billions.
constexpr size_t kMaxCopiesPerReference = 200;

void traceEli(const IZelObjectSP& a_spEli)
{
    ZEL_TRACE(4, "sending ELI object %s, parent %s", a_spEli->getUid(), textOf(a_spEli, g_szPARENT_ELI));
}

} // namespace

/// The state of one clone command. Sub-rulebases wait their turn here, since a chain of them may be of any length.
struct CZelRulebaseStorageManager::Cloning
{
    // A copy whose object and root are already stored, and whose content is still to be filled in.
    struct Job
    {
        Object source;
        Object copy;
        Object newRoot;
        /// How many rulebases lead down to it.
        size_t depth = 0;
    };

    // Used as a stack. The latest job comes first, so whatever a rulebase leads to is finished
    // before its siblings start, and one path is enough to describe where the work stands.
    std::vector<Job> pending;
    /// The UIDs of the source that is being copied and of those that lead down to it, outermost first.
    CZelStrings path;
    // Holds the sources on the path and no others. A source that was finished and left the path is
    // copied anew when it is met again.
    std::map<CZelString, Object> copiesOnPath;
    /// By the UID of a rule's placement and the name of its field.
    std::map<std::pair<CZelString, CZelString>, size_t> timesFollowed;

    /// Takes the latest job, and makes the path lead to it.
    Job next()
    {
        Job l_oJob = std::move(pending.back());
        pending.pop_back();
        // Say A refers to B and C, both queued with depth 1. C is taken first and the path is A,
        // C. When B is taken, the path is cut back to length 1, which drops C and its copy, and
        // becomes A, B. Without the cut, a reference from B to C would wrongly count as a cycle.
        for (; path.size() > l_oJob.depth; path.pop_back())
            copiesOnPath.erase(path.back());
        path.push_back(l_oJob.source->getUid());
        copiesOnPath.emplace(path.back(), l_oJob.copy);
        return l_oJob;
    }
};

// The caller passes its own name, so that trace and refusal point to the operation that was asked
// for.
IZelObjectSP CZelRulebaseStorageManager::_getOrderedRulebase(const char* a_szName, const CZelString& a_sUid)
{
    auto l_spRulebase = _getObjectByUid(a_sUid);
    if (!_isOrderedRulebase(l_spRulebase))
    {
        ZEL_TRACE(1, "%s: the object with UID %s is not derived from \"ordered_rulebase\" class", a_szName, a_sUid);
        throwRefusal(a_szName, kIncompatibleType);
    }
    return l_spRulebase;
}

CZelRulebaseResult CZelRulebaseStorageManager::createRulebase(const CZelString& a_sClassName, bool a_bLive)
{
    constexpr auto kName = "CZelRulebaseStorageManager::createRulebase";
    ZEL_TRACE_SCOPE(kName);
    ZEL_TRACE(3, "%s: type = %s", kName, a_sClassName);
    return getRulebase(_createRulebase(a_sClassName)->getUid(), a_bLive, nullptr);
}

IZelObjectSP CZelRulebaseStorageManager::_createRulebase(const CZelString& a_sClassName)
{
    constexpr auto kName = "CZelRulebaseStorageManager::_createRulebase";
    auto l_spRulebase = m_spZelClient->createObject(a_sClassName);
    // The class can be judged once there is an object of it, so the check comes after the creation
    // but before the save.
    if (!_isOrderedRulebase(l_spRulebase))
    {
        ZEL_TRACE(1, "%s: the provided type (%s) is not derived from \"ordered_rulebase\" class", kName, a_sClassName);
        throwRefusal(kName, kIncompatibleType);
    }

    // A class without this property leaves num_format as the new object has it.
    if (const auto l_sFormat = l_spRulebase->getClassInfo()->getProperty("numberingFormat"))
        l_spRulebase->setFieldValue("num_format", *l_sFormat);
    _saveWithRoot(l_spRulebase);
    return l_spRulebase;
}

// Returns the placement of the root section, not its entity. The request names no parent, which is
// what sets a root apart from other placements.
IZelObjectSP CZelRulebaseStorageManager::_saveWithRoot(const Object& a_spRulebase)
{
    constexpr auto kType = EZelEntityType::Section;
    _saveObject(a_spRulebase, true);
    return _addChildEntity({.type = kType, .owner = a_spRulebase, .entity = _createEntity(a_spRulebase, kType)}).eli;
}

CZelRulebaseResult CZelRulebaseStorageManager::cloneRulebase(const CZelString& a_sUid, bool a_bLive,
                                                             CZelBaseReqHandler* a_pHandler)
{
    constexpr auto kName = "CZelRulebaseStorageManager::cloneRulebase";
    ZEL_TRACE_SCOPE(kName);
    ZEL_TRACE(3, "%s: uid = %s", kName, a_sUid);
    return getRulebase(_cloneRulebase(a_sUid, a_pHandler)->getUid(), a_bLive, a_pHandler);
}

// The loop runs until no job is left, and _cloneTree may add jobs on the way. The copy returned is
// that of the rulebase asked for; copies of sub-rulebases are reached through its rules.
IZelObjectSP CZelRulebaseStorageManager::_cloneRulebase(const CZelString& a_sUid, CZelBaseReqHandler* a_pHandler)
{
    Cloning l_oCloning;
    auto l_spCopy = _beginClone(a_sUid, l_oCloning);
    while (!l_oCloning.pending.empty())
    {
        const auto l_oJob = l_oCloning.next();
        _cloneTree(_getRulebaseEliObjects(l_oJob.source, a_pHandler)->getObjects(), l_oJob.newRoot, l_oCloning);
    }
    return l_spCopy;
}

// Returns a copy that can be referred to at once, though its content follows later. If a rule of A
// refers to B and a rule of B back to A, the second request for A finds it on the path, and the
// copy of B refers to the copy of A instead of starting another.
IZelObjectSP CZelRulebaseStorageManager::_beginClone(const CZelString& a_sUid, Cloning& a_oCloning)
{
    // Rulebases that refer to each other in a cycle give copies that do.
    if (const auto l_itCopy = a_oCloning.copiesOnPath.find(a_sUid); l_itCopy != a_oCloning.copiesOnPath.end())
        return l_itCopy->second;

    const auto l_spSource = _getOrderedRulebase(kClone, a_sUid);
    auto l_spCopy = l_spSource->copy();
    // The path length is the depth of the new job: 0 for the rulebase asked for, and 1 for those
    // met while that one is being copied.
    a_oCloning.pending.push_back({l_spSource, l_spCopy, _saveWithRoot(l_spCopy), a_oCloning.path.size()});
    return l_spCopy;
}

// Sorts the placements by parent once and then works down from the root, so that a parent's copy
// exists before its children are placed under it. The order in which the source placements arrive
// does not matter.
void CZelRulebaseStorageManager::_cloneTree(const Objects& a_vSourceElis, const Object& a_spNewRoot,
                                            Cloning& a_oCloning)
{
    std::map<CZelString, Objects> l_moChildren;
    for (const auto& l_spEli : a_vSourceElis)
    {
        traceEli(l_spEli);
        l_moChildren[textOf(l_spEli, g_szPARENT_ELI)].push_back(l_spEli);
    }

    // Each is the UID of a placement whose children are still to be copied, and the copy of that placement.
    std::vector<std::pair<CZelString, Object>> l_vPending;
    // The source's root is recognised by its empty parent and is not copied, as the copy already
    // has a root. Its children go below a_spNewRoot.
    for (const auto& l_spRoot : l_moChildren[""])
        l_vPending.emplace_back(l_spRoot->getUid(), a_spNewRoot);

    const auto l_spOwner = _getOwnerRulebase(a_spNewRoot);
    while (!l_vPending.empty())
    {
        // Moved out as a value, since the entry is removed next and the vector grows again inside
        // the loop.
        const auto [l_sParentUid, l_spNewParent] = std::move(l_vPending.back());
        l_vPending.pop_back();
        // For a placement without children this adds an empty list to the map. That leaves
        // references to the other lists valid.
        for (const auto& l_spEli : l_moChildren[l_sParentUid])
        {
            const auto l_spEntity = copyEntity(_getReferencedObject(l_spEli, g_szENTITY));
            // Done before the rule is placed, so that it is placed with references to the new
            // sub-rulebases and not to those of the source.
            if (_isRuleEli(l_spEli))
                _cloneSubRulebases(l_spEli, l_spEntity, a_oCloning);
            // Taking over the source's position key keeps the order among siblings without working
            // out new keys.
            const auto l_oPlaced =
                _addChildEntity({.type = _isRuleEli(l_spEli) ? EZelEntityType::Rule : EZelEntityType::Section,
                                 .owner = l_spOwner,
                                 .parent = l_spNewParent,
                                 .key = textOf(l_spEli, g_szPOSITION),
                                 .entity = l_spEntity,
                                 .eli = l_spEli->copy(),
                                 .counted = true});
            l_vPending.emplace_back(l_spEli->getUid(), l_oPlaced.eli);
        }
    }
}

// The copied rule still holds the references of its source, which tell what to clone; each is then
// replaced by a reference to the copy. Empty fields stay empty.
void CZelRulebaseStorageManager::_cloneSubRulebases(const Object& a_spSourceEli, const Object& a_spRule,
                                                    Cloning& a_oCloning)
{
    const auto l_spClass = a_spRule->getClassInfo();
    for (const auto* l_pField : l_spClass->getFields())
    {
        const auto& l_sField = l_pField->getName();
        if (!_isSubRulebaseReference(*l_pField) || a_spRule->getFieldValue(l_sField).isNil())
            continue;
        // Counted over the whole clone. Where each rulebase in a chain refers twice to the next,
        // the references in the first are followed once, in the second twice, in the third 4
        // times, and in the ninth 256 times. The 201st time ends the clone.
        if (++a_oCloning.timesFollowed[{a_spSourceEli->getUid(), l_sField}] > kMaxCopiesPerReference)
            throwRefusal(kClone, "Too many copies of a sub-rulebase");
        a_spRule->setFieldValue(l_sField, _beginClone(textOf(a_spRule, l_sField), a_oCloning)->getRef());
    }
}

// Accepts a single reference whose type text is the prefix and a class name, if that class derives
// from the ordered rulebase class. Arrays of references are not followed, so a cloned rule keeps
// them as copied.
bool CZelRulebaseStorageManager::_isSubRulebaseReference(const vxzel::IZelSchemaField& a_oField) const
{
    if (a_oField.isArray() || a_oField.getValueType() != vxzel::EZelValueType::Reference)
        return false;

    constexpr std::string_view kPrefix = "type:";
    const CZelString l_sType = a_oField.getTypeText();
    if (!l_sType.starts_with(kPrefix))
        return false;
    const auto l_spTarget =
        smartPointerCast<vxzel::CZelClient>(m_spZelClient)->getClassInfo(l_sType.substr(kPrefix.size()));
    return l_spTarget->isDerivedFrom(g_szORDERED_RULEBASE_CLASS);
}

CZelRulebaseResult CZelRulebaseStorageManager::getRulebase(const CZelString& a_sUid, bool a_bLive,
                                                           CZelBaseReqHandler* a_pHandler)
{
    constexpr auto kName = "CZelRulebaseStorageManager::getRulebase";
    ZEL_TRACE_SCOPE(kName);
    ZEL_TRACE(3, "%s: ID = %s, live = %s", kName, a_sUid, a_bLive ? "true" : "false");

    const auto l_spObject = _getOrderedRulebase(kName, a_sUid);
    const auto l_spElis = _getRulebaseEliObjects(l_spObject, a_pHandler);
    const auto l_spEntities = vxMake<vxzel::CZelVectObjectContainer>(m_spZelClient);
    // Entities are fetched placement by placement, so they are added in the order of the
    // placements.
    for (const auto& l_spEli : l_spElis->getObjects())
    {
        traceEli(l_spEli);
        auto l_spEntity = _getReferencedObject(l_spEli, g_szENTITY);
        showEnabledOf(l_spEli, l_spEntity);
        // The pointer is moved away here, so anything done to the entity has to come earlier.
        l_spEntities->addObject(std::move(l_spEntity));
    }

    const auto l_spRulebase = vxMake<vxzel::CZelOrderedRulebase>();
    l_spRulebase->setObject(l_spObject);
    l_spRulebase->setEliContainer(l_spElis);
    l_spRulebase->setEntityContainer(l_spEntities);
    // Subscribing is the last step, so a load that is refused leaves no subscription behind.
    // Without live updates the topic is an empty string.
    return {l_spRulebase, a_bLive ? _subscribeToRulebaseTopic(a_sUid) : CZelString()};
}

void CZelRulebaseStorageManager::deleteRulebase(const CZelString& a_sUid)
{
    constexpr auto kName = "CZelRulebaseStorageManager::deleteRulebase";
    ZEL_TRACE_SCOPE(kName);
    ZEL_TRACE(3, "%s: ID = %s", kName, a_sUid);

    const auto l_spRulebase = _getObjectByUid(a_sUid);
    if (!_isOrderedRulebase(l_spRulebase))
    {
        ZEL_TRACE(1, "%s: the id %s doesn't belong to an object of the rulebase type", kName, a_sUid);
        throwRefusal(kName, kIncompatibleType);
    }
    _deleteRulebase(l_spRulebase);
}

// The root is looked up through the rulebase and deleted while the rulebase object still exists. A
// rulebase without a root is refused before anything is deleted.
void CZelRulebaseStorageManager::_deleteRulebase(const Object& a_spRulebase)
{
    constexpr auto kName = "CZelRulebaseStorageManager::_deleteRulebase";
    ZEL_TRACE_SCOPE(kName);

    _deleteEli(_getRootEliObject(a_spRulebase));
    CZelFailure l_oFailure;
    if (vxFailed(m_spObjectStorageManager->deleteObject(a_spRulebase->getUid(), l_oFailure)))
        vxzel::errorMsgWithThrow(kName, vxzel::EZelExceptionCode::RulebaseRefusal, "Failed to delete rulebase",
                                 l_oFailure.details, l_oFailure.debugText);
}

} // namespace vxzelserver
