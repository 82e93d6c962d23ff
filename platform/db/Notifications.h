#pragma once

#include "base/RecordSet.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CSrvDbMgr;

namespace novix::engine
{
class Store;
}

enum class EAuditType
{
    Create = 0,
    Update = 1,
    Rename = 2,
    Delete = 3
};

/// What happened to one object.
class CObjAudit : public vxatlCComObjectRootEx<>
{
public:
    CObjAudit(EAuditType type, std::string uid, std::string name, std::string table);

    vxStatus GetUID(std::string& uid) const;
    vxStatus GetAuditType(EAuditType& type) const;
    vxStatus GetObjName(std::string& name) const;
    vxStatus GetTableName(std::string& table) const;

private:
    EAuditType m_type;
    std::string m_uid;
    std::string m_name;
    std::string m_table;
};

using CObjAuditSP = vxatlCComPtr<CObjAudit>;

/// The listeners of one database. A listener hears a change after it took effect in its own view, and never one from
/// another session's draft. Its callback runs inside the commit, save or roll-back, and should only schedule work.
class CSrvNotifyManager
{
public:
    /// An event mask has one bit for each EAuditType.
    static constexpr unsigned kAllEvents = 15;

    /// `changeSet` identifies the listener's view to CNovixServerAdapter::Create.
    using Callback = void(const CObjAuditSP& audit, CSrvDbMgr& database, const CkrsetSP& changeSet, void* context);

    /// The new listener's view is the saved state.
    vxStatus AddListener(unsigned eventMask, Callback* callback, void* context, std::uint32_t& listenerId,
                         bool isPrivate);

    /// Gives a private listener the view of the edit session with that server session id.
    vxStatus SetListenerSessionId(std::uint32_t listenerId, const std::string& serverSessionId,
                                  const std::string& webServiceToken);

    void RemoveListener(std::uint32_t listenerId);

private:
    friend class novix::engine::Store;

    /// Picks listeners by the id of the session whose view they have, which is empty for the saved state.
    using Audience = std::function<bool(const std::string& sessionId)>;

    struct Listener
    {
        unsigned eventMask;
        Callback* callback;
        void* context;
        bool isPrivate;
        std::string sessionId;
        CkrsetSP changeSet;
    };

    explicit CSrvNotifyManager(CSrvDbMgr& database) : m_database(database) {}

    bool hasListener(const Audience& audience) const;
    /// Tells each listener of the audience. It comes after the change has taken effect, so it fails nothing: a listener
    /// that cannot be told is traced.
    void publish(const std::vector<CObjAuditSP>& audits, const Audience& audience) noexcept;

    CSrvDbMgr& m_database;
    std::map<std::uint32_t, Listener> m_listeners;
    std::uint32_t m_lastListenerId = 0;
};
