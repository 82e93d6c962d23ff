#pragma once

#include "db/engine/Workspace.h"

#include <map>

namespace novix::engine
{

/// One open database: its file, the workspaces of its sessions and its listeners. Failures are CNovixException.
/// A null session is one that is gone, or a view that never had one.
class Store
{
public:
    Store(CSrvDbMgr& database, std::string name, const std::string& path, COMISchemaClassMgr classes,
          std::function<void()> onSaved);

    /// Copies the log into the file, or fails and keeps the log for the next opening to replay.
    void checkpoint() { m_connection.checkpoint(); }
    /// Drops every draft and lets go of the file. Those who still hold the database get failures from it.
    void close() noexcept;

    const std::string& name() const { return m_name; }
    const COMISchemaClassMgr& classes() const { return m_classes; }
    CSrvNotifyManager& listeners() { return m_listeners; }
    /// Grows with each change of the saved state.
    std::uint64_t saves() const { return m_saves; }
    View viewOf(const Session* session) const;

    /// What the drafts' maps say against each other, or nothing when they agree: for tests, after each step.
    std::string inconsistency() const;

    // Locks

    bool mayWrite(const Session* session) const;
    const Session* holderOf(std::string_view uid) const;
    const Session* globalLocker() const { return m_globalLocker.get(); }
    void lock(const SessionSP& session, std::string_view uid);
    void unlock(const SessionSP& session, std::string_view uid);
    void lockGlobally(const SessionSP& session);

    // Transactions

    void update(const SessionSP& session, const CTransaction* writer, const CObj& object);
    void remove(const SessionSP& session, const CTransaction* writer, const std::string& uid);
    void commit(const CTransaction* writer);
    void abort(const CTransaction* writer);

    // The end of a draft

    void save(const SessionSP& session);
    void rollBack(const Session& session);
    void disconnect(const Session& session);

private:
    /// The listeners that share a view, and what that view held before a save.
    struct Audience
    {
        CSrvNotifyManager::Audience listeners;
        const Session* session;
        ChangeWatch watch;
    };

    /// What the listeners are yet to hear.
    struct News
    {
        CSrvNotifyManager::Audience listeners;
        std::vector<CObjAuditSP> audits;
    };

    static CSrvNotifyManager::Audience listenersOf(const Session& session);

    Workspace* findWorkspace(const Session& session);
    Workspace* findWorkspace(const CTransaction* writer);
    Workspace& workspaceToWrite(const SessionSP& session);
    Workspace& workspaceToWrite(const SessionSP& session, const CTransaction* writer);
    void checkMayWrite(const Session* session) const;
    void checkNotLockedOut(const Session& session) const;
    void checkFree(const Session& session, std::string_view uid, vxStatus code) const;

    void write(Workspace& workspace, const CTransaction* writer, const std::string& uid,
               const std::optional<Row>& current, const CObj& object);
    void stage(Workspace& workspace, const std::string& uid, const std::optional<Row>& current, PathKey table,
               const CObj& object);
    void stageAgain(Workspace& workspace, const std::vector<std::pair<std::string, Draft::Image>>& writes);
    void drop(const Session& session) noexcept;

    std::vector<News> saveDraft(Workspace& workspace);
    std::vector<Audience> watchOtherViews(const Workspace& saver) const;
    void announceSave(const std::vector<News>& news);

    std::string m_name;
    COMISchemaClassMgr m_classes;
    Connection m_connection;
    Layer m_saved;
    Mirror m_mirror;
    std::map<Owner, Workspace> m_workspaces;
    SessionSP m_globalLocker;
    CSrvNotifyManager m_listeners;
    std::function<void()> m_onSaved;
    Id m_lastId = 0;
    std::uint64_t m_saves = 0;
};

} // namespace novix::engine
