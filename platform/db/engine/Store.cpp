/*
 * Decides who may write to one database and who holds which object, with a workspace for each
 * session that has begun to write. A lock request goes through workspaceToWrite, which checks the
 * right to write and the global lock before it finds or creates the workspace, and then through
 * checkFree, which looks for another holder. Sessions are compared by address, so a copy of a
 * Session would count as a stranger. Reads go through viewOf, which adds the session's own draft
 * to the saved state.
 */
#include "db/engine/Store.h"

#include "db/engine/DatabaseFile.h"
#include "db/engine/Failure.h"

namespace novix::engine
{

// The saved layer and the mirror are built on the connection and the classes, so those two must
// stay declared before them.
Store::Store(CSrvDbMgr& database, std::string name, const std::string& path, COMISchemaClassMgr classes,
             std::function<void()> onSaved)
    : m_name(std::move(name)), m_classes(std::move(classes)), m_connection(path),
      m_saved(m_connection, m_classes, kSaved), m_mirror(m_connection, m_classes), m_listeners(database),
      m_onSaved(std::move(onSaved))
{
    openDatabaseFile(m_connection, path, m_classes);
    m_lastId = m_saved.lastId();
}

void Store::close() noexcept
{
    m_workspaces.clear();
    m_globalLocker = nullptr;
    m_onSaved = nullptr;
    m_connection.close();
}

std::string Store::inconsistency() const
{
    for (const auto& [owner, workspace] : m_workspaces)
        if (auto fault = workspace.draft.inconsistency(); !fault.empty())
            return vxFormat("In the draft of session %d, %s", owner, fault);
    return {};
}

View Store::viewOf(const Session* session) const
{
    const auto found = session ? m_workspaces.find(session->number) : m_workspaces.end();
    const bool hasDraft = found != m_workspaces.end() && !found->second.draft.isEmpty();
    return {m_saved, hasDraft ? &found->second.draft : nullptr};
}

bool Store::mayWrite(const Session* session) const
{
    // The holder of the global lock may write even when its connection was not opened for editing.
    return session && (session->hasEditSession() || session == globalLocker());
}

const Session* Store::holderOf(std::string_view uid) const
{
    for (const auto& [number, workspace] : m_workspaces)
        if (workspace.holds(uid))
            return workspace.session.get();
    return nullptr;
}

void Store::lock(const SessionSP& session, std::string_view uid)
{
    Workspace& workspace = workspaceToWrite(session);
    viewOf(session.get()).get(uid);
    // Comes before the lock is recorded, so a refusal leaves the locks as they were.
    checkFree(*session, uid, NOVI_E_LOCKED);
    workspace.locks.emplace(uid);
}

void Store::unlock(const SessionSP& session, std::string_view uid)
{
    if (workspaceToWrite(session).locks.erase(std::string(uid)) == 0)
        fail(NOVI_E_NOT_LOCKED, "The object %s is not locked by this session", uid);
}

void Store::lockGlobally(const SessionSP& session)
{
    checkNotLockedOut(*session);
    // The caller's own workspace counts too: its locks or unsaved changes also stop it from taking
    // the global lock.
    for (const auto& [number, workspace] : m_workspaces)
        if (workspace.holdsAnything())
            fail(NOVI_E_LOCKED, "%s@%s holds locks or unsaved changes in the database '%s'",
                 workspace.session->connection.user, workspace.session->connection.host, m_name);
    m_globalLocker = session;
}

CSrvNotifyManager::Audience Store::listenersOf(const Session& session)
{
    // Captures a copy of the id, so the filter may outlive the session.
    return [id = session.id](const std::string& sessionId) { return sessionId == id; };
}

Workspace* Store::findWorkspace(const Session& session)
{
    const auto found = m_workspaces.find(session.number);
    return found == m_workspaces.end() ? nullptr : &found->second;
}

Workspace* Store::findWorkspace(const CTransaction* writer)
{
    for (auto& [number, workspace] : m_workspaces)
        if (workspace.writer == writer)
            return &workspace;
    return nullptr;
}

Workspace& Store::workspaceToWrite(const SessionSP& session)
{
    // Must come first, because it rejects a null session, which the next check dereferences.
    checkMayWrite(session.get());
    checkNotLockedOut(*session);
    if (Workspace* workspace = findWorkspace(*session))
        return *workspace;
    // A map does not move its elements, so this reference stays valid when other sessions get
    // workspaces.
    return m_workspaces.emplace(session->number, Workspace{session, Draft(m_mirror, session->number)}).first->second;
}

void Store::checkMayWrite(const Session* session) const
{
    if (!session)
        fail(NOVI_E_READ_ONLY, "There is no session that could write to the database '%s'", m_name);
    if (!mayWrite(session))
        fail(NOVI_E_READ_ONLY, "This connection may not write to the database '%s'", m_name);
}

void Store::checkNotLockedOut(const Session& session) const
{
    if (m_globalLocker && globalLocker() != &session)
        fail(NOVI_E_LOCKED_FOR_UPDATE, "The database '%s' is locked by %s@%s", m_name, m_globalLocker->connection.user,
             m_globalLocker->connection.host);
}

void Store::checkFree(const Session& session, std::string_view uid, vxStatus code) const
{
    if (const Session* holder = holderOf(uid); holder && holder != &session)
        fail(code, "The object %s is locked by %s@%s", uid, holder->connection.user, holder->connection.host);
}

} // namespace novix::engine
