#pragma once

#include "addon/Addon.h"
#include "db/DatabaseServer.h"

#include <sys/types.h>

#include <map>

/// A connection, as the site knows it.
struct _PlexaSession
{
    /// The user that the kernel reports for the socket.
    virtual uid_t user() const = 0;

    /// Ends the connection, and with it the session.
    virtual void close() = 0;

protected:
    ~_PlexaSession() = default;
};

/// The daemon as its add-ons see it. It keeps the sessions, and tells the add-ons when one begins or ends.
class CSite final : public vxatlCComCoClass<IKrmAddonSite, ISessionDisconnection, IKrmClientStateNotifier>
{
public:
    CSite(CEventLoop& loop, CDatabaseServer& databases) : m_loop(loop), m_databases(databases) {}

    /// Answers the session's client set. Throws novix::CNovixException when the database refuses the connection.
    CkrsetSP beginSession(_PlexaSession& connection, EConnectionMode mode, const std::string& database);
    void endSession(_PlexaSession& connection);

    void releaseListeners() { m_listeners.clear(); }

    vxStatus GetEnvironment(T_env*& environment) override;
    vxStatus CheckDisconnectPermission(const CkrsetSP& clientSet, unsigned flags, _PlexaSession* session,
                                       std::string& text) override;
    vxStatus DisconnectSession(_PlexaSession* session, const CkrsetSP& clientSet, std::string& text) override;
    vxStatus RegisterListener(vxatlCComPtr<IKrmClientStateListener> listener, unsigned flags) override;

private:
    CEventLoop& m_loop;
    CDatabaseServer& m_databases;
    std::map<_PlexaSession*, CkrsetSP> m_sessions;
    std::vector<vxatlCComPtr<IKrmClientStateListener>> m_listeners;
};
