/*
 * Records how objects read before an operation, then compares them with a view taken after it. The
 * watch methods must therefore run before the change, and changes() once it is made.
 */
#include "db/engine/ChangeWatch.h"

namespace novix::engine
{

void ChangeWatch::watch(const std::string& uid, const CObj& object)
{
    // The first reading is kept, so later calls cannot overwrite the state from before the
    // operation.
    if (!m_uids.insert(uid).second)
        return;
    // A written body begins with its class name's length and is never empty, which leaves the
    // empty body free to mean absent.
    if (object.IsNull())
        m_objects.push_back({uid});
    else
        m_objects.push_back({uid, object.GetTableName(), object.GetName(), writeBody(object)});
}

void ChangeWatch::watchHolders(const View& view, const std::string& uid)
{
    for (const PathKey path : view.saved().links().weak())
        view.forEachWith({path, uid}, [&](Id id) {
            const CObj holder = view.load(id);
            watch(holder.GetObjectUid(), holder);
            return true;
        });
}

void ChangeWatch::watchDraft(const View& view, const Draft& draft)
{
    const auto entries = draft.entries();
    for (const auto* drafted : entries)
    {
        const auto row = view.find(drafted->first);
        watch(drafted->first, row ? row->object : CObj());
    }
    // A second pass, so that drafted objects are reported ahead of the holders that they affect.
    for (const auto* drafted : entries)
        if (drafted->second.createsOrDeletes())
            watchHolders(view, drafted->first);
}

std::vector<CObjAuditSP> ChangeWatch::changes(const View& view) const
{
    std::vector<CObjAuditSP> audits;
    for (const auto& before : m_objects)
    {
        const auto after = view.find(before.uid);
        const auto report = [&](EAuditType type) {
            audits.push_back(
                vxMake<CObjAudit>(type, before.uid, after->object.GetName(), after->object.GetTableName()));
        };

        // report() reads `after`, so absence is handled first. An object that was absent before as
        // well gives no audit. One that has both a new name and a new body gives a Rename alone.
        if (!after)
        {
            if (!before.body.empty())
                audits.push_back(vxMake<CObjAudit>(EAuditType::Delete, before.uid, before.name, before.table));
        }
        else if (before.body.empty())
            report(EAuditType::Create);
        else if (before.name != after->object.GetName())
            report(EAuditType::Rename);
        else if (before.body != writeBody(after->object))
            report(EAuditType::Update);
    }
    return audits;
}

} // namespace novix::engine
