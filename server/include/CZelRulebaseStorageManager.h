#pragma once

#include "CZelQueryRequest.h"
#include "IZelFramework.h"
#include "IZelOSMPreObjectUpdateTriggerHandler.h"
#include "IZelRulebaseStorageManager.h"

#include <set>

namespace vxzelserver
{

/// Keeps rulebases as ordinary objects of the management database, and caches nothing.
///
/// An *instance* of a shared section is a section placement of its root entity in another rulebase, a *user*. It is
/// flat: every other placement of the section, from whatever depth, has a *mirror* directly under it, a rule placement
/// of the same entity. A user that is shared itself hands its instances and mirrors on to its own users in the same
/// way. So each entity has one *original* placement, from which changes flow downstream and never back.
///
/// A mirror may be deleted on its own. In an ordinary rulebase it may also leave its instance; it then no longer
/// follows moves, but still goes when its original does.
class CZelRulebaseStorageManager final
    : public vxatlCComObjectRootEx<IZelRulebaseStorageManager, IZelOSMPreObjectUpdateTriggerHandler>
{
public:
    explicit CZelRulebaseStorageManager(IZelFrameworkSP a_spFramework);
    ~CZelRulebaseStorageManager() override;

    vxStatus init();

    CZelRulebaseResult createRulebase(const CZelString& a_sClassName, bool a_bLive) override;
    CZelRulebaseResult cloneRulebase(const CZelString& a_sUid, bool a_bLive, CZelBaseReqHandler* a_pHandler) override;
    CZelRulebaseResult getRulebase(const CZelString& a_sUid, bool a_bLive, CZelBaseReqHandler* a_pHandler) override;
    void deleteRulebase(const CZelString& a_sUid) override;
    CZelPlacedEntity addChildEntity(EZelEntityType a_eType, const CZelString& a_sParentUid,
                                    std::uint32_t a_uPosition) override;
    CZelPlacedEntity copyChildEntity(EZelEntityType a_eType, const CZelString& a_sParentUid, std::uint32_t a_uPosition,
                                     const CZelString& a_sEntityUid) override;
    CZelStrings deleteChildEntity(const CZelString& a_sEliUid, const CZelStrings& a_vSubRulebaseFields) override;
    vxzel::IZelObjectSP moveEntity(const CZelString& a_sMovedUid, const CZelString& a_sDestinationUid,
                                   std::uint32_t a_uPosition) override;
    vxzel::IZelObjectSP updateRulebaseEntity(const CZelString& a_sClassName, const CZelString& a_sXml) override;
    vxzel::IZelObjectSP updateEntity(const vxzel::IZelObjectSP& a_spEntity) override;
    void setEntityEnabled(const CZelString& a_sEliUid, bool a_bEnabled) override;
    CZelRulebaseResult createSharedSection(const CZelString& a_sClassName, bool a_bLive) override;
    CZelRulebaseResult getSharedSection(const CZelString& a_sUid, bool a_bLive) override;
    void deleteSharedSection(const CZelString& a_sUid) override;
    void attachSharedSectionToAll(std::uint32_t a_uPosition, const CZelString& a_sSectionUid,
                                  const CZelStrings& a_vRulebaseUids) override;
    void detachSharedSectionFromRulebases(const CZelString& a_sSectionUid, const CZelStrings& a_vRulebaseUids) override;
    CZelString getParentRulebase(const CZelString& a_sUid) override;
    CZelStrings whereRulebaseEntityIsUsed(const CZelString& a_sUid, bool a_bPrivate) override;
    void moveRulesToAnotherRulebase(const CZelStrings& a_vEntityUids, const CZelString& a_sTargetUid,
                                    std::uint32_t a_uPosition) override;
    void setSharedSectionName(const CZelString& a_sUid, const CZelString& a_sName) override;
    void resetSelfNotificationFlag() override { m_bSelfNotification = false; }

    /// This answer would swallow every update, so the manager must not be registered as a trigger.
    EZelTriggerResult handlePreUpdate(const vxzel::IZelObjectSP&) override { return EZelTriggerResult::Handled; }

private:
    using Object = vxzel::IZelObjectSP;
    using Objects = std::vector<Object>;
    using Uids = std::set<CZelString>;

    struct Cloning;

    /// A placement to be made.
    struct NewChild
    {
        EZelEntityType type = EZelEntityType::Rule;
        Object owner;
        /// Empty for a root.
        Object parent;
        std::uint32_t index = 0;
        /// The order key for that index, from a caller that knows it without reading the siblings.
        CZelString key;
        Object entity;
        /// A copy of another placement to start from; without one a new one is made.
        Object eli;
        /// Whether a rule is counted in the parent.
        bool counted = false;
        /// The shared sections that the addition has come through.
        Uids upstream;
    };

    /// The mirrors and instances that go with a deleted subtree.
    struct Losses
    {
        /// Each is deleted with its subtree, in this order.
        Objects placements;
        /// Everything that will be gone, subtrees included.
        Uids gone;
    };

    // Objects
    Object _getObjectByUid(const CZelString& a_sUid);
    Object _getReferencedObject(const Object& a_spObject, const char* a_szField);
    Object _getOwnerRulebase(const Object& a_spEli);
    Object _createEntity(const Object& a_spRulebase, EZelEntityType a_eType);
    void _saveObject(const Object& a_spObject, bool a_bNew);
    /// Locks a rulebase, or the root entity that stands for its content, until the draft ends.
    void _lockRulebase(const Object& a_spObject);

    // Queries
    vxzel::CZelVectObjectContainerSP _executeQuery(const CZelQueryRequest& a_oRequest);
    Objects _executeQuery(std::string a_sText);
    vxzel::CZelVectObjectContainerSP _executeQuery(const char* a_szId, const CZelString& a_sUid,
                                                   CZelBaseReqHandler* a_pHandler = nullptr);
    Objects _getPlacements(const CZelString& a_sEntityUid);
    Objects _getPlacementsElsewhere(const Object& a_spEli);
    Objects _getPlacementsIn(const CZelString& a_sEntityUid, const CZelString& a_sRulebaseUid);
    Objects _getEliChildren(const Object& a_spEli);
    Objects _getEliObjectsByEntityObject(const Object& a_spEntity);
    vxzel::CZelVectObjectContainerSP _getRulebaseEliObjects(const Object& a_spRulebase,
                                                            CZelBaseReqHandler* a_pHandler = nullptr);
    Object _getRootEliObject(const Object& a_spRulebase);
    /// The placement, its parent, and so on up to the root.
    Objects _getPathToRoot(const Object& a_spEli);
    /// Children before their parent, siblings in order, the placement itself last.
    Objects _getSubtree(const Object& a_spEli);
    Object _getParentRulebase(const Object& a_spObject);
    Object _findReferringRulebaseEntity(bool a_bPrivate, const CZelString& a_sUid);

    // Children
    CZelString _calcNewChildPosition(const Object& a_spParent, std::uint32_t a_uIndex);
    static CZelString _doCalcNewPosition(const Objects& a_vSiblings, std::uint32_t a_uIndex);
    NewChild _prepareChild(const char* a_szName, EZelEntityType a_eType, const CZelString& a_sParentUid,
                           std::uint32_t a_uPosition);
    CZelPlacedEntity _addChildEntity(NewChild a_oChild);
    CZelPlacedEntity _addAndPublish(const NewChild& a_oChild);
    /// Does the next two, and answers the UIDs of the subtree.
    CZelStrings _deleteEli(const Object& a_spEli);
    /// Takes a placement that is about to go out of its section's count and out of the users of its rulebase.
    void _releaseEli(const Object& a_spEli);
    /// Deletes the subtree and announces that.
    CZelStrings _deleteChildEntityRecursive(const Object& a_spEli);
    void _deleteSubRulebase(const Object& a_spEli, const CZelString& a_sField);
    void _checkMove(const Object& a_spMoved, const Object& a_spDestination);
    void _moveEli(const Object& a_spEli, const Object& a_spDestination, std::uint32_t a_uIndex);
    /// A rule is counted in its parent unless it is a mirror or the parent is an instance.
    bool _isCounted(const Object& a_spEli);
    void _incrementRulesInSection(const Object& a_spSectionEli);
    void _decrementRulesInSection(const Object& a_spSectionEli);
    void _addNumRulesInSection(const Object& a_spSection, std::int32_t a_nDelta);

    // Mirroring
    /// The root of the shared section of which the placement is an instance, or none.
    Object _getInstanceSource(const Object& a_spEli);
    /// Whether the placement is a mirror or an instance, as opposed to its entity's original.
    bool _isMirrored(const Object& a_spEli);
    /// The instances of the shared section that holds the placement.
    Objects _getInstances(const Object& a_spEli);
    /// Those, and the instances of their owners that are shared, and so on.
    Objects _getInstancesDownstream(const Object& a_spEli);
    /// The placements of the same entity that stand under any of those, in key order.
    Objects _getMirrors(const Object& a_spEli);
    /// Keeps other drafts from changing or attaching the shared section that holds the placement.
    void _lockSharedContent(const Object& a_spEli);
    void _mirrorAddInSharedSectionUsers(const NewChild& a_oAdded);
    void _mirrorMoveInSharedSectionUsers(const Object& a_spEli, std::uint32_t a_uIndex);
    void _mirrorDeleteInSharedSectionUsers(const Object& a_spEli);
    void _collectLosses(const Object& a_spEli, Losses& a_oLosses, size_t a_uDepth);
    Objects _getSurplusMirrors(const Object& a_spEli, const Uids& a_oGone);

    // Events. Each takes the placement as it is stored, and goes to the subscribers of its rulebase.
    void _publishEntityAdded(const Object& a_spEli, const Object& a_spEntity);
    void _publishEntityDeleted(const Object& a_spEli, const CZelStrings& a_vDeleted);
    void _publishEntityMoved(const Object& a_spEli, std::uint32_t a_uIndex);
    void _publishEntityUpdated(const Object& a_spEli, const Object& a_spEntity);
    void _publishAfterCommit(const char* a_szEvent, const CkrsetSP& a_spParams);
    CZelString _subscribeToRulebaseTopic(const CZelString& a_sRulebaseUid);

    // Rulebases
    Object _getOrderedRulebase(const char* a_szName, const CZelString& a_sUid);
    Object _createRulebase(const CZelString& a_sClassName);
    /// Stores a new rulebase and answers its root.
    Object _saveWithRoot(const Object& a_spRulebase);
    Object _cloneRulebase(const CZelString& a_sUid, CZelBaseReqHandler* a_pHandler);
    /// Answers the copy of a rulebase. A new one has only its root, and waits to be filled.
    Object _beginClone(const CZelString& a_sUid, Cloning& a_oCloning);
    void _cloneTree(const Objects& a_vSourceElis, const Object& a_spNewRoot, Cloning& a_oCloning);
    void _cloneSubRulebases(const Object& a_spSourceEli, const Object& a_spRule, Cloning& a_oCloning);
    bool _isSubRulebaseReference(const vxzel::IZelSchemaField& a_oField) const;
    void _deleteRulebase(const Object& a_spRulebase);

    // Shared sections
    Object _getSharedSectionObject(const char* a_szName, const CZelString& a_sUid);
    Object _getUserRulebase(const char* a_szName, const CZelString& a_sUid);
    Object _getRootEntity(const Object& a_spRulebase);
    void _guardAgainstCycle(const Object& a_spSection, const Object& a_spUser, const Object& a_spUserRoot);
    /// What an instance holds: all but the root, by their keys, whatever their depth.
    std::vector<CZelPlacedEntity> _getFlatContent(const Object& a_spSection);
    void _fillInstance(const Object& a_spUser, const Object& a_spInstance,
                       const std::vector<CZelPlacedEntity>& a_vContent);
    CZelString _getUsagePath(const Object& a_spEli, bool a_bPrivate);
    void _moveRule(const NewChild& a_oRule);

    IZelFrameworkSP m_spFramework;
    IZelObjectStorageManagerSP m_spObjectStorageManager;
    vxzel::IZelClientSP m_spZelClient;
    IZelQueryManagerSP m_spQueryManager;
    IZelServerNotificationManagerSP m_spNotificationManager;
    IZelTransactionManagerSP m_spTransactionManager;
    /// While it is set, events reach their subscribers at the commit as well as after the next save. It does not nest:
    /// the end of an inner mirroring clears it for the rest of the outer one.
    bool m_bSelfNotification = false;
};

} // namespace vxzelserver
