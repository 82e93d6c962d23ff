/*
 * Turns objects into the numbers and keys by which they are indexed. forEachField() walks an
 * object and what it owns, extending the path key by one field name per level, and hands over each
 * set field with its items; keyOf() then makes one item comparable. Changing how a path is hashed
 * would orphan the keys already in database files.
 */
#include "db/engine/Fields.h"

#include "db/engine/Failure.h"

namespace novix::engine
{

namespace
{

/// FNV-1a.
PathKey hash(std::uint64_t state, std::string_view text)
{
    // Read as unsigned, so that a byte above 127 does not set the high bits of the state.
    for (const unsigned char byte : text)
        state = (state ^ byte) * 0x100000001B3;
    return static_cast<PathKey>(state);
}

template <class Visit>
void visitFields(const CObj& object, PathKey parent, int depth, const Visit& visit)
{
    if (depth > kMaxNesting)
        fail(NOVI_E_INVALID, "Owned objects of the class '%s' are nested too deeply", object.GetClassNameA());

    const CFieldValue* value = object.GetFields().data();
    for (const auto& field : object.GetClassDefinition()->fields)
    {
        // Values run parallel to the definitions, so the pointer must advance even for a field
        // that is skipped.
        const Items items = itemsOf(*value++);
        if (items.empty())
            continue;
        const PathKey path = fieldKey(parent, field.name);
        if (field.type != EFieldValueType::Object)
            visit(path, field, items);
        else
            for (const auto& item : items)
                visitFields(item.As<CObj>(), path, depth + 1, visit);
    }
}

} // namespace

PathKey tableKey(std::string_view table)
{
    return hash(0xCBF29CE484222325, table);
}

PathKey fieldKey(PathKey parent, std::string_view field)
{
    // The separator keeps the fields `a`, `bc` apart from `ab`, `c`.
    return hash(hash(parent, "\\"), field);
}

Items itemsOf(const CFieldValue& value)
{
    if (const auto* items = std::get_if<CCont>(&value))
        return *items;
    // The span points at `value` itself and is valid only as long as that is.
    return {&value, value.GetType() == EFieldValueType::None ? 0U : 1U};
}

void forEachField(const CObj& object, const std::function<void(PathKey, const CFieldDefinition&, Items)>& visit)
{
    visitFields(object, tableKey(object.GetTableName()), 0, visit);
}

Key keyOf(const CFieldValue& value)
{
    switch (value.GetType())
    {
    case EFieldValueType::Bool:
        return std::int64_t{value.As<bool>()};
    case EFieldValueType::Int32:
        return std::int64_t{value.As<std::int32_t>()};
    case EFieldValueType::UInt32:
        return std::int64_t{value.As<std::uint32_t>()};
    case EFieldValueType::Int64:
        return value.As<std::int64_t>();
    case EFieldValueType::UInt64:
    {
        const auto number = value.As<std::uint64_t>();
        // Numbers up to 9223372036854775807 become signed, so equal values of different integer
        // types get the same key; larger ones stay unsigned.
        return std::in_range<std::int64_t>(number) ? Key(static_cast<std::int64_t>(number)) : Key(number);
    }
    default:
        return value.ToString();
    }
}

void checkUid(std::string_view uid)
{
    if (!vxIsUid(uid))
        fail(NOVI_E_INVALID, "'%s' is not a UID, which is a GUID in upper case and in braces", uid);
}

} // namespace novix::engine
