#include "framework/ObjectForm.h"

#include "base/Text.h"
#include "base/Trace.h"
#include "framework/Conversion.h"
#include "framework/SchemaModel.h"

#include <algorithm>

namespace vxzel
{

namespace
{

constexpr std::string_view kClassMember = "@class";
constexpr std::string_view kUidMember = "@uid";
constexpr std::string_view kLiveIdMember = "@live_id";

CkrsetSP valueToSet(const CZelFieldValue& value)
{
    return value.getAsObject() ? zelObject2krset(*value.getAsObject()) : krobj_newtext(value.getAsString());
}

void writeField(const CZelObject& object, const CZelSchemaField& field, krset& set)
{
    const auto values = object.getValues(field);
    if (values.empty())
        return;
    if (!field.array)
        return set.append(field.name, valueToSet(values.front()));

    auto list = krobj_newlist();
    list->reserve(values.size());
    for (const auto& item : values)
        list->append({}, valueToSet(item));
    set.append(field.name, std::move(list));
}

/// Fills the form of an object of `type`: its class, its UID and live id where it has them, its name, then its other
/// fields in the order of the class, each as `writeField(field, set)` writes it.
template <class WriteField>
void writeForm(krset& set, const CZelClass& type, CZelString uid, const CZelString& liveId, WriteField writeField)
{
    set.append(kClassMember, type.getNameAsSet());
    if (!uid.empty())
        krobj_appendtext(set, kUidMember, std::move(uid));
    if (!liveId.empty())
        krobj_appendtext(set, kLiveIdMember, liveId);

    if (type.getNameField())
        writeField(*type.getNameField(), set);
    for (const auto& field : type.getSchemaFields())
        if (&field != type.getNameField())
            writeField(field, set);
}

CZelFieldValue readValue(const CZelSchemaField& field, const krset& value)
{
    if (value.isText())
        return field.parse(value.name());
    if (!field.ownsObjects() || value.isList())
        field.refuse(value.isList() ? "cannot hold a list there" : "cannot hold an object");
    return readObjectFromSet(value, *field.targetClass);
}

void readField(CZelObject& object, const CZelSchemaField& field, const krset& value)
{
    if (!field.array)
        return object.addValue(field, readValue(field, value));
    if (!value.isList())
        field.refuse("takes a list");
    for (const auto& item : value.members())
        object.addValue(field, readValue(field, *item.value));
}

const CZelClass& classOf(const krset& set, const CZelClass& expected)
{
    const CZelString* name = krobj_get(set, kClassMember);
    return name ? expected.getDerivedClass(*name) : expected;
}

} // namespace

CkrsetSP zelObject2krset(const IZelObject& object)
{
    const CZelObject& source = CZelObject::from(object);
    auto set = krobj_new();
    set->reserve(source.getClass().getSchemaFields().size() + 2);
    writeForm(*set, source.getClass(), source.getUid(), source.getLiveId(),
              [&](const CZelSchemaField& field, krset& form) { writeField(source, field, form); });
    return set;
}

CZelFormWriter::CZelFormWriter(const CZelClass& type) : m_type(type), m_texts(type.getSchemaFields().size()) {}

const CZelSchemaField& CZelFormWriter::getField(std::string_view name) const
{
    const CZelSchemaField* field = m_type.findField(name);
    if (!field)
        m_type.refuseUnknownField(name);
    return *field;
}

void CZelFormWriter::setValue(const CZelSchemaField& field, CZelFieldValue value)
{
    if (field.array)
        field.refuse("is an array");
    if (value.getAsObject())
        throw CZelException(EZelExceptionCode::IllegalState, "A form writer takes no object for " + field.name);
    if (value.isNil())
        m_texts[field.index] = nullptr;
    else
        setText(field, field.parse(value.getAsString()).takeText());
}

void CZelFormWriter::setValue(const CZelSchemaField& field, const novix::CFieldValue& stored)
{
    // A value of the field's own type is already the text that parse makes of it, but for a text that is no XML text:
    // taken as it stands, a reply of 10,000 rows of four fields takes 7% fewer instructions, and 3% fewer again for
    // taking a text without a framework value between.
    const EZelValueType type = novi2zel::frameworkTypeOf(stored.GetType());
    const auto* text = std::get_if<std::string>(&stored);
    if (const auto* reference = std::get_if<novix::CRef>(&stored))
        text = &reference->uid;
    if (field.array || type != field.type.valueType || type == EZelValueType::Object ||
        !field.type.enumeration.empty() || (text && !vxIsXmlText(*text)))
        return setValue(field, novi2zel::ConvertValue(stored));
    // A stored text is copied once, into the form, not first into a text of its own: a reply of 10,000 rows of four
    // fields takes 1% fewer instructions.
    if (text)
        return setText(field, *text);
    setText(field, stored.ToString());
}

void CZelFormWriter::setText(const CZelSchemaField& field, std::string_view text)
{
    // Its texts are made in one block with it, with room for one for each field and the UID: a reply of 10,000 rows of
    // four fields then takes 7% fewer instructions, and its destruction half as many.
    if (!m_record)
        m_record = krobj_newrecord(m_texts.size() + 1);
    m_texts[field.index] = krobj_newtextin(*m_record, text);
}

CkrsetSP CZelFormWriter::take(CZelString uid)
{
    static const CZelString kNoLiveId;
    CkrsetSP set = m_record ? std::move(m_record) : krobj_newrecord(1);
    set->reserve(std::max(m_texts.size() + 2, krset::kUsualMembers));
    writeForm(*set, m_type, std::move(uid), kNoLiveId, [&](const CZelSchemaField& field, krset& form) {
        if (CkrsetSP& text = m_texts[field.index])
            form.append(field.name, std::move(text));
    });
    return set;
}

IZelObjectSP readObjectFromSet(const krset& set, const CZelClass& expected)
{
    if (set.isList())
        throw CZelException(EZelExceptionCode::IllegalValue, "A list is no object of class " + expected.getClassName());

    const CZelClass& type = classOf(set, expected);
    auto object = vxMake<CZelObject>(type);
    object->setUid(krobj_gettext(set, kUidMember));

    std::vector<bool> given(type.getSchemaFields().size());
    for (const auto& [name, value] : set.members())
    {
        if (value->isText() && (name == kClassMember || name == kUidMember || name == kLiveIdMember))
            continue;
        const CZelSchemaField* field = type.findField(name);
        if (!field)
            type.refuseUnknownField(name);
        if (given[field->index])
            field->refuse("is given twice");
        given[field->index] = true;
        readField(*object, *field, *value);
    }
    return object;
}

} // namespace vxzel
