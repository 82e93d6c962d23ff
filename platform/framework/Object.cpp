#include "framework/Object.h"

#include "base/Md5.h"
#include "framework/FieldPath.h"
#include "framework/ObjectForm.h"
#include "framework/Position.h"
#include "framework/SchemaModel.h"

#include <typeinfo>

namespace vxzel
{

namespace
{

/// The first field of a path, and the path within the object that it owns; that is empty at the last field.
struct PathStep
{
    const CZelSchemaField* field = nullptr;
    std::string_view rest;
};

/// Its field is null when the class has no such step.
PathStep findStep(const CZelClass& type, std::string_view path)
{
    if (const CZelSchemaField* field = type.findField(path))
        return {field};
    const size_t separator = path.find(CZelFieldPath::kSeparator);
    if (separator == path.npos || separator + 1 == path.size())
        return {};
    const CZelSchemaField* owner = type.findField(path.substr(0, separator));
    return owner && owner->ownsObjects() && !owner->array ? PathStep{owner, path.substr(separator + 1)} : PathStep{};
}

PathStep getStep(const CZelClass& type, std::string_view path)
{
    const PathStep step = findStep(type, path);
    if (!step.field)
        type.refuseUnknownField(path);
    return step;
}

const CZelSchemaField& requireUnary(const CZelSchemaField& field)
{
    if (field.array)
        field.refuse("is an array");
    return field;
}

/// A value that shares nothing with `value`.
CZelFieldValue detached(const CZelFieldValue& value)
{
    const IZelObjectSP& owned = value.getAsObject();
    return owned ? CZelFieldValue(IZelObjectSP(vxMake<CZelObject>(CZelObject::from(*owned)))) : value;
}

void requireClass(const CZelSchemaField& field, const IZelClassInfo& type)
{
    if (!field.ownsObjects() || !type.isDerivedFrom(field.targetClass->getClassName()))
        field.refuse("cannot hold an object of class '" + type.getClassName() + "'");
}

/// What `field` holds once `value` is set into it.
CZelFieldValue convert(const CZelSchemaField& field, const CZelFieldValue& value)
{
    if (value.isNil())
        return {};
    if (!value.getAsObject())
        return field.parse(value.getAsString());
    requireClass(field, *value.getAsObject()->getClassInfo());
    return detached(value);
}

void reportUnsetFields(const CZelObject& object, const CZelString& uid, const CZelString& prefix,
                       IZelResultContainer& results)
{
    for (const auto& field : object.getClass().getSchemaFields())
    {
        const auto values = object.getValues(field);
        if (field.mandatory && values.empty())
            results.addError(uid, prefix + field.name, "The field '" + prefix + field.name + "' must have a value");
        if (field.ownsObjects())
            for (const auto& value : values)
                reportUnsetFields(CZelObject::from(*value.getAsObject()), uid,
                                  prefix + field.name + CZelFieldPath::kSeparator, results);
    }
}

/// Counts and lengths go first, so that different objects never give the same bytes.
void appendContent(std::string& bytes, const CZelObject& object)
{
    const auto appendCount = [&](size_t count) {
        for (; count >= 0x80; count >>= 7)
            bytes += static_cast<char>(count | 0x80);
        bytes += static_cast<char>(count);
    };
    const auto appendText = [&](const CZelString& text) {
        appendCount(text.size());
        bytes += text;
    };

    appendText(object.getClassName());
    appendText(object.getUid());
    for (const auto& field : object.getClass().getSchemaFields())
    {
        const auto values = object.getValues(field);
        appendCount(values.size());
        for (const auto& value : values)
        {
            if (field.ownsObjects())
                appendContent(bytes, CZelObject::from(*value.getAsObject()));
            else
                appendText(value.getAsString());
        }
    }
}

} // namespace

template <class Kind>
class CZelObject::CFieldHandle : public vxatlCComObjectRootEx<Kind>
{
public:
    CFieldHandle(CZelObject* owner, const CZelSchemaField& field) : m_owner(owner), m_field(field) {}

    const CZelString& getName() const override { return m_field.name; }
    bool isArray() const override { return m_field.array; }
    const IZelSchemaField& getSchemaField() const override { return m_field; }

protected:
    IZelObjectSP makeObject(std::string_view typeName) const
    {
        const CZelClass& type = m_owner->getClass().getSchema().getClass(withoutTypePrefix(typeName));
        requireClass(m_field, type);
        return vxMake<CZelObject>(type);
    }

    const vxatlCComPtr<CZelObject> m_owner;
    const CZelSchemaField& m_field;
};

class CZelObject::CUnaryField final : public CFieldHandle<IZelUnaryField>
{
public:
    using CFieldHandle::CFieldHandle;

    void setValue(CZelFieldValue value) override { m_owner->addValue(m_field, convert(m_field, value)); }

    IZelObjectSP createObjectValue(std::string_view typeName) override
    {
        IZelObjectSP object = makeObject(typeName);
        m_owner->addValue(m_field, object);
        return object;
    }
};

class CZelObject::CArrayField final : public CFieldHandle<IZelArrayField>
{
public:
    using CFieldHandle::CFieldHandle;

    const std::vector<CZelFieldValue>& getValues() const override { return m_owner->m_slots[m_field.index].items; }

    void insertValueAt(CZelFieldValue value, std::uint32_t position) override
    {
        if (value.isNil())
            m_field.refuse("cannot hold a nil item");
        insert(convert(m_field, value), position);
    }

