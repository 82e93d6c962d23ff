// The record-set form of an object, in both directions.

#include "db/SharedObject.h"

#include "db/engine/Failure.h"

using namespace novix;
using engine::fail;

namespace
{

constexpr std::string_view kClassMember = "@class";
constexpr std::string_view kUidMember = "@uid";
constexpr std::string_view kTableMember = "@table";

CkrsetSP setOf(const CFieldValue& value)
{
    if (value.GetType() == EFieldValueType::Object)
        return value.As<CObj>().GetObjectSet();
    if (value.GetType() != EFieldValueType::Container)
        return krobj_newtext(value.ToString());

    auto list = krobj_newlist();
    for (const auto& item : value.As<CCont>())
        list->append({}, setOf(item));
    return list;
}

} // namespace

CkrsetSP CObj::GetObjectSet() const
{
    auto set = krobj_new(GetName());
    const auto putText = [&](std::string_view member, const std::string& text) {
        if (!text.empty())
            krobj_put(*set, member, text);
    };
    const auto putField = [&](std::string_view member, const CFieldValue& value) {
        if (value.GetType() != EFieldValueType::None)
            set->set(member, setOf(value));
    };

    putText(kClassMember, GetClassNameA());
    putText(kUidMember, GetObjectUid());
    putText(kTableMember, GetTableName());
    for (size_t i = 0; i < GetFields().size(); ++i)
        putField(GetClassDefinition()->fields[i].name, GetFields()[i]);
    for (const auto& [name, value] : m_object->m_rowFields)
        putField(name, value);
    return set;
}

vxStatus CSrvObj::Init(const COMISchemaClassMgr& classes, const krset& objectSet)
{
    return engine::statusOf([&] { Read(classes, objectSet, true); });
}

vxStatus CSrvObj::Init(const COMISchemaClassMgr& classes, const krset& objectSet, std::string_view table)
{
    return engine::statusOf([&] {
        Read(classes, objectSet, false);
        if (table.empty() || m_class->table != table)
            fail(NOVI_E_INVALID, "The table '%s' holds no objects of the class '%s'", table, m_class->name);
        m_name = objectSet.name();
        m_uid = krobj_gettext(objectSet, kUidMember);
        if (!m_uid.empty() && !vxIsUid(m_uid))
            fail(NOVI_E_INVALID, "'%s' is not a UID", m_uid);
    });
}

void CSrvObj::Read(const COMISchemaClassMgr& classes, const krset& objectSet, bool isOwned)
{
    Reset(classes, krobj_gettext(objectSet, kClassMember), isOwned);
    for (const auto& [name, member] : objectSet.members())
    {
        if (name == kClassMember || name == kUidMember || name == kTableMember)
            continue;

        const auto& definition = definitionOf(name);
        if (!definition.isContainer || !member->isList())
        {
            setField(name, readItem(definition, *member));
            continue;
        }
        CCont items;
        for (const auto& item : member->members())
            items.push_back(readItem(definition, *item.value));
        setField(name, std::move(items));
    }
}

CFieldValue CSrvObj::readItem(const CFieldDefinition& definition, const krset& itemSet) const
{
    if (definition.type == EFieldValueType::Object)
    {
        const auto owned = vxMake<CSrvObj>();
        owned->Read(*m_classes, itemSet, true);
        return CObj(owned);
    }
    if (!itemSet.isText())
        fail(NOVI_E_INVALID, "The value of the field '%s' is not a text", definition.name);
    return CFieldValue::FromString(definition.type, itemSet.name());
}
