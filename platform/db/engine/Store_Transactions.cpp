/*
 * Carries out the writes of transactions on a session's draft. Each update or removal is checked
 * against the session's view, noted for the listeners and then staged, which changes the draft at
 * once and keeps what was there for an abort. A commit leaves the staged writes in the draft, or
 * saves the draft straight away if the session holds the global lock. Until then the first
 * transaction to write shuts out the session's others.
 */
#include "db/engine/Store.h"

#include "base/ScopeExit.h"
#include "db/engine/Failure.h"
#include "db/engine/Integrity.h"

namespace novix::engine
{

namespace
{

void checkTableKept(const Draft& draft, const std::optional<Row>& current, const CObj& object)
{
    const auto* entry = draft.find(object.GetObjectUid());
    // Without a current object the UID may still be drafted as deleted. Its entry keeps its table,
    // so an object can be created again only in that table.
    const bool moves = current ? current->object.GetTableName() != object.GetTableName()
                               : entry && entry->table != tableKey(object.GetTableName());
    if (moves)
        fail(NOVI_E_INVALID, "The object %s cannot move to the table '%s'", object.GetObjectUid(),
             object.GetTableName());
}

} // namespace

void Store::update(const SessionSP& session, const CTransaction* writer, const CObj& object)
{
    Workspace& workspace = workspaceToWrite(session, writer);
    checkStorable(m_classes, object);
    const std::string& uid = object.GetObjectUid();
    checkFree(*session, uid, NOVI_E_LOCKED_FOR_UPDATE);

    const View view = viewOf(session.get());
    const auto current = view.find(uid);
    // Zero stands for no row yet; numbers given out by stage are counted up before use.
    const Id id = current ? current->id : 0;
    checkTableKept(workspace.draft, current, object);
    checkName(view, object, id);
    checkReferences(view, object);
    // If the UID was deleted in this draft, writing it again brings back weak references that the
    // view has been hiding, so their holders are checked as for a change of class.
    if (current ? current->object.GetClassDefinition() != object.GetClassDefinition() : !!workspace.draft.find(uid))
        checkHoldersAccept(view, object, id);

    write(workspace, writer, uid, current, object);
}

void Store::remove(const SessionSP& session, const CTransaction* writer, const std::string& uid)
{
    Workspace& workspace = workspaceToWrite(session, writer);
    const View view = viewOf(session.get());
    const Row current = view.get(uid);
    checkFree(*session, uid, NOVI_E_LOCKED);
    checkUnreferenced(view, uid, current.id);

    write(workspace, writer, uid, current, {});
}

void Store::commit(const CTransaction* writer)
{
    Workspace* workspace = findWorkspace(writer);
    if (!workspace)
        return;
    // Declared before the check for doom, so a doomed transaction is aborted as well.
    ScopeExit abortOnFailure([&] { abort(writer); });
    if (workspace->doom)
        fail(NOVI_E_STORAGE, "The transaction has lost writes, and cannot commit: %s", *workspace->doom);
    if (workspace->session == m_globalLocker)
    {
        const auto news = saveDraft(*workspace);
        // Once saved, the undo must not run: it would put old images back into a draft that has
        // been emptied.
        abortOnFailure.dismiss();
        // Needs the undo, which endTransaction discards.
        workspace->restoreLocks();
        workspace->endTransaction();
        return announceSave(news);
    }

    const auto listeners = listenersOf(*workspace->session);
    std::vector<CObjAuditSP> audits;
    if (m_listeners.hasListener(listeners))
        audits = workspace->uncommitted.changes(viewOf(workspace->session.get()));
    // The changes are worked out above, where a failure can still abort.
    abortOnFailure.dismiss();
    workspace->endTransaction();
    m_listeners.publish(audits, listeners);
}

void Store::abort(const CTransaction* writer)
{
    if (Workspace* workspace = findWorkspace(writer))
    {
        // Ends the transaction even if taking back its writes fails.
        const ScopeExit end([&] { workspace->endTransaction(); });
        workspace->takeBackWrites();
    }
}

Workspace& Store::workspaceToWrite(const SessionSP& session, const CTransaction* writer)
{
    Workspace& workspace = workspaceToWrite(session);
    if (workspace.writer && workspace.writer != writer)
        fail(NOVI_E_READ_ONLY, "Another transaction of this session is writing to the database '%s'", m_name);
    return workspace;
}

void Store::write(Workspace& workspace, const CTransaction* writer, const std::string& uid,
                  const std::optional<Row>& current, const CObj& object)
{
    workspace.writer = writer;
    // What is watched must be recorded before the write is staged. Creating or deleting an object
    // can also make weak references to it appear or vanish, so its holders are watched in those
    // cases.
    workspace.uncommitted.watch(uid, current ? current->object : CObj());
    if ((!current || object.IsNull()) && m_listeners.hasListener(listenersOf(*workspace.session)))
        workspace.uncommitted.watchHolders(viewOf(workspace.session.get()), uid);

    // A deletion passes a null object, so the table then comes from the current one.
    stage(workspace, uid, current, tableKey((current ? current->object : object).GetTableName()), object);
}

void Store::stage(Workspace& workspace, const std::string& uid, const std::optional<Row>& current, PathKey table,
                  const CObj& object)
{
    if (workspace.draft.isEmpty())
        workspace.savesBeforeDraft = m_saves;

    const auto* drafted = workspace.draft.find(uid);
    // A drafted entry keeps its number, table and isSaved. For a new entry, `current` can only
    // have come from the saved state, so its presence is the value of isSaved.
    auto entry = drafted ? *drafted : Draft::Entry{current ? current->id : ++m_lastId, table, current.has_value()};
    entry.isDeleted = object.IsNull();

    // The undo has its place before the draft changes, since nothing may fail between the change and its undo.
    const auto placed = workspace.undo.try_emplace(uid, Workspace::Undo{{}, workspace.locks.contains(uid)});
    const auto undo = placed.first;
    // Later writes leave the undo alone: if the draft held A and the transaction writes B, then C,
    // an abort returns to A.
    const bool isFirstWrite = placed.second;
    ScopeExit dropUndo([&] {
        if (isFirstWrite)
            workspace.undo.erase(undo);
    });
    auto replaced = workspace.draft.exchange(uid, {entry, object});
    dropUndo.dismiss();
    if (isFirstWrite)
        undo->second.image = std::move(replaced);
    if (current)
        workspace.locks.insert(uid);
}

} // namespace novix::engine
