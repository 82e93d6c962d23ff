/*
 * Keeps one session's unsaved objects in memory and answers look-ups by row, name and term from
 * there. exchange() is the one way in or out for a single object: it updates the entries, rows,
 * names and index together, or none of them. It also notes in m_behind what the SQL copy still
 * holds of a changed object, and mirror() later writes just those differences. The rows of names
 * and terms point into the objects of m_objects, so they have to be moved or dropped whenever an
 * object is replaced.
 */
#include "db/engine/Draft.h"

#include "db/engine/DatabaseFile.h"
#include "db/engine/Failure.h"

#include <algorithm>
#include <limits>

namespace novix::engine
{

namespace
{

/// The memory of a smaller draft is left for the next one to use.
constexpr size_t kLargeDraft = 5000;

} // namespace

const Draft::Entry* Draft::find(std::string_view uid) const
{
    const auto found = m_entries.find(uid);
    return found == m_entries.end() ? nullptr : &found->second;
}

// The pointers lead into m_entries and hold until their entry is taken out or the draft is
// cleared.
std::vector<const Draft::Entries::value_type*> Draft::entries() const
{
    std::vector<const Entries::value_type*> entries;
    entries.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        entries.push_back(&entry);
    std::ranges::sort(entries, {}, [](const auto* entry) { return entry->second.id; });
    return entries;
}

const Stored* Draft::stored(Id id) const
{
    return storedAt(id).get();
}

Draft::StoredSP Draft::storedAt(Id id) const
{
    const auto found = m_objects.find(id);
    return found == m_objects.end() ? nullptr : found->second;
}

CObj Draft::load(Id id, const ReferenceFilter& isAbsent) const
{
    const Stored* object = stored(id);
    if (!object)
        fail(NOVI_E_STORAGE, "The draft has no object in the row %d", id);
    return readObject(object->uid, object->name, object->body, classes(), isAbsent);
}

std::optional<Id> Draft::idOf(std::string_view table, std::string_view name) const
{
    const PathKey key = tableKey(table);
    // The lowest possible id makes the search stop at the first row of this table and name. If
    // several rows share the name, the one with the lowest id is the answer.
    const auto found = m_names.lower_bound({key, name, std::numeric_limits<Id>::min()});
    if (found == m_names.end() || std::get<0>(*found) != key || std::get<1>(*found) != name)
        return std::nullopt;
    return std::get<2>(*found);
}

const Draft::Index& Draft::index() const
{
    if (m_isIndexed)
        return m_index;
    try
    {
        for (const auto& [id, object] : m_objects)
            for (const auto& term : object->terms)
                m_index.insert({&term, &object->name, id});
    }
    catch (...)
    {
        // A half-built index would lack rows without showing it, so a failure empties it and the
        // next look-up starts over.
        m_index.clear();
        throw;
    }
    m_isIndexed = true;
    return m_index;
}

// `visit` must not change the draft, because the loop holds an iterator into the index that
// exchange() or clear() could invalidate.
void Draft::forEachWith(const Term& term, const std::function<bool(Id)>& visit) const
{
    const Index& index = this->index();
    for (auto row = index.lower_bound(term); row != index.end() && *row->term == term; ++row)
        if (!visit(row->id))
            return;
}

std::int64_t Draft::count(const Term& term, std::int64_t limit) const
{
    const Index& index = this->index();
    std::int64_t rows = 0;
    for (auto row = index.lower_bound(term); rows < limit && row != index.end() && *row->term == term; ++row)
        ++rows;
    return rows;
}

const Layer& Draft::mirror() const
{
    if (m_behind.empty() && !m_mirror.hasLeftovers())
        return m_layer;

    // Set before the write, so that clear() purges the copy even if the write fails midway.
    m_isMirrored = true;
    try
    {
        m_mirror.write(owner(), [&] {
            IndexChanges index;
            // `held` is what the copy has and `now` what the draft has: held alone removes a row,
            // now alone adds one, and both replace it. An object that came and went between two
            // calls has neither and is skipped.
            for (const auto& [id, held] : m_behind)
                if (const Stored* now = stored(id); held || now)
                {
                    m_layer.writeObject(id, held.get(), now);
                    index.add(id, held.get(), now);
                }
            m_layer.writeIndex(index);
        });
    }
    catch (...)
    {
        if (m_mirror.isStale(owner()))
            forgetMirror();
        throw;
    }
    // Reached only after the write has succeeded; after a failure the differences stay for the
    // next call.
    m_behind.clear();
    return m_layer;
}

// Treats the copy as empty: nothing is held of any row, and each object of the draft is due to be
// written again.
void Draft::forgetMirror() const
{
    // The copy is purged before the next write, after which it holds nothing.
    for (auto& [id, held] : m_behind)
        held = nullptr;
    for (const auto& [id, object] : m_objects)
        m_behind.insert_or_assign(id, nullptr);
}

// Handing the answer back to exchange() undoes the change. A new entry must keep the row id of the
// one it replaces, because the old content is looked up under the new id, and it must be marked
// deleted exactly when the image has no object.
Draft::Image Draft::exchange(const std::string& uid, const Image& image)
{
    Image previous;
    if (const Entry* entry = find(uid))
        previous = {*entry, entry->isDeleted ? CObj() : load(entry->id)};
    const auto& entry = image.entry ? image.entry : previous.entry;
    if (!entry)
        fail(NOVI_E_INVALID, "The draft holds nothing of %s to take out of it", uid);
    const Id id = entry->id;
    const StoredSP next = image.object.IsNull() ? nullptr : std::make_shared<const Stored>(storedOf(image.object));
    const StoredSP held = storedAt(id);
    // An object that leaves the draft leaves its copy before anyone else may copy it.
    const auto behind = m_behind.find(id);
    // The copy holds the draft's present object unless m_behind says otherwise, in which case it
    // holds what is noted there, perhaps nothing.
    const StoredSP mirrored = image.entry ? nullptr : behind == m_behind.end() ? held : behind->second;

    // What may throw comes first, and each step of it is undone by one that cannot.
    std::vector<Index::iterator> indexed;
    bool addsBehind = false;
    bool addsObject = false;
    bool addsEntry = false;
    bool addsId = false;
    std::optional<Names::iterator> named;
    try
    {
        // try_emplace keeps an earlier note. If an object goes from A to B to C without a mirror()
        // between, the note stays A, which is what the copy still holds.
        if (image.entry)
            addsBehind = m_behind.try_emplace(id, held).second;
        else if (mirrored)
            m_mirror.prepareToLeave();
        if (next && !held)
            addsObject = m_objects.emplace(id, next).second;
        if (image.entry)
        {
            addsEntry = m_entries.try_emplace(uid, *image.entry).second;
            addsId = m_ids.insert(id).second;
        }
        // With the name unchanged, the rows for the name and for terms in both versions compare
        // equal to the existing ones. They are left for replace() to move, and only new terms are
        // inserted here.
        const bool keepsName = held && next && held->name == next->name;
        if (next && !keepsName)
            if (const auto [name, isNew] = m_names.emplace(next->table, next->name, id); isNew)
                named = name;
        if (next && m_isIndexed)
        {
            // Reserved up front so that push_back cannot throw after an insert and leave a row
            // that the undo does not know of. The search below needs the terms of an object to be
            // sorted.
            indexed.reserve(next->terms.size());
            for (const auto& term : next->terms)
                if (!keepsName || !std::ranges::binary_search(held->terms, term))
                    if (const auto [row, isNew] = m_index.insert({&term, &next->name, id}); isNew)
                        indexed.push_back(row);
        }
    }
    catch (...)
    {
        for (const auto row : indexed)
            m_index.erase(row);
        if (named)
            m_names.erase(*named);
        if (addsId)
            m_ids.erase(id);
        if (addsEntry)
            m_entries.erase(uid);
        if (addsObject)
            m_objects.erase(id);
        if (addsBehind)
            m_behind.erase(id);
        throw;
    }

    // From here on the nodes exist already, so the steps only assign, move or erase.
    if (image.entry)
        m_entries.find(uid)->second = *image.entry;
    else
    {
        m_entries.erase(uid);
        m_ids.erase(id);
        if (behind != m_behind.end())
            m_behind.erase(behind);
        if (mirrored)
            m_mirror.leave(owner(), id, mirrored);
    }
    // Runs while `held` still keeps the old object alive, since the rows being looked up point at
    // its name and terms.
    if (held)
        replace(id, held, next);
    if (next)
        m_objects.find(id)->second = next;
    else
        m_objects.erase(id);
    return previous;
}

// Extracting a node and inserting it again allocates nothing, which lets this run after the point
// where exchange() can still undo. Under a new name the old rows are just dropped, as exchange()
// has already inserted the new ones.
void Draft::replace(Id id, const StoredSP& held, const StoredSP& next)
{
    // The rows that stay are moved onto the new object, whose copies of their term and name are equal.
    const bool keepsName = next && held->name == next->name;
    auto name = m_names.extract({held->table, held->name, id});
    if (keepsName && name)
    {
        name.value() = {next->table, next->name, id};
        m_names.insert(std::move(name));
    }
    if (!m_isIndexed)
        return;
    for (const auto& term : held->terms)
    {
        auto row = m_index.extract(IndexRow{&term, &held->name, id});
        if (!keepsName || !row)
            continue;
        // A term that the new object lacks is not put back, so its row goes with the extracted
        // node.
        const auto same = std::ranges::lower_bound(next->terms, term);
        if (same != next->terms.end() && *same == term)
        {
            row.value() = {&*same, &next->name, id};
            m_index.insert(std::move(row));
        }
    }
}

std::string Draft::inconsistency() const
{
    IdSet entryIds;
    for (const auto& [uid, entry] : m_entries)
    {
        entryIds.insert(entry.id);
        const Stored* object = stored(entry.id);
        // Exactly one must be true: the entry is deleted, or its row holds an object.
        if (entry.isDeleted == (object != nullptr))
            return vxFormat("the entry of %s says that it is %s, but its row %s", uid,
                            entry.isDeleted ? "deleted" : "there", object ? "holds it" : "is empty");
        if (object && object->uid != uid)
            return vxFormat("the row of %s holds %s", uid, object->uid);
    }
    if (entryIds != m_ids)
        return vxFormat("the draft has %d rows, but its entries %d", m_ids.size(), entryIds.size());

    Names names;
    size_t terms = 0;
    for (const auto& [id, object] : m_objects)
    {
        if (!m_ids.contains(id))
            return vxFormat("the row %d holds %s, which has no entry", id, object->uid);
        names.emplace(object->table, object->name, id);
        terms += object->terms.size();
        if (!m_isIndexed)
            continue;
        // find() compares contents, so the pointers are checked too: a row left on a replaced
        // object could have equal text and still dangle later.
        for (const auto& term : object->terms)
            if (const auto row = m_index.find(IndexRow{&term, &object->name, id});
                row == m_index.end() || row->term != &term || row->name != &object->name)
                return vxFormat("the index does not lead to a term of %s", object->uid);
    }
    if (names != m_names)
        return vxFormat("the draft has %d names, but its objects %d", m_names.size(), names.size());
    // The loop above proves that no term lacks a row; the equal count proves that no row is left
    // over.
    if (m_isIndexed && m_index.size() != terms)
        return vxFormat("the index has %d rows, but the objects %d terms", m_index.size(), terms);
    for (const auto& [id, held] : m_behind)
        if (!m_ids.contains(id))
            return vxFormat("the copy is behind on the row %d, which the draft does not have", id);
    return {};
}

void Draft::clear() noexcept
{
    if (m_isMirrored)
        m_mirror.clear(owner());
    // Measured before the entries go: a draft of 5,000 entries hands its memory back, one of 4,999
    // does not.
    const bool isLarge = m_entries.size() >= kLargeDraft;
    m_index = Index();
    m_isIndexed = false;
    m_names = Names();
    m_objects = {};
    m_entries = Entries();
    m_ids = IdSet();
    m_behind = {};
    m_isMirrored = false;
    if (isLarge)
        vxGuard("handing back the memory of a draft", [&] { releaseDraftMemory(m_layer.connection()); });
}

} // namespace novix::engine
