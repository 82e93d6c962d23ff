/*
 * Works out which index entries an object yields and which index paths can hold the targets of
 * references. Values are cut to a fixed length for the index, so a lookup of a long text finds
 * candidates only.
 */
#include "db/engine/Terms.h"

#include <algorithm>
#include <bit>
#include <map>

namespace novix::engine
{

LinkPaths::LinkPaths(const COMISchemaClassMgr& classes)
{
    enum Kind : unsigned
    {
        kStrong = 1,
        kWeak = 2,
        kOther = 4
    };
    const auto kindOf = [](const CFieldDefinition& field) {
        if (field.type != EFieldValueType::Reference)
            return kOther;
        return field.IsStrong() ? kStrong : kWeak;
    };
    std::map<PathKey, unsigned> kinds{{kStrongLinks, kStrong}, {kWeakLinks, kWeak}};
    for (const auto& [name, definition] : classes.GetClasses())
        if (!definition.table.empty())
            for (const auto& field : definition.fields)
                kinds[fieldKey(tableKey(definition.table), field.name)] |= kindOf(field);
    // The map runs in order of its keys, which leaves all three lists sorted for binary searches.
    // A field that is text in one class and a strong reference in another has the kinds 4 | 1 = 5,
    // two bits, and so is both strong and mixed.
    for (const auto& [path, kind] : kinds)
    {
        if (kind & kStrong)
            m_strong.push_back(path);
        if (kind & kWeak)
            m_weak.push_back(path);
        if (std::popcount(kind) > 1)
            m_mixed.push_back(path);
    }
}

std::vector<Term> termsOf(const CObj& object)
{
    std::vector<Term> terms;
    if (object.IsNull())
        return terms;

    terms.reserve(object.GetFields().size());
    const PathKey table = tableKey(object.GetTableName());
    forEachField(object, [&](PathKey path, const CFieldDefinition& field, Items items) {
        // Only a field of the object itself has the path made from its table and name.
        const bool isOwned = path != fieldKey(table, field.name);
        for (const auto& item : items)
        {
            terms.push_back({path, indexedPartOf(keyOf(item))});
            if (field.type == EFieldValueType::Reference && isOwned)
                terms.push_back({field.IsStrong() ? kStrongLinks : kWeakLinks, keyOf(item)});
        }
    });
    std::sort(terms.begin(), terms.end());
    terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
    return terms;
}

Key indexedPartOf(Key value)
{
    if (!isIndexedWhole(value))
        std::get<std::string>(value).resize(kMaxIndexedLength);
    return value;
}

bool isIndexedWhole(const Key& value)
{
    const auto* text = std::get_if<std::string>(&value);
    // A text of exactly 128 bytes counts as cut, since its entry looks like that of a longer text
    // with the same beginning.
    return !text || text->size() < kMaxIndexedLength;
}

} // namespace novix::engine
