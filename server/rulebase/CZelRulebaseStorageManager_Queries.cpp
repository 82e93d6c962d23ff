/*
 * Looks up placements (ELIs), rulebases and referrers, and walks placement trees up and down. Text
 * queries and queries named by ID have an _executeQuery overload each, and both end in the one
 * that takes a request and turns a failure into a refusal. UIDs pass checkedUid before they enter
 * a request. The two tree walks load one level at a time from storage, so each needs its own guard
 * against a ring of parents.
 */
#include "CZelRulebaseStorageManager.h"

#include "CZelWhereUsedReqHandler.h"
#include "IZelQueryManager.h"
#include "IZelTransactionManager.h"
#include "RulebaseModel.h"

#include <algorithm>

namespace vxzelserver
{

using vxzel::CZelVectObjectContainerSP;
using vxzel::IZelObjectSP;

namespace
{

constexpr auto kExecuteQuery = "CZelRulebaseStorageManager::_executeQuery";

constexpr auto kChildrenQuery = "__zelserver_internal__get_eli_children";
constexpr auto kEntityElisQuery = "__zelserver_internal__get_eli_objects_by_data_object";
constexpr auto kRulebaseElisQuery = "__zelserver_internal__get_rulebase_eli_objects";

/// Nothing else may become part of a query.
const std::string& checkedUid(const std::string& a_sUid)
{
    if (!vxIsUid(a_sUid))
        throwRefusal(kExecuteQuery, "Illegal UID");
    // Hands back the caller's own argument, so that the check can stand in the middle of a string
    // expression.
    return a_sUid;
}

// The text ends right after the closing quote, so a condition appended to it must start with a
// space. The doubled backslash is C++ escaping; the query itself reads entity\Uid.
std::string placementsQuery(const std::string& a_sEntityUid)
{
    return "select * as entity_local_instance from rulebase_entity_local_instance_table where entity\\Uid = '" +
           checkedUid(a_sEntityUid) + "'";
}

// Clients can store placements like any other object, so a walk cannot take for granted that they form a tree.
[[noreturn]] void throwCycle(const char* a_szName)
{
    throwRefusal(a_szName, "ELI is its own ancestor");
}

} // namespace

// Details of a failure go to the trace alone; the refusal that the caller sees carries a general
// text.
CZelVectObjectContainerSP CZelRulebaseStorageManager::_executeQuery(const CZelQueryRequest& a_oRequest)
{
    CZelQueryOutcome l_oOutcome;
    CZelFailure l_oFailure;
    if (vxFailed(m_spQueryManager->executeQuery(a_oRequest, l_oOutcome, l_oFailure)))
    {
        ZEL_TRACE(1, "%s: Query failed (%s, %s)", kExecuteQuery, l_oFailure.details, l_oFailure.debugText);
        throwRefusal(kExecuteQuery, "Failed to query objects");
    }
    return l_oOutcome.container;
}

std::vector<IZelObjectSP> CZelRulebaseStorageManager::_executeQuery(std::string a_sText)
{
    // Traced first, because the next line moves the text away.
    ZEL_TRACE(4, "%s: expression = '%s'", kExecuteQuery, a_sText);
    return _executeQuery(CZelQueryRequest{.queryText = std::move(a_sText)})->getObjects();
}

CZelVectObjectContainerSP CZelRulebaseStorageManager::_executeQuery(const char* a_szId, const CZelString& a_sUid,
                                                                    CZelBaseReqHandler* a_pHandler)
{
    ZEL_TRACE(4, "%s: QID = %s", kExecuteQuery, a_szId);
    return _executeQuery(CZelQueryRequest{
        .queryId = a_szId, .variables = {{"UID", checkedUid(a_sUid)}}, .caller = {.requestHandler = a_pHandler}});
}

// Covers the whole storage, whatever the owner, so an entity of a shared section yields its own
// placement and its mirrors together.
std::vector<IZelObjectSP> CZelRulebaseStorageManager::_getPlacements(const CZelString& a_sEntityUid)
{
    return _executeQuery(placementsQuery(a_sEntityUid));
}

// Placements of the same entity under another owner. With an entity placed twice in rulebase A and
// once in B, a placement in A yields just the one in B: the second one in A is left out like the
// first.
std::vector<IZelObjectSP> CZelRulebaseStorageManager::_getPlacementsElsewhere(const Object& a_spEli)
{
    return _executeQuery(placementsQuery(textOf(a_spEli, g_szENTITY)) + " and not owner\\Uid = '" +
                         checkedUid(textOf(a_spEli, g_szOWNER)) + "'");
}

std::vector<IZelObjectSP> CZelRulebaseStorageManager::_getPlacementsIn(const CZelString& a_sEntityUid,
                                                                       const CZelString& a_sRulebaseUid)
{
    return _executeQuery(placementsQuery(a_sEntityUid) + " and  owner\\Uid = '" + checkedUid(a_sRulebaseUid) + "'");
}

std::vector<IZelObjectSP> CZelRulebaseStorageManager::_getEliChildren(const Object& a_spEli)
{
    ZEL_TRACE_SCOPE("CZelRulebaseStorageManager::_getEliChildren");
    Objects l_vChildren = _executeQuery(kChildrenQuery, a_spEli->getUid())->getObjects();
    // The index of a child in this list serves as its position elsewhere, so the order matters.
    // Children with equal positions keep the order in which the query gave them.
    std::ranges::stable_sort(l_vChildren, compareByPosition);
    return l_vChildren;
}

std::vector<IZelObjectSP> CZelRulebaseStorageManager::_getEliObjectsByEntityObject(const Object& a_spEntity)
{
    ZEL_TRACE_SCOPE("CZelRulebaseStorageManager::_getEliObjectsByEntityObject");
    return _executeQuery(kEntityElisQuery, a_spEntity->getUid())->getObjects();
}

// Returns the container and not a plain vector, because getRulebase passes it on to the client as
// it is.
CZelVectObjectContainerSP CZelRulebaseStorageManager::_getRulebaseEliObjects(const Object& a_spRulebase,
                                                                             CZelBaseReqHandler* a_pHandler)
{
    ZEL_TRACE_SCOPE("CZelRulebaseStorageManager::_getRulebaseEliObjects");
    return _executeQuery(kRulebaseElisQuery, a_spRulebase->getUid(), a_pHandler);
}

IZelObjectSP CZelRulebaseStorageManager::_getRootEliObject(const Object& a_spRulebase)
{
    constexpr auto kName = "CZelRulebaseStorageManager::_getRootEliObject";
    ZEL_TRACE_SCOPE(kName);

    const auto l_spElis = _getRulebaseEliObjects(a_spRulebase);
    // The iterator points into the container held by l_spElis, which must therefore live until the
    // return below has copied the object out.
    const auto l_itRoot = std::ranges::find_if(l_spElis->getObjects(), _isRootEli);
    if (l_itRoot == l_spElis->getObjects().end())
        throwRefusal(kName, "Root ELI object not found");
    return *l_itRoot;
}

// The path begins with the placement itself and ends with the root, so back() is the root: a rule
// in a section gives rule, section, root, and a root gives just itself.
std::vector<IZelObjectSP> CZelRulebaseStorageManager::_getPathToRoot(const Object& a_spEli)
{
    Objects l_vPath{a_spEli};
    for (Uids l_oSeen; !_isRootEli(l_vPath.back());)
    {
        // Going up from A to B and back to A, the second insertion of A fails and ends the walk.
        if (!l_oSeen.insert(l_vPath.back()->getUid()).second)
            throwCycle("CZelRulebaseStorageManager::_getPathToRoot");
        l_vPath.push_back(_getReferencedObject(l_vPath.back(), g_szPARENT_ELI));
    }
    return l_vPath;
}

// Children come before their parents, and a_spEli itself is last, which _collectLosses relies on.
// If the top has the children 1 and 2, and 1 has the child 1a, the visits go top, 2, 1, 1a, and
// the result is 1a, 1, 2, top.
std::vector<IZelObjectSP> CZelRulebaseStorageManager::_getSubtree(const Object& a_spEli)
{
    // Visits parents first and their children from the last to the first, which is the wanted order backwards.
    Objects l_vSubtree;
    for (Objects l_vPending{a_spEli}; !l_vPending.empty();)
    {
        l_vSubtree.push_back(std::move(l_vPending.back()));
        l_vPending.pop_back();
        for (auto& l_spChild : _getEliChildren(l_vSubtree.back()))
        {
            // A placement names one parent, so a ring met on the way down must lead through the
            // starting point. Comparing with that one UID is enough, and no set of visited
            // placements is needed.
            if (l_spChild->getUid() == a_spEli->getUid())
                throwCycle("CZelRulebaseStorageManager::_getSubtree");
            l_vPending.push_back(std::move(l_spChild));
        }
    }
    std::ranges::reverse(l_vSubtree);
    return l_vSubtree;
}

// A placement answers with its owner. An entity with a single placement answers with the owner of
// that one, of whatever kind; with several, it must have an original in a shared section.
IZelObjectSP CZelRulebaseStorageManager::_getParentRulebase(const Object& a_spObject)
{
    constexpr auto kName = "CZelRulebaseStorageManager::_getParentRulebase";
    if (_isEli(a_spObject))
        return _getOwnerRulebase(a_spObject);

    const Objects l_vElis = _getPlacements(a_spObject->getUid());
    if (l_vElis.empty())
    {
        ZEL_TRACE(1, "%s: Entity (%s) is not used in any rulebase", kName, a_spObject->getUid());
        throwRefusal(kName, "Entity is not used in any rulebase");
    }

    for (const auto& l_spEli : l_vElis)
    {
        auto l_spOwner = _getOwnerRulebase(l_spEli);
        // If shared section S holds an instance of shared section T, a rule of T has placements in
        // both. The one in S counts as mirrored and is passed over, so the answer is T.
        if (l_vElis.size() == 1 || (_isSharedSection(l_spOwner) && !_isMirrored(l_spEli)))
            return l_spOwner;
    }
    ZEL_TRACE(1, "%s: Entity (%s) is not used in many rulebase but non of them is shared section", kName,
              a_spObject->getUid());
    throwRefusal(kName, "Entity is not used in shared section");
}

// Gives the first referrer that is a rulebase entity, or null if there is none. Objects that refer
// to a_sUid but are something else are loaded and skipped. The search is bound to the database and
// client set of the current transaction.
IZelObjectSP CZelRulebaseStorageManager::_findReferringRulebaseEntity(bool a_bPrivate, const CZelString& a_sUid)
{
    const auto l_spTransaction = m_spTransactionManager->getTransaction();
    for (const auto& l_sReferrer : CZelWhereUsedReqHandler::whereUsed(a_sUid, l_spTransaction->getDbName(),
                                                                      l_spTransaction->getClientSet(), a_bPrivate))
    {
        if (auto l_spReferrer = _getObjectByUid(l_sReferrer); _isRulebaseEntity(l_spReferrer))
            return l_spReferrer;
    }
    return nullptr;
}

} // namespace vxzelserver
