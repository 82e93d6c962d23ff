#include "db/Notifications.h"

#include "db/NovixException.h"
#include "db/engine/Session.h"

#include <algorithm>

CObjAudit::CObjAudit(EAuditType type, std::string uid, std::string name, std::string table)
    : m_type(type), m_uid(std::move(uid)), m_name(std::move(name)), m_table(std::move(table))
{}

vxStatus CObjAudit::GetUID(std::string& uid) const
{
    uid = m_uid;
    return vxS_OK;
}

vxStatus CObjAudit::GetAuditType(EAuditType& type) const
{
    type = m_type;
    return vxS_OK;
}

vxStatus CObjAudit::GetObjName(std::string& name) const
{
    name = m_name;
    return vxS_OK;
}

vxStatus CObjAudit::GetTableName(std::string& table) const
{
    table = m_table;
    return vxS_OK;
}

vxStatus CSrvNotifyManager::AddListener(unsigned eventMask, Callback* callback, void* context,
                                        std::uint32_t& listenerId, bool isPrivate)
{
    if (!callback)
        return vxE_POINTER;
    listenerId = ++m_lastListenerId;
    m_listeners[listenerId] = {eventMask, callback, context, isPrivate, {}, krobj_new()};
    return vxS_OK;
}

vxStatus CSrvNotifyManager::SetListenerSessionId(std::uint32_t listenerId, const std::string& serverSessionId,
                                                 const std::string&)
{
    const auto found = m_listeners.find(listenerId);
    const auto session = novix::engine::findSession(serverSessionId);
    if (found == m_listeners.end() || !found->second.isPrivate || !session || !session->hasEditSession())
        return novix::NOVI_E_INVALID;
    found->second.sessionId = serverSessionId;
    found->second.changeSet = session->newViewSet();
    return vxS_OK;
}

void CSrvNotifyManager::RemoveListener(std::uint32_t listenerId)
{
    m_listeners.erase(listenerId);
}

bool CSrvNotifyManager::hasListener(const Audience& audience) const
{
    return std::ranges::any_of(m_listeners, [&](const auto& entry) { return audience(entry.second.sessionId); });
}

void CSrvNotifyManager::publish(const std::vector<CObjAuditSP>& audits, const Audience& audience) noexcept
{
    if (audits.empty())
        return;

    // A callback may add and remove listeners, its own among them.
    std::vector<std::uint32_t> listenerIds;
    if (vxFailed(vxGuard("listing the database's listeners", [&] {
            for (const auto& [id, listener] : m_listeners)
                if (audience(listener.sessionId))
                    listenerIds.push_back(id);
        })))
        return;

    for (const auto& audit : audits)
    {
        EAuditType type{};
        audit->GetAuditType(type);
        for (const auto id : listenerIds)
        {
            const auto found = m_listeners.find(id);
            if (found == m_listeners.end() || !(found->second.eventMask >> static_cast<unsigned>(type) & 1))
                continue;
            const Listener& listener = found->second;
            vxGuard("a database listener", [&] {
                const CkrsetSP changeSet = listener.changeSet;
                listener.callback(audit, m_database, changeSet, listener.context);
            });
        }
    }
}
