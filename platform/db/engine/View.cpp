/*
 * Answers queries as one session sees them, by laying its draft over the saved state. A drafted
 * row replaces the saved row of the same number entirely, even when the draft deletes it, so each
 * lookup asks the draft first or skips saved rows that are drafted. Objects are loaded through a
 * filter that hides weak references to targets the view does not have.
 */
#include "db/engine/View.h"

#include "db/engine/Failure.h"

#include <algorithm>

namespace novix::engine
{

std::optional<Row> View::find(std::string_view uid) const
{
    const auto* entry = m_draft ? m_draft->find(uid) : nullptr;
    if (!entry)
        return m_saved.find(uid, referenceFilter(kSaved));
    return entry->isDeleted ? std::nullopt : std::optional(Row{entry->id, load(entry->id)});
}

Row View::get(std::string_view uid) const
{
    auto row = find(uid);
    if (!row)
        fail(NOVI_E_NOT_FOUND, "There is no object with the UID '%s'", uid);
    return std::move(*row);
}

CObj View::get(std::string_view table, std::string_view name) const
{
    classesOf(table);
    const auto id = idOf(table, name);
    if (!id)
        fail(NOVI_E_NOT_FOUND, "There is no object '%s' in the table '%s'", name, table);
    return load(*id);
}

CObj View::load(Id id) const
{
    return isDrafted(id) ? m_draft->load(id, referenceFilter(m_draft->owner()))
                         : m_saved.load(id, referenceFilter(kSaved));
}

CObj View::loadStored(Id id) const
{
    return isDrafted(id) ? m_draft->load(id) : m_saved.load(id);
}

bool View::has(std::string_view uid) const
{
    const auto* entry = m_draft ? m_draft->find(uid) : nullptr;
    return entry ? !entry->isDeleted : m_saved.has(uid);
}

const CClassDefinition* View::classOf(std::string_view uid) const
{
    const auto* entry = m_draft ? m_draft->find(uid) : nullptr;
    if (!entry)
        return m_saved.classOf(uid);
    // The class is read from the stored body, so no object is built.
    return entry->isDeleted ? nullptr : &classOfBody(m_draft->stored(entry->id)->body, classes());
}

const Layer& View::layerOf(Id id) const
{
    return isDrafted(id) ? m_draft->mirror() : m_saved;
}

std::optional<Id> View::idOf(std::string_view table, std::string_view name, Id except) const
{
    if (m_draft)
        if (const auto id = m_draft->idOf(table, name); id && *id != except)
            return id;
    const auto id = m_saved.idOf(table, name);
    // A saved row that is drafted no longer counts under its saved name. If row 7 is saved as "a"
    // and the draft renames it to "b", "a" is free.
    return id && *id != except && !isDrafted(*id) ? id : std::nullopt;
}

const std::vector<const CClassDefinition*>& View::classesOf(std::string_view table) const
{
    const auto& definitions = classes().GetClassesOfTable(table);
    if (definitions.empty())
        fail(NOVI_E_INVALID, "There is no table '%s'", table);
    return definitions;
}

void View::forEachWith(const Term& term, const std::function<bool(Id)>& visit) const
{
    bool goesOn = true;
    // Drafted rows are passed over without ending the walk, as the draft answers for them below.
    // `goesOn` remembers whether `visit` asked to stop, so that the draft is not walked after
    // that.
    m_saved.forEachWith(term, [&](Id id) { return goesOn = isDrafted(id) || visit(id); });
    if (goesOn && m_draft)
        m_draft->forEachWith(term, visit);
}

std::vector<Id> View::holdersOf(const std::string& uid) const
{
    std::vector<Id> ids;
    for (const auto* paths : {&m_saved.links().strong(), &m_saved.links().weak()})
        for (const PathKey path : *paths)
            forEachWith({path, uid}, [&](Id id) {
                ids.push_back(id);
                return true;
            });
    // An object that refers to the UID at several paths is found once for each.
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

ReferenceFilter View::referenceFilter(Owner owner) const
{
    // An empty filter hides nothing. The other one refers to this view, which must outlive it.
    if (!m_draft)
        return {};

    // A save leaves no reference without a target in the saved state, but it does not look into the drafts of others.
    return [this, owner](const CFieldDefinition& field, std::string_view uid) {
        if (field.IsStrong())
            return false;
        // A drafted target decides alone, whatever the saved state has. Otherwise only rows of the
        // draft need the lookup, since their targets may have been deleted by another session's
        // save.
        if (const auto* entry = m_draft->find(uid))
            return entry->isDeleted;
        return owner != kSaved && !m_saved.has(uid);
    };
}

} // namespace novix::engine
