#include "db/engine/Terms.h"

#include <algorithm>

namespace novix::engine
{

std::vector<Term> termsOf(const CObj& object)
{
    std::vector<Term> terms;
    if (object.IsNull())
        return terms;

    terms.reserve(object.GetFields().size());
    forEachField(object, [&](PathKey path, const CFieldDefinition& field, Items items) {
        for (const auto& item : items)
        {
            terms.push_back({path, indexedPartOf(keyOf(item))});
            if (field.type == EFieldValueType::Reference)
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
    return !text || text->size() < kMaxIndexedLength;
}

} // namespace novix::engine
