/*
 * Keeps the connected sessions in one table by id; callers share the same Session object but see
 * it as const.
 */
#include "db/engine/Session.h"

#include "base/MemberNames.h"

namespace novix::engine
{

namespace
{

TextMap<std::shared_ptr<Session>> g_sessions;
// Incremented before use, so the first session gets kSaved + 1 and none shares the number of the
// saved state.
Owner g_lastNumber = kSaved;

} // namespace

CkrsetSP Session::newViewSet() const
{
    auto viewSet = krobj_new();
    krobj_put(*viewSet, g_szNOVI_SESSION_ID, id);
    return viewSet;
}

SessionSP beginSession(const CConnectionInfo& connection)
{
    auto session = std::make_shared<Session>(Session{++g_lastNumber, vxCreateUid(), vxCreateUid(), connection});
    g_sessions.emplace(session->id, session);
    return session;
}

void endSession(const Session& session)
{
    // Extracting the entry makes a second call do nothing, while holders of the pointer see
    // isConnected turn false.
    if (const auto node = g_sessions.extract(session.id))
        node.mapped()->isConnected = false;
}

void endAllSessions()
{
    while (!g_sessions.empty())
        endSession(*g_sessions.begin()->second);
}

SessionSP findSession(std::string_view id)
{
    const auto found = g_sessions.find(id);
    return found == g_sessions.end() ? nullptr : found->second;
}

SessionSP findSession(const CkrsetSP& viewSet)
{
    return viewSet ? findSession(krobj_gettext(*viewSet, g_szNOVI_SESSION_ID)) : nullptr;
}

} // namespace novix::engine
