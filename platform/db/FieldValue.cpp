#include "db/Object.h"

#include "base/Text.h"
#include "db/engine/Failure.h"

namespace novix
{

namespace
{

template <class Number>
std::optional<CFieldValue> readNumber(std::string_view text)
{
    const auto number = vxParseNumber<Number>(text);
    return number ? std::optional(CFieldValue(*number)) : std::nullopt;
}

std::optional<CFieldValue> readBool(std::string_view text)
{
    if (text == "1" || vxEqualsIgnoringCase(text, "true"))
        return CFieldValue(true);
    if (text == "0" || vxEqualsIgnoringCase(text, "false"))
        return CFieldValue(false);
    return std::nullopt;
}

} // namespace

std::optional<CFieldValue> CFieldValue::TryFromString(EFieldValueType type, std::string_view text)
{
    switch (type)
    {
    case EFieldValueType::String:
        return CFieldValue(std::string(text));
    case EFieldValueType::Bool:
        return readBool(text);
    case EFieldValueType::Int32:
        return readNumber<std::int32_t>(text);
    case EFieldValueType::UInt32:
        return readNumber<std::uint32_t>(text);
    case EFieldValueType::Int64:
        return readNumber<std::int64_t>(text);
    case EFieldValueType::UInt64:
        return readNumber<std::uint64_t>(text);
    case EFieldValueType::Reference:
        return vxIsUid(text) ? std::optional(CFieldValue(CRef{.uid = std::string(text)})) : std::nullopt;
    default:
        return std::nullopt;
    }
}

CFieldValue CFieldValue::FromString(EFieldValueType type, std::string_view text)
{
    auto value = TryFromString(type, text);
    if (!value)
        engine::fail(NOVI_E_INVALID, "'%s' is not a value of the type %s", text, NovixGetTypeName(type));
    return std::move(*value);
}

std::string CFieldValue::ToString() const
{
    switch (GetType())
    {
    case EFieldValueType::String:
        return As<std::string>();
    case EFieldValueType::Bool:
        return As<bool>() ? "true" : "false";
    case EFieldValueType::Int32:
        return std::to_string(As<std::int32_t>());
    case EFieldValueType::UInt32:
        return std::to_string(As<std::uint32_t>());
    case EFieldValueType::Int64:
        return std::to_string(As<std::int64_t>());
    case EFieldValueType::UInt64:
        return std::to_string(As<std::uint64_t>());
    case EFieldValueType::Reference:
        return As<CRef>().uid;
    default:
        return {};
    }
}

} // namespace novix
