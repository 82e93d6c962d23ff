#pragma once

#include "framework/OrderedRulebase.h"

class CZelBaseReqHandler;

namespace vxzelserver
{

/// Every rule's and section's data object is of this class or of one derived from it.
inline constexpr char g_szRULEBASE_ENTITY_CLASS[] = "rulebase_entity";

enum class EZelEntityType
{
    Rule,
    Section
};

/// An entity and one of its placements.
struct CZelPlacedEntity
{
    vxzel::IZelObjectSP entity;
    vxzel::IZelObjectSP eli;
};

struct CZelRulebaseResult
{
    vxzel::IZelOrderedRulebaseSP rulebase;
    /// The id of the subscription that a live read made, or empty.
    vxzel::CZelString liveId;
};

/// Maintains ordered rulebases: trees of placements ("entity local instances", ELIs), each of which puts one entity,
/// a rule or a section, at one place of one rulebase. A shared section is a rulebase whose entities also stand in the
/// rulebases that it is attached to.
///
/// Everything happens in the default transaction, which the caller commits; only then are the changes announced.
/// Failures are vxzel::CZelException, after which the caller rolls back. A position is an index among the present
/// children of a section, at most their number; where something is added it may also be vxzel::AT_END_POS.
struct IZelRulebaseStorageManager : vxIUnknown
{
    using CZelString = vxzel::CZelString;
    using CZelStrings = std::vector<CZelString>;

    /// A live result subscribes the client to the events of the rulebase. `a_pHandler` may be null.
    virtual CZelRulebaseResult createRulebase(const CZelString& a_sClassName, bool a_bLive) = 0;
    virtual CZelRulebaseResult cloneRulebase(const CZelString& a_sUid, bool a_bLive,
                                             CZelBaseReqHandler* a_pHandler) = 0;
    virtual CZelRulebaseResult getRulebase(const CZelString& a_sUid, bool a_bLive, CZelBaseReqHandler* a_pHandler) = 0;
    /// Deletes the rulebase and its placements. Entities are never deleted.
    virtual void deleteRulebase(const CZelString& a_sUid) = 0;

    virtual CZelPlacedEntity addChildEntity(EZelEntityType a_eType, const CZelString& a_sParentUid,
                                            std::uint32_t a_uPosition) = 0;
    virtual CZelPlacedEntity copyChildEntity(EZelEntityType a_eType, const CZelString& a_sParentUid,
                                             std::uint32_t a_uPosition, const CZelString& a_sEntityUid) = 0;
    /// Also deletes the rulebases that the named fields of the entity refer to. Answers the UIDs of the placement's
    /// subtree, children before their parent.
    virtual CZelStrings deleteChildEntity(const CZelString& a_sEliUid, const CZelStrings& a_vSubRulebaseFields) = 0;
    /// Within one section the position counts the moved placement at its old place.
    virtual vxzel::IZelObjectSP moveEntity(const CZelString& a_sMovedUid, const CZelString& a_sDestinationUid,
                                           std::uint32_t a_uPosition) = 0;

    /// Both store a changed entity, announce it for each of its placements, and answer it.
    virtual vxzel::IZelObjectSP updateRulebaseEntity(const CZelString& a_sClassName, const CZelString& a_sXml) = 0;
    virtual vxzel::IZelObjectSP updateEntity(const vxzel::IZelObjectSP& a_spEntity) = 0;
    /// What is set in a shared section is set in its users too.
    virtual void setEntityEnabled(const CZelString& a_sEliUid, bool a_bEnabled) = 0;

    virtual CZelRulebaseResult createSharedSection(const CZelString& a_sClassName, bool a_bLive) = 0;
    virtual CZelRulebaseResult getSharedSection(const CZelString& a_sUid, bool a_bLive) = 0;
    /// Also takes the section out of every rulebase that uses it.
    virtual void deleteSharedSection(const CZelString& a_sUid) = 0;
    /// Places an instance of the section under the root of each rulebase.
    virtual void attachSharedSectionToAll(std::uint32_t a_uPosition, const CZelString& a_sSectionUid,
                                          const CZelStrings& a_vRulebaseUids) = 0;
    virtual void detachSharedSectionFromRulebases(const CZelString& a_sSectionUid,
                                                  const CZelStrings& a_vRulebaseUids) = 0;

    /// The UID of the rulebase that holds a placement or an entity; for a shared entity, that of its shared section.
    virtual CZelString getParentRulebase(const CZelString& a_sUid) = 0;
    /// One path for each placement: the outermost rulebase, the entities that lead down from it, and the entity.
    virtual CZelStrings whereRulebaseEntityIsUsed(const CZelString& a_sUid, bool a_bPrivate) = 0;
    /// Moves rules that are not shared under the root of the target.
    virtual void moveRulesToAnotherRulebase(const CZelStrings& a_vEntityUids, const CZelString& a_sTargetUid,
                                            std::uint32_t a_uPosition) = 0;
    virtual void setSharedSectionName(const CZelString& a_sUid, const CZelString& a_sName) = 0;

    /// The request frame calls it before each command.
    virtual void resetSelfNotificationFlag() = 0;
};

} // namespace vxzelserver
