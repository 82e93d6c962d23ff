#pragma once

#include "db/engine/Layer.h"

namespace novix::engine
{

/// What one session has changed in one database and not saved. An object is in at most one draft.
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

    explicit Draft(Layer layer) : m_layer(layer) {}

    const Layer& layer() const { return m_layer; }
    bool isEmpty() const { return m_entries.empty(); }
    const Entry* find(std::string_view uid) const;

    /// The rows that this draft replaces or deletes, and those that it adds.
    const IdSet& ids() const { return m_ids; }

    /// The entries in the order in which their objects were created.
    std::vector<const Entries::value_type*> entries() const;

    /// Puts `image` in the place of what the draft says of the object, and answers that.
    Image exchange(const std::string& uid, const Image& image);
    void clear();

private:
    Layer m_layer;
    Entries m_entries;
    IdSet m_ids;
};

} // namespace novix::engine
