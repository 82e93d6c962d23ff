/*
 * Answers questions about the classes and fields of a loaded schema and turns text into field
 * values. A value goes through CZelSchemaField::parse, which first brings it to its canonical
 * spelling and only then looks at the enumeration. Names are looked up in maps, while inheritance
 * is followed from class to class along m_base. Reference counting on a class is passed on to its
 * schema, which owns the class objects.
 */
#include "framework/SchemaModel.h"

#include "base/Text.h"
#include "base/Trace.h"
#include "framework/SchemaWriter.h"

#include <algorithm>

namespace vxzel
{

namespace
{

// Prints the parsed number again, so that the text kept depends on the number alone and not on how
// it was spelled.
template <class Number>
std::optional<CZelString> canonicalNumber(std::string_view text)
{
    const auto number = vxParseNumber<Number>(text);
    return number ? std::optional(std::to_string(*number)) : std::nullopt;
}

std::optional<CZelString> canonicalBool(std::string_view text)
{
    // Four spellings are accepted, and case matters: "1" is kept as "true", while "True" or an
    // empty text is refused.
    if (text == "true" || text == "1")
        return "true";
    if (text == "false" || text == "0")
        return "false";
    return std::nullopt;
}

const char* describe(EZelValueType type)
{
    switch (type)
    {
    case EZelValueType::Bool:
        return "true or false";
    case EZelValueType::Int32:
        return "a signed 32-bit number";
    case EZelValueType::UInt32:
        return "an unsigned 32-bit number";
    case EZelValueType::Int64:
        return "a signed 64-bit number";
    case EZelValueType::UInt64:
        return "an unsigned 64-bit number";
    case EZelValueType::Object:
        return "an object";
    // String and Reference end here; canonicalText asks nothing of them but vxIsXmlText.
    default:
        return "text that XML can carry";
    }
}

/// A refused value as a message can show it.
CZelString excerpt(std::string_view text)
{
    constexpr size_t kLongest = 80;
    // The cut counts bytes and may split a UTF-8 sequence, so the repair has to come after it. A
    // text of exactly 80 bytes gets no dots, one of 81 does.
    return vxRepairUtf8(text.substr(0, kLongest)) + (text.size() > kLongest ? "..." : "");
}

} // namespace

std::string_view withoutTypePrefix(std::string_view typeName)
{
    // The result is a view into the argument's characters and must not outlive them.
    return typeName.starts_with(sTYPE_PREFIX) ? typeName.substr(sTYPE_PREFIX.size()) : typeName;
}

std::optional<CZelString> canonicalText(EZelValueType type, std::string_view text)
{
    switch (type)
    {
    case EZelValueType::String:
    case EZelValueType::Reference:
        return vxIsXmlText(text) ? std::optional<CZelString>(text) : std::nullopt;
    case EZelValueType::Bool:
        return canonicalBool(text);
    case EZelValueType::Int32:
        return canonicalNumber<std::int32_t>(text);
    case EZelValueType::UInt32:
        return canonicalNumber<std::uint32_t>(text);
    case EZelValueType::Int64:
        return canonicalNumber<std::int64_t>(text);
    case EZelValueType::UInt64:
        return canonicalNumber<std::uint64_t>(text);
    // An owned object has no text form, so parse refuses whatever text is given for one.
    default:
        return std::nullopt;
    }
}

CZelString CZelSchemaField::getTypeText() const
{
    return targetClass ? "type:" + targetClass->getClassName() : CZelString();
}

CZelFieldValue CZelSchemaField::parse(std::string_view text) const
{
    auto canonical = canonicalText(type.valueType, text);
    if (!canonical)
        refuse(vxFormat("takes %s, not '%s'", describe(type.valueType), excerpt(text)));
    // The comparison uses the canonical text: a Bool given as "1" is looked for as "true". Entries
    // of the enumeration must be canonical themselves, or they can never match.
    if (!type.enumeration.empty() && std::ranges::count(type.enumeration, *canonical) == 0)
        refuse(vxFormat("takes one of '%s', not '%s'", vxJoin(type.enumeration, "', '"), excerpt(text)));
    return {std::move(*canonical), type.valueType};
}

void CZelSchemaField::refuse(std::string_view complaint) const
{
    throw CZelException(EZelExceptionCode::IllegalValue, vxFormat("The field '%s' %s", name, complaint));
}

// Takes over the name and attributes of the declaration but not its children. Until the base,
// primary class and fields are set, the class is its own primary class and has no fields.
CZelClass::CZelClass(CZelSchema& schema, const CXmlElement& type)
    : m_schema(schema), m_declaration{.name = type.name, .attributes = type.attributes},
      m_name(krobj_newtext(type.getAttribute(CSchemaItemInfo::NAME)))
{}

vxStatus CZelClass::QueryInterface(const tag_vxGUID& iid, void** out)
{
    return m_schema.QueryInterface(iid, out);
}

std::uint32_t CZelClass::AddRef()
{
    return m_schema.AddRef();
}

std::uint32_t CZelClass::Release()
{
    return m_schema.Release();
}

bool CZelClass::isDerivedFrom(std::string_view className) const
{
    // A class counts as derived from itself. The recursion ends at a class without a base, so the
    // chain of bases must not form a circle.
    return getClassName() == className || (m_base && m_base->isDerivedFrom(className));
}

std::optional<CZelString> CZelClass::getProperty(std::string_view name) const
{
    const CZelString attribute = CZelString(sATTRIBUTE_PREFIX).append(name);
    // The search starts at this class and moves to its bases, so the nearest declaration wins and
    // a derived class can override an inherited property, even with an empty value.
    for (const CZelClass* type = this; type; type = type->m_base)
        if (const CZelString* value = type->m_declaration.findAttribute(attribute))
            return *value;
    return std::nullopt;
}

const CZelSchemaField* CZelClass::findField(std::string_view name) const
{
    const auto found = m_fieldsByName.find(name);
    return found == m_fieldsByName.end() ? nullptr : found->second;
}

const CZelSchemaField* CZelClass::getMetaInfoField() const
{
    // A field of this name in a class outside that hierarchy is not taken for the meta info.
    return isDerivedFrom(sCLASS_OBJECT_BASE) ? findField(sFIELD_META_INFO) : nullptr;
}

void CZelClass::refuseUnknownField(std::string_view path) const
{
    throw CZelException(EZelExceptionCode::UnknownField,
                        vxFormat("The class '%s' has no field '%s'", getClassName(), excerpt(path)));
}

const CZelClass& CZelClass::getDerivedClass(std::string_view name) const
{
    // Its own name needs no lookup. Another name can fail in two ways: UnknownClass when the
    // schema lacks it, IllegalValue when the class exists but is unrelated.
    const CZelClass& derived = name == getClassName() ? *this : m_schema.getClass(name);
    if (!derived.isDerivedFrom(getClassName()))
        throw CZelException(EZelExceptionCode::IllegalValue,
                            vxFormat("The class '%s' does not derive from '%s'", name, getClassName()));
    return derived;
}

const CZelClass* CZelSchema::findClass(std::string_view name) const
{
    // The keys are views that own no characters, so the names behind them must stay in place as
    // long as the map is used.
    const auto found = m_classesByName.find(name);
    return found == m_classesByName.end() ? nullptr : found->second;
}

const CZelClass& CZelSchema::getClass(std::string_view name) const
{
    if (const CZelClass* type = findClass(name))
        return *type;
    throw CZelException(EZelExceptionCode::UnknownClass, vxFormat("There is no class '%s'", excerpt(name)));
}

} // namespace vxzel
