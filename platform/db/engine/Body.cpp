#include "db/engine/Body.h"

#include "db/engine/Failure.h"
#include "db/engine/Fields.h"

namespace novix::engine
{

namespace
{

constexpr char kScalar = 's';
constexpr char kReference = 'r';
constexpr char kObject = 'o';

char tagOf(EFieldValueType type)
{
    if (type == EFieldValueType::Object)
        return kObject;
    return type == EFieldValueType::Reference ? kReference : kScalar;
}

void writeText(std::string& out, std::string_view text)
{
    size_t length = text.size();
    for (; length >= 0x80; length >>= 7)
        out += static_cast<char>(length | 0x80);
    out += static_cast<char>(length);
    out += text;
}

[[noreturn]] void failDamaged()
{
    fail(NOVI_E_STORAGE, "The database holds a damaged object");
}

char takeByte(std::string_view& in)
{
    if (in.empty())
        failDamaged();
    const char byte = in.front();
    in.remove_prefix(1);
    return byte;
}

std::string_view takeText(std::string_view& in)
{
    size_t length = 0;
    for (int shift = 0;; shift += 7)
    {
        const auto byte = static_cast<unsigned char>(takeByte(in));
        length |= size_t{byte & 0x7FU} << shift;
        if (length > in.size() || shift > 28)
            failDamaged();
        if (byte < 0x80)
            break;
    }
    const auto text = in.substr(0, length);
    in.remove_prefix(length);
    return text;
}

struct BodyReader
{
    const COMISchemaClassMgr& classes;
    const ReferenceFilter& isAbsent;

    const CClassDefinition& takeClass(std::string_view& body) const
    {
        const auto name = takeText(body);
        const auto* definition = classes.FindClass(name);
        if (!definition)
            fail(NOVI_E_STORAGE, "The database holds objects of the class '%s', which the schema does not have", name);
        return *definition;
    }

    CObj readObject(const CClassDefinition& definition, std::string_view fields, int depth) const
    {
        if (depth > kMaxNesting)
            failDamaged();
        std::vector<CFieldValue> values(definition.fields.size());
        while (!fields.empty())
        {
            const auto* field = definition.FindField(takeText(fields));
            const auto items = takeText(fields);
            if (field)
                values[field - definition.fields.data()] = readValue(*field, items, depth);
        }
        return CObj(vxMake<CSrvObj>(classes, definition, std::move(values), depth > 0));
    }

    CFieldValue readValue(const CFieldDefinition& field, std::string_view items, int depth) const
    {
        CCont container;
        while (!items.empty())
        {
            const char tag = takeByte(items);
            const auto text = takeText(items);
            auto item = tag == tagOf(field.type) ? readItem(field, text, depth) : std::nullopt;
            if (item && !field.isContainer)
                return std::move(*item);
            if (item)
                container.push_back(std::move(*item));
        }
        return container.empty() ? CFieldValue() : CFieldValue(std::move(container));
    }

    std::optional<CFieldValue> readItem(const CFieldDefinition& field, std::string_view text, int depth) const
    {
        if (field.type == EFieldValueType::Object)
        {
            const auto* definition = classes.FindClass(takeText(text));
            if (!definition || !classes.IsKindOf(*definition, field.className))
                return std::nullopt;
            return readObject(*definition, text, depth + 1);
        }
        if (field.type != EFieldValueType::Reference)
            return CFieldValue::TryFromString(field.type, text);
        if (isAbsent && isAbsent(field, text))
            return std::nullopt;
        return CRef{.uid = std::string(text)};
    }
};

} // namespace

std::string writeBody(const CObj& object)
{
    std::string body;
    writeText(body, object.GetClassNameA());

    std::string items;
    const CFieldValue* value = object.GetFields().data();
    for (const auto& field : object.GetClassDefinition()->fields)
    {
        items.clear();
        for (const auto& item : itemsOf(*value++))
        {
            items += tagOf(field.type);
            writeText(items, field.type == EFieldValueType::Object ? writeBody(item.As<CObj>()) : item.ToString());
        }
        if (items.empty())
            continue;
        writeText(body, field.name);
        writeText(body, items);
    }
    return body;
}

CObj readBody(std::string_view body, const COMISchemaClassMgr& classes, const ReferenceFilter& isAbsent)
{
    const BodyReader reader{classes, isAbsent};
    const auto& definition = reader.takeClass(body);
    return reader.readObject(definition, body, 0);
}

const CClassDefinition& classOfBody(std::string_view body, const COMISchemaClassMgr& classes)
{
    return BodyReader{classes, {}}.takeClass(body);
}

CFieldValue readField(std::string_view body, std::string_view name, const COMISchemaClassMgr& classes,
                      const ReferenceFilter& isAbsent)
{
    const BodyReader reader{classes, isAbsent};
    const auto* field = reader.takeClass(body).FindField(name);
    while (field && !body.empty())
    {
        const auto storedName = takeText(body);
        const auto items = takeText(body);
        if (storedName == name)
            return reader.readValue(*field, items, 0);
    }
    return {};
}

} // namespace novix::engine
