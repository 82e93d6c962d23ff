/*
 * Maps each connection to its client set and passes that set to the listeners as a session begins
 * and ends. Listeners hear of a session once the database has accepted it, and of its end before
 * the database drops it. Requests to end a session are checked against the same map.
 */
#include "host/Site.h"

#include "base/MemberNames.h"
#include "base/Trace.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>

namespace
{

constexpr uid_t kRoot = 0;

std::string userName(uid_t user)
{
    const passwd* entry = ::getpwuid(user);
    return entry ? entry->pw_name : std::to_string(user);
}

std::string hostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte stays out of the call's reach, so a name cut short still ends in a NUL.
    return ::gethostname(name, sizeof name - 1) == 0 ? name : "localhost";
}

} // namespace

CkrsetSP CSite::beginSession(_PlexaSession& connection, EConnectionMode mode, const std::string& database)
{
    auto clientSet = m_databases.Connect({mode, database, userName(connection.user()), hostName(), &connection});
    m_sessions[&connection] = clientSet;
    for (const auto& listener : m_listeners)
        vxGuard("announcing a client", [&] { listener->OnClientConnected(clientSet); });
    return clientSet;
}

void CSite::endSession(_PlexaSession& connection)
{
    // Taken out before anyone is told, so a second call, or one for a connection that was refused,
    // does nothing.
    const auto session = m_sessions.extract(&connection);
    if (!session)
        return;

    // The add-ons let go of the session's view first, so that they do not hear of its draft being dropped.
    for (const auto& listener : m_listeners)
        vxGuard("announcing a disconnection", [&] { listener->OnClientDisconnected(session.mapped()); });
    m_databases.Disconnect(session.mapped());
}

vxStatus CSite::GetEnvironment(T_env*& environment)
{
    environment = &m_loop;
    return vxS_OK;
}

vxStatus CSite::CheckDisconnectPermission(const CkrsetSP& clientSet, unsigned, _PlexaSession* session,
                                          std::string& text)
{
    auto* const caller = static_cast<_PlexaSession*>(krobj_getopaque(*clientSet, g_szNOVI_SESSION));
    // The pointers are looked up as keys before they are followed, so a session that has ended is
    // refused without being read.
    if (!m_sessions.contains(caller) || !m_sessions.contains(session))
    {
        text = "no such session";
        return vxE_INVALIDARG;
    }
    // Root may end any session, others only those of their own user: 1000 may end one of 1000's,
    // not of 1001's.
    if (caller->user() == kRoot || caller->user() == session->user())
        return vxS_OK;

    text = vxFormat("user %s may not end a session of user %s", userName(caller->user()), userName(session->user()));
    return vxE_FAIL;
}

vxStatus CSite::DisconnectSession(_PlexaSession* session, const CkrsetSP& clientSet, std::string& text)
{
    VX_RETURN_IF_FAILED(CheckDisconnectPermission(clientSet, 0, session, text));
    session->close();
    return vxS_OK;
}

vxStatus CSite::RegisterListener(vxatlCComPtr<IKrmClientStateListener> listener, unsigned)
{
    m_listeners.push_back(std::move(listener));
    return vxS_OK;
}
