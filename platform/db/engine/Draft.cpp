#include "db/engine/Draft.h"

#include "db/engine/DatabaseFile.h"

#include <algorithm>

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

std::vector<const Draft::Entries::value_type*> Draft::entries() const
{
    std::vector<const Entries::value_type*> entries;
    entries.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        entries.push_back(&entry);
    std::ranges::sort(entries, {}, [](const auto* entry) { return entry->second.id; });
    return entries;
}

Draft::Image Draft::exchange(const std::string& uid, const Image& image)
{
    Image previous;
    if (const Entry* entry = find(uid))
        previous = {*entry, entry->isDeleted ? CObj() : m_layer.load(entry->id)};

    const Id id = (image.entry ? image.entry : previous.entry)->id;
    m_layer.write(id, previous.object, image.object);
    if (image.entry)
    {
        m_entries.insert_or_assign(uid, *image.entry);
        m_ids.insert(id);
    }
    else
    {
        m_entries.erase(uid);
        m_ids.erase(id);
    }
    return previous;
}

void Draft::clear()
{
    if (isEmpty())
        return;
    const bool isLarge = m_entries.size() >= kLargeDraft;
    m_entries = Entries();
    m_ids = IdSet();
    m_layer.clear();
    if (isLarge)
        releaseDraftMemory(m_layer.connection());
}

} // namespace novix::engine
