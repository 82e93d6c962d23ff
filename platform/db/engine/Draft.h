#pragma once

#include "db/engine/Mirror.h"

#include <map>
#include <memory>

namespace novix::engine
{

/// What one session has changed in one database and not saved. An object is in at most one draft.
/// The draft is held in memory, where its own look-ups are answered; the SQL that reads it reads its copy in the
/// drafts database (`mirror()`).
class Draft
{
public:
    struct Entry
    {
        Id id;
        PathKey table;
        /// Whether the saved state has the object. Nobody else can change that while it is in this draft.
        bool isSaved;
        bool isDeleted;

        bool createsOrDeletes() const { return isSaved == isDeleted; }
    };

    /// All that a draft says of one object: nothing, that it is deleted, or its content.
    struct Image
    {
        std::optional<Entry> entry;
        CObj object;
    };

    using Entries = TextMap<Entry>;

    Draft(Mirror& mirror, Owner owner) : m_mirror(mirror), m_layer(mirror.layerOf(owner)) {}

    Owner owner() const { return m_layer.owner(); }
    const COMISchemaClassMgr& classes() const { return m_layer.classes(); }
    bool isEmpty() const { return m_entries.empty(); }
    const Entry* find(std::string_view uid) const;

    /// The rows that this draft replaces or deletes, and those that it adds.
    const IdSet& ids() const { return m_ids; }

    /// The entries in the order in which their objects were created.
    std::vector<const Entries::value_type*> entries() const;

    /// What the draft holds in the row; null when it deletes the object or does not have it.
    const Stored* stored(Id id) const;

    /// The row must hold an object.
    CObj load(Id id, const ReferenceFilter& isAbsent = {}) const;
    std::optional<Id> idOf(std::string_view table, std::string_view name) const;

    /// Hands the rows that have the term to `visit`, in the order of their names, until that answers false.
    void forEachWith(const Term& term, const std::function<bool(Id)>& visit) const;

    /// How many rows have the term, counting no further than `limit`.
    std::int64_t count(const Term& term, std::int64_t limit) const;

    /// The copy of the draft in SQL, brought up to date: a statement that reads it is prepared after this.
    /// Throws NOVI_E_STORAGE, and then the copy is behind as before.
    const Layer& mirror() const;

    /// Puts `image` in the place of what the draft says of the object, and answers that. An image without an entry
    /// takes the object out of the draft, which must hold it: otherwise it is NOVI_E_INVALID.
    /// Whatever it throws, the draft is as it was.
    Image exchange(const std::string& uid, const Image& image);

    /// What its maps say against each other, or nothing when they agree: for tests, after each step.
    std::string inconsistency() const;

    /// Drops all of the draft. Its copy goes too, or is purged before the next write to the drafts database.
    void clear() noexcept;

private:
    using StoredSP = std::shared_ptr<const Stored>;

    /// The index's order, in which a term alone finds its rows.
    struct IndexOrder
    {
        using is_transparent = void;

        bool operator()(const IndexRow& left, const IndexRow& right) const { return left < right; }
        bool operator()(const IndexRow& left, const Term& right) const { return *left.term < right; }
        bool operator()(const Term& left, const IndexRow& right) const { return left < *right.term; }
    };

    using Names = std::set<std::tuple<PathKey, std::string_view, Id>>;
    using Index = std::set<IndexRow, IndexOrder>;

    StoredSP storedAt(Id id) const;
    const Index& index() const;
    void replace(Id id, const StoredSP& held, const StoredSP& next);
    void forgetMirror() const;

    Mirror& m_mirror;
    /// Only mirror() writes to it.
    mutable Layer m_layer;

    Entries m_entries;
    IdSet m_ids;
    std::unordered_map<Id, StoredSP> m_objects;
    /// The names and terms are those of the objects in m_objects.
    Names m_names;
    /// Made at the first look-up by term and kept from then on, so that a draft that is only written and saved never
    /// pays for it.
    mutable Index m_index;
    mutable bool m_isIndexed = false;

    /// What the copy holds of each object that it is behind on; null for nothing.
    mutable std::map<Id, StoredSP> m_behind;
    /// Whether the copy may hold rows.
    mutable bool m_isMirrored = false;
};

} // namespace novix::engine
