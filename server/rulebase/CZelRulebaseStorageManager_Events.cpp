/*
 * Announces additions, deletions, moves and updates on one topic, and subscribes clients to it.
 * The parameters are built at the time of the change, while sending is handed to the transaction
 * to be done after its commit. Every event starts from the UID of the eli's owner, which also
 * serves as its subject, and a subscription names the same topic and a rulebase UID.
 */
#include "CZelRulebaseStorageManager.h"

#include "IZelServerNotificationManager.h"
#include "IZelTransactionManager.h"
#include "RulebaseModel.h"

namespace vxzelserver
{
namespace
{

constexpr auto kTopic = "rulebase_topic";

// The owner must be put in here, because _publishAfterCommit reads the subject back from these
// parameters.
CkrsetSP beginParams(const vxzel::IZelObjectSP& a_spEli)
{
    auto l_spParams = krobj_new();
    krobj_put(*l_spParams, g_szRULEBASE_ID, textOf(a_spEli, g_szOWNER));
    return l_spParams;
}

} // namespace

void CZelRulebaseStorageManager::_publishEntityAdded(const Object& a_spEli, const Object& a_spEntity)
{
    showEnabledOf(a_spEli, a_spEntity);
    const auto l_spParams = beginParams(a_spEli);
    krobj_put(*l_spParams, "parent_eli_id", textOf(a_spEli, g_szPARENT_ELI));
    l_spParams->set(g_szDATA, vxzel::zelObject2krset(*a_spEntity));
    l_spParams->set(g_szELI, vxzel::zelObject2krset(*a_spEli));
    _publishAfterCommit("entity_added", l_spParams);
}

void CZelRulebaseStorageManager::_publishEntityDeleted(const Object& a_spEli, const CZelStrings& a_vDeleted)
{
    const auto l_spParams = beginParams(a_spEli);
    krobj_put(*l_spParams, "deleted_eli_id", a_spEli->getUid());
    l_spParams->set(g_szELI_UID_DELETED, vxzel::zelStringVector2krset(a_vDeleted));
    _publishAfterCommit("entity_deleted", l_spParams);
}

// Expects an eli that has already been moved, since the destination is read from its parent field.
// The index is the one the caller asked for, sent as text; the stored key travels inside the eli.
void CZelRulebaseStorageManager::_publishEntityMoved(const Object& a_spEli, std::uint32_t a_uIndex)
{
    const auto l_spParams = beginParams(a_spEli);
    l_spParams->set("moved_eli", vxzel::zelObject2krset(*a_spEli));
    krobj_put(*l_spParams, "destination_eli_id", textOf(a_spEli, g_szPARENT_ELI));
    krobj_put(*l_spParams, g_szPOSITION, std::to_string(a_uIndex));
    _publishAfterCommit("entity_moved", l_spParams);
}

// The same entity can be announced several times, once for each placement, with a different eli
// and possibly a different rulebase.
void CZelRulebaseStorageManager::_publishEntityUpdated(const Object& a_spEli, const Object& a_spEntity)
{
    showEnabledOf(a_spEli, a_spEntity);
    const auto l_spParams = beginParams(a_spEli);
    krobj_put(*l_spParams, "eli_id", a_spEli->getUid());
    l_spParams->set(g_szDATA, vxzel::zelObject2krset(*a_spEntity));
    _publishAfterCommit("entity_updated", l_spParams);
}

void CZelRulebaseStorageManager::_publishAfterCommit(const char* a_szEvent, const CkrsetSP& a_spParams)
{
    const auto l_spTransaction = m_spTransactionManager->getTransaction();
    // Whatever the callback needs is captured by value now, including the self-notification flag,
    // which callers reset before the commit. The event name is captured as a bare pointer, so it
    // has to outlive the transaction; the callers here pass string literals.
    l_spTransaction->afterCommit([l_spManager = m_spNotificationManager, l_spClient = l_spTransaction->getClientSet(),
                                  l_sDbName = l_spTransaction->getDbName(), l_bAtOnce = m_bSelfNotification, a_szEvent,
                                  a_spParams] {
        const auto& l_sSubject = krobj_gettext(*a_spParams, g_szRULEBASE_ID);
        l_spManager->publishEvent(l_spClient, l_sDbName, kTopic, a_szEvent, l_sSubject, a_spParams, l_bAtOnce);
    });
}

// Must use the topic that the events are published on, and takes client and database from the
// current transaction just as publishing does.
vxzel::CZelString CZelRulebaseStorageManager::_subscribeToRulebaseTopic(const CZelString& a_sRulebaseUid)
{
    const auto l_spTransaction = m_spTransactionManager->getTransaction();
    return m_spNotificationManager->subscribeForNotifications(
        l_spTransaction->getClientSet(), l_spTransaction->getDbName(), a_sRulebaseUid, kTopic, nullptr);
}

} // namespace vxzelserver
