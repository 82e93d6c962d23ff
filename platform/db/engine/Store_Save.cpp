/*
 * Moves a session's draft into the saved state, or throws it away, and tells listening sessions
 * what has changed for them. A save first takes the writes of an open transaction out of the
 * draft, then notes what other sessions see, writes the rows and works out the news within one
 * database transaction, and publishes only after that has ended. A rollback compares the draft
 * with the saved state, drops the workspace and then publishes. In both, the writes that were
 * taken out are put back if the workspace lives on.
 */
#include "db/engine/Store.h"

#include "base/ScopeExit.h"
#include "db/engine/Integrity.h"

#include <algorithm>
#include <deque>
#include <set>

namespace novix::engine
{

namespace
{

/// Checks each write again, against what others have saved since.
void checkDraft(const View& view)
{
    for (const auto* drafted : view.draft()->entries())
    {
        const auto& [uid, entry] = *drafted;
        if (entry.isDeleted)
        {
            checkUnreferenced(view, uid, entry.id);
            continue;
        }
        const CObj object = view.load(entry.id);
        checkName(view, object, entry.id);
        checkReferences(view, object);
        // A new object has no saved row to load, so isSaved is tested first.
        if (entry.isSaved && view.saved().load(entry.id).GetClassDefinition() != object.GetClassDefinition())
            checkHoldersAccept(view, object, entry.id);
    }
}

/// What the view shows of the drafted row: its image, unless that holds weak references that the view hides.
const Stored* imageToSave(const View& view, Id id, std::deque<Stored>& made)
{
    const Stored* image = view.draft()->stored(id);
    if (!image)
        return nullptr;
    const auto& weak = view.saved().links().weak();
    // The weak paths are sorted, as the binary search needs. One hidden reference is enough to
    // make the whole image anew from the filtered object; otherwise the draft's own image is used
    // without a copy.
    for (const auto& term : image->terms)
        if (const auto* uid = std::get_if<std::string>(&term.value);
            uid && std::ranges::binary_search(weak, term.path) && !view.has(*uid))
            return &made.emplace_back(storedOf(view.load(id)));
    return image;
}

void writeObjects(const View& view, Layer& saved)
{
    // A deque, since growing at its end leaves the earlier elements where they are: `before`,
    // `after` and `created` keep pointers into it until the last insert.
    std::deque<Stored> made;
    std::vector<std::pair<Id, const Stored*>> created;
    IndexChanges index;
    for (const auto* drafted : view.draft()->entries())
    {
        const auto& entry = drafted->second;
        const Stored* before = entry.isSaved ? &made.emplace_back(storedOf(saved.load(entry.id), false)) : nullptr;
        const Stored* after = imageToSave(view, entry.id, made);
        if (!before && after)
            created.emplace_back(entry.id, after);
        else
            saved.writeObject(entry.id, before, after);
        index.add(entry.id, before, after);
    }
    saved.insertObjects(created);
    saved.writeIndex(index);
}

/// The view has only been hiding the weak references to what the draft deletes.
void removeReferencesToDeleted(const View& view, Layer& saved)
{
    // Collected before anything is written, so that no index is changed while it is being walked.
    // The set also reduces a holder with several such references to one write.
    std::set<Id> holders;
    for (const auto* drafted : view.draft()->entries())
        if (drafted->second.isDeleted)
            for (const PathKey path : saved.links().weak())
                saved.forEachWith({path, drafted->first}, [&](Id id) {
                    holders.insert(id);
                    return true;
                });
    // The saved layer loads the object with the reference, the view without it; the difference is
    // what gets written.
    for (const Id id : holders)
        saved.write(id, saved.load(id), view.load(id));
}

} // namespace

void Store::save(const SessionSP& session)
{
    checkMayWrite(session.get());
    std::vector<News> news;
    if (Workspace* workspace = findWorkspace(*session))
    {
        // What the open transaction has written is no part of the draft.
        std::vector<std::pair<std::string, Draft::Image>> uncommitted;
        workspace->dooming([&] { uncommitted = workspace->takeBackWrites(); });
        // Runs on failure too, so a refused save leaves the transaction's writes in the draft. It
        // ends with this block, before the listeners are called.
        const ScopeExit writeAgain([&] { workspace->dooming([&] { stageAgain(*workspace, uncommitted); }); });
        news = saveDraft(*workspace);
        // Reached only if the save succeeded. Staging the transaction's writes again then takes
        // their locks anew.
        workspace->locks = TextSet();
    }
    announceSave(news);
}

void Store::rollBack(const Session& session)
{
    Workspace* workspace = findWorkspace(session);
    if (!workspace)
        return;

    // Everything that may fail comes before the drop, which cannot.
    const auto listeners = listenersOf(session);
    std::vector<CObjAuditSP> audits;
    if (m_listeners.hasListener(listeners))
    {
        std::vector<std::pair<std::string, Draft::Image>> uncommitted;
        workspace->dooming([&] { uncommitted = workspace->takeBackWrites(); });
        ScopeExit writeAgain([&] { workspace->dooming([&] { stageAgain(*workspace, uncommitted); }); });
        ChangeWatch watch;
        watch.watchDraft(viewOf(&session), workspace->draft);
        // A view without a draft is what the session will see after the drop.
        audits = watch.changes({m_saved, nullptr});
        // The drop discards the whole draft, so there is nothing left to write into.
        writeAgain.dismiss();
    }
    drop(session);
    m_listeners.publish(audits, listeners);
}

void Store::disconnect(const Session& session)
{
    if (globalLocker() == &session)
        m_globalLocker = nullptr;
    // A session that is gone can hold nothing, even when its listeners cannot be told.
    const ScopeExit dropAnyway([&] { drop(session); });
    rollBack(session);
}

void Store::drop(const Session& session) noexcept
{
    // The workspace leaves the map first and lives in the extracted node until its draft is
    // cleared. A second call for the same session finds nothing and does nothing.
    if (auto workspace = m_workspaces.extract(session.number))
        workspace.mapped().draft.clear();
}

void Store::stageAgain(Workspace& workspace, const std::vector<std::pair<std::string, Draft::Image>>& writes)
{
    // Staging into an empty draft would set this to the present count. Say the writes were checked
    // at save 5 and the count is now 8: with 8 recorded, the next save would skip its checks, but
    // with 5 it repeats them.
    const auto savesBeforeWrites = workspace.savesBeforeDraft;
    // The view is asked anew for each write, since the one before has changed the draft.
    for (const auto& [uid, image] : writes)
        stage(workspace, uid, viewOf(workspace.session.get()).find(uid), image.entry->table, image.object);
    workspace.savesBeforeDraft = savesBeforeWrites;
}

std::vector<Store::News> Store::saveDraft(Workspace& workspace)
{
    if (workspace.draft.isEmpty())
        return {};

    const View view = viewOf(workspace.session.get());
    // Equal counts mean that nobody has saved since the draft was begun, so the checks made at
    // each write still hold.
    if (workspace.savesBeforeDraft != m_saves)
        checkDraft(view);
    // Must come before the writes, while the other views still show the old state.
    const auto audiences = watchOtherViews(workspace);

    // Whatever can fail comes before the commit: a save that is durable is reported as done.
    std::vector<News> news;
    m_connection.transact([&] {
        writeObjects(view, m_saved);
        removeReferencesToDeleted(view, m_saved);
        for (const auto& audience : audiences)
            news.push_back({audience.listeners, audience.watch.changes(viewOf(audience.session))});
    });
    // Makes every other draft that was begun earlier go through checkDraft when it is saved.
    ++m_saves;
    vxGuard("dropping a saved draft", [&] { workspace.draft.clear(); });
    return news;
}

std::vector<Store::Audience> Store::watchOtherViews(const Workspace& saver) const
{
    std::vector<Audience> audiences;
    const auto addIfListening = [&](CSrvNotifyManager::Audience listeners, const Session* session) {
        if (m_listeners.hasListener(listeners))
            audiences.emplace_back(Audience{std::move(listeners), session})
                .watch.watchDraft(viewOf(session), saver.draft);
    };

    TextSet drafters;
    for (const auto& [number, workspace] : m_workspaces)
    {
        if (workspace.draft.isEmpty())
            continue;
        // The saver is entered too, which keeps it out of the shared audience below.
        drafters.insert(workspace.session->id);
        if (&workspace != &saver)
            addIfListening(listenersOf(*workspace.session), workspace.session.get());
    }
    // Sessions without a draft all see the saved state and share one watch. If A saves, B has a
    // draft and C and D have none, there are at most two audiences: B, and everyone but A and B.
    addIfListening([drafters = std::move(drafters)](const std::string& id) { return !drafters.contains(id); }, nullptr);
    return audiences;
}

void Store::announceSave(const std::vector<News>& news)
{
    for (const auto& [listeners, audits] : news)
        m_listeners.publish(audits, listeners);
    if (m_onSaved)
        vxGuard("the save callback", m_onSaved);
}

} // namespace novix::engine
