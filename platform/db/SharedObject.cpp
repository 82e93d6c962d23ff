#include "db/SharedObject.h"

#include "base/MemberNames.h"
#include "base/Text.h"
#include "db/engine/Failure.h"

using namespace novix;
using engine::fail;

namespace
{

const CFieldValue kUnset;

bool standsForUnset(const CFieldValue& value)
{
    switch (value.GetType())
    {
    case EFieldValueType::None:
        return true;
    case EFieldValueType::Object:
        return value.As<CObj>().IsNull();
    case EFieldValueType::Reference:
        return value.As<CRef>().IsEmpty();
    case EFieldValueType::Container:
        return value.As<CCont>().empty();
    default:
        return false;
    }
}

} // namespace

CSrvObj::CSrvObj(const COMISchemaClassMgr& classes, const CClassDefinition& definition, std::vector<CFieldValue> values,
                 bool isOwned, HeldFields held)
    : m_classes(classes), m_class(&definition), m_values(std::move(values)), m_held(std::move(held)), m_isOwned(isOwned)
{}

vxStatus CSrvObj::Init(const COMISchemaClassMgr& classes, std::string_view className)
{
    return engine::statusOf([&] { Reset(classes, className, false); });
}

void CSrvObj::Reset(const COMISchemaClassMgr& classes, std::string_view className, bool isOwned)
{
    const auto* definition = classes.FindClass(className);
    if (!definition)
        fail(NOVI_E_INVALID, "There is no class '%s'", className);
    *this = CSrvObj(classes, *definition, std::vector<CFieldValue>(definition->fields.size()), isOwned);
}

const std::string& CSrvObj::GetUID() const
{
    return m_uid;
}

vxStatus CSrvObj::GetField(std::string_view name, CFieldValue& value) const
{
    value = field(name);
    return value.GetType() == EFieldValueType::None ? NOVI_E_NOT_FOUND : vxS_OK;
}

const CFieldDefinition* CSrvObj::GetFieldDefinition(std::string_view path) const
{
    const CSrvObj* object = this;
    const CClassDefinition* owner = m_class;
    const CFieldDefinition* definition = nullptr;
    for (const auto& step : vxSplit(path, '\\'))
    {
        definition = owner ? owner->FindField(step) : nullptr;
        if (!definition)
            return nullptr;

        // An owned object that is set may be of a class derived from the declared one.
        const auto* owned = object ? std::get_if<CObj>(&object->field(step)) : nullptr;
        object = owned ? static_cast<const CSrvObj*>(&owned->GetNoviObject()) : nullptr;
        if (object)
            owner = object->m_class;
        else
            owner = definition->type == EFieldValueType::Object ? m_classes->FindClass(definition->className) : nullptr;
    }
    return definition;
}

int CSrvObj::visibilityState() const
{
    return m_visibility;
}

void CSrvObj::setVisibilityState(int state)
{
    m_visibility = state;
}

void CSrvObj::SetRowField(std::string_view name, CFieldValue value)
{
    if (standsForUnset(value))
        value = kUnset;
    for (auto& [fieldName, fieldValue] : m_rowFields)
        if (fieldName == name)
        {
            fieldValue = std::move(value);
            return;
        }
    m_rowFields.emplace_back(name, std::move(value));
}

const CFieldValue& CSrvObj::field(std::string_view name) const
{
    for (const auto& [fieldName, value] : m_rowFields)
        if (fieldName == name)
            return value;
    const auto* definition = m_class ? m_class->FindField(name) : nullptr;
    return definition ? valueAt(static_cast<size_t>(definition - m_class->fields.data()), name) : kUnset;
}

const CFieldValue& CSrvObj::valueAt(size_t place, std::string_view name) const
{
    if (!m_held)
        return m_values[place];
    const auto held = (*m_held)[place];
    if (held == kLeftOut)
        failLeftOut(name);
    return m_values[held];
}

const std::vector<CFieldValue>& CSrvObj::values() const
{
    if (m_held)
        failLeftOut({});
    return m_values;
}

void CSrvObj::failLeftOut(std::string_view name) const
{
    if (name.empty())
        fail(NOVI_E_INVALID, "The object '%s' was read for some of its fields alone, and is not whole", m_uid);
    fail(NOVI_E_INVALID, "The object '%s' was read without its field '%s'", m_uid, name);
}

void CSrvObj::setField(std::string_view name, CFieldValue value)
{
    if (m_held)
        failLeftOut({});
    if (IsRow())
        return SetRowField(name, std::move(value));

    const auto& definition = definitionOf(name);
    if (standsForUnset(value))
        value = kUnset;
    else if (!definition.isContainer)
        checkItem(definition, value);
    else if (value.GetType() != EFieldValueType::Container)
        fail(NOVI_E_INVALID, "The field '%s' of the class '%s' takes a container", name, m_class->name);
    else
        for (const auto& item : value.As<CCont>())
            checkItem(definition, item);
    m_values[&definition - m_class->fields.data()] = std::move(value);
}

const CFieldDefinition& CSrvObj::definitionOf(std::string_view name) const
{
    const auto* definition = m_class->FindField(name);
    if (!definition)
        fail(NOVI_E_INVALID, "The class '%s' has no field '%s'", m_class->name, name);
    return *definition;
}

void CSrvObj::checkItem(const CFieldDefinition& definition, const CFieldValue& item) const
{
    const auto refuse = [&](const std::string& what) {
        fail(NOVI_E_INVALID, "The field '%s' of the class '%s' does not take %s", definition.name, m_class->name, what);
    };

    if (item.GetType() != definition.type)
        refuse(vxFormat("a value of the type %s", NovixGetTypeName(item.GetType())));
    if (const auto* text = std::get_if<std::string>(&item); text && !vxIsXmlText(*text))
        refuse("a text that XML cannot carry");
    if (const auto* reference = std::get_if<CRef>(&item); reference && !vxIsUid(reference->uid))
        refuse(vxFormat("'%s', which is not a UID", reference->uid));
    if (const auto* owned = std::get_if<CObj>(&item))
    {
        const auto* ownedClass = owned->IsNull() ? nullptr : owned->GetClassDefinition();
        if (!ownedClass || ownedClass != m_classes->FindClass(ownedClass->name))
            refuse("an object of no class of its database");
        else if (!m_classes->IsKindOf(*ownedClass, definition.className))
            refuse(vxFormat("an object of the class '%s'", ownedClass->name));
    }
}

vxStatus CRefObj::Init(std::string table, std::string name, std::string uid)
{
    if (!vxIsUid(uid))
        return NOVI_E_INVALID;
    m_ref = {std::move(table), std::move(name), std::move(uid)};
    return vxS_OK;
}

vxStatus CSrvRefObj::Init(const INOVISharedObj& object)
{
    m_uid = object.GetUID();
    return vxIsUid(m_uid) ? vxS_OK : NOVI_E_INVALID;
}

vxStatus CSrvRefObj::Serialize(CkrsetSP& referenceSet) const
{
    if (!vxIsUid(m_uid))
        return NOVI_E_INVALID;
    referenceSet = krobj_new();
    krobj_put(*referenceSet, g_szNOVI_REFUID, m_uid);
    return vxS_OK;
}