    IZelObjectSP insertObjectValueAt(std::string_view typeName, std::uint32_t position) override
    {
        IZelObjectSP object = makeObject(typeName);
        insert(object, position);
        return object;
    }

private:
    void insert(CZelFieldValue item, std::uint32_t position)
    {
        insertAt(m_owner->change(m_field).items, std::move(item), position);
    }
};

CZelObject::CZelObject(const CZelClass& type) : m_class(type.hold()), m_slots(type.getSchemaFields().size()) {}

CZelObject::CZelObject(const CZelObject& other) : CZelObject(other.getClass())
{
    m_uid = other.m_uid;
    for (const auto& field : getClass().getSchemaFields())
        for (const auto& value : other.getValues(field))
            addValue(field, detached(value));
}

const CZelObject& CZelObject::from(const IZelObject& object)
{
    if (typeid(object) != typeid(CZelObject))
        throw CZelException(EZelExceptionCode::InvalidCast, "The object was not made by the framework");
    return static_cast<const CZelObject&>(object);
}

CZelObject& CZelObject::from(IZelObject& object)
{
    return const_cast<CZelObject&>(from(std::as_const(object)));
}

const CZelClass& CZelObject::getClass() const
{
    return static_cast<const CZelClass&>(*m_class);
}

const CZelString& CZelObject::getClassName() const
{
    return getClass().getClassName();
}

const CZelString& CZelObject::getName() const
{
    static const CZelString kNone;
    const CZelSchemaField* field = getClass().getNameField();
    return field ? m_slots[field->index].value.getAsString() : kNone;
}

void CZelObject::setName(CZelString name)
{
    setFieldValue(sFIELD_NAME, std::move(name));
}

bool CZelObject::hasField(std::string_view path) const
{
    const auto [field, rest] = findStep(getClass(), path);
    if (!field || rest.empty())
        return field != nullptr;
    const IZelObjectSP& owned = m_slots[field->index].value.getAsObject();
    return owned ? owned->hasField(rest) : CZelObject(*field->targetClass).hasField(rest);
}

IZelFieldSP CZelObject::getField(std::string_view path)
{
    const auto [field, rest] = getStep(getClass(), path);
    if (rest.empty())
        return field->array ? IZelFieldSP(vxMake<CArrayField>(this, *field)) : vxMake<CUnaryField>(this, *field);
    if (const IZelObjectSP& owned = m_slots[field->index].value.getAsObject())
        return owned->getField(rest);

    const IZelObjectSP owned = vxMake<CZelObject>(*field->targetClass);
    IZelFieldSP handle = owned->getField(rest);
    addValue(*field, owned);
    return handle;
}

const CZelFieldValue& CZelObject::getFieldValue(std::string_view path) const
{
    PathStep step = getStep(getClass(), path);
    const CZelFieldValue& value = m_slots[step.field->index].value;
    if (!step.rest.empty() && !value.isNil())
        return value.getAsObject()->getFieldValue(step.rest);

    // Every field of an owned object that is not there is nil too, but it must be a field.
    while (!step.rest.empty())
        step = getStep(*step.field->targetClass, step.rest);
    requireUnary(*step.field);
    return value;
}

void CZelObject::setFieldValue(std::string_view path, CZelFieldValue value)
{
    const auto [field, rest] = getStep(getClass(), path);
    if (rest.empty())
        return value.isNil() ? unset(*field) : addValue(*field, convert(requireUnary(*field), value));

    const IZelObjectSP& present = m_slots[field->index].value.getAsObject();
    const IZelObjectSP owned = present ? present : IZelObjectSP(vxMake<CZelObject>(*field->targetClass));
    const bool isWanted = present || !value.isNil();
    owned->setFieldValue(rest, std::move(value));
    if (isWanted)
        addValue(*field, owned);
}

IZelRefSP CZelObject::getRef() const
{
    IZelRefSP reference = vxzelCreateRef();
    reference->setUid(m_uid);
    return reference;
}

IZelObjectSP CZelObject::copy() const
{
    auto twin = vxMake<CZelObject>(*this);
    twin->setUid(vxCreateUid());
    return twin;
}

CZelString CZelObject::toXml() const
{
    return writeSetAsXml(*zelObject2krset(*this));
}

void CZelObject::validate(const CZelValidationInputParameters&, IZelResultContainer& results) const
{
    reportUnsetFields(*this, m_uid, {}, results);
}

std::span<const CZelFieldValue> CZelObject::getValues(const CZelSchemaField& field) const
{
    const Slot& slot = m_slots[field.index];
    return field.array ? std::span(slot.items) : std::span(&slot.value, slot.value.isNil() ? 0 : 1);
}

void CZelObject::addValue(const CZelSchemaField& field, CZelFieldValue value)
{
    if (field.array)
        change(field).items.push_back(std::move(value));
    else
        change(field).value = std::move(value);
}

void CZelObject::unset(const CZelSchemaField& field)
{
    change(field) = {};
}

CZelObject::Slot& CZelObject::change(const CZelSchemaField& field)
{
    m_modified = true;
    return m_slots[field.index];
}

std::string zelCreateObjMD5(const IZelObject& object)
{
    constexpr size_t kUsualSize = 512;
    std::string bytes;
    bytes.reserve(kUsualSize);
    appendContent(bytes, CZelObject::from(object));
    return vx_md5_sig_create(bytes);
}

std::string zelCreateStringMD5(std::string_view text)
{
    return vx_md5_sig_create(text);
}

} // namespace vxzel

void vxzelutils::printZelObject(const char* topic, int level, std::string_view prefix, const vxzel::IZelObject& object)
{
    // A trace must not fail the work that it tells of.
    vxGuard("printZelObject", [&] { VX_TRACE(topic, level, "%s%s", prefix, object.toXml()); });
}
