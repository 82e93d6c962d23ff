/*
 * Carries objects between the framework and the database, and derives the database's class
 * definitions from the schema. Fields are matched by name, and a field that just one side has is
 * passed over. Reading runs from UpdateZelFields through readField and readValue, writing from
 * writeFields through writeField and writeValue; both call themselves again for owned objects.
 * Names, UIDs and meta information travel apart from the ordinary fields. A mismatch in shape,
 * such as an array against a single value, throws.
 */
#include "framework/Conversion.h"

#include "base/Trace.h"
#include "framework/FieldPath.h"
#include "framework/SchemaModel.h"

using novix::EFieldValueType;

namespace vxzel
{

namespace
{

// Read in both directions, so each type may stand only once on either side.
constexpr std::pair<EZelValueType, EFieldValueType> kMatchingTypes[] = {
    {EZelValueType::String, EFieldValueType::String},       {EZelValueType::Bool, EFieldValueType::Bool},
    {EZelValueType::Int32, EFieldValueType::Int32},         {EZelValueType::UInt32, EFieldValueType::UInt32},
    {EZelValueType::Int64, EFieldValueType::Int64},         {EZelValueType::UInt64, EFieldValueType::UInt64},
    {EZelValueType::Reference, EFieldValueType::Reference}, {EZelValueType::Object, EFieldValueType::Object}};

constexpr char kWebServiceNamesProperty[] = "webServiceNames";

EFieldValueType databaseTypeOf(EZelValueType type)
{
    for (const auto& [ours, theirs] : kMatchingTypes)
        if (ours == type)
            return theirs;
    // A type without a partner gives None, and the opposite lookup gives Nil; neither throws.
    return EFieldValueType::None;
}

EZelValueType frameworkTypeOf(EFieldValueType type)
{
    for (const auto& [ours, theirs] : kMatchingTypes)
        if (theirs == type)
            return ours;
    return EZelValueType::Nil;
}

[[noreturn]] void refuseMismatch(const CZelSchemaField& field, EFieldValueType stored)
{
    throw CZelException(EZelExceptionCode::IllegalFieldConversion,
                        vxFormat("The field '%s' does not match the database's field of type %s", field.name,
                                 novix::NovixGetTypeName(stored)));
}

// From the database.

/// A stored object keeps its own class where the field can hold that, and is else shown as the field's class.
CZelFieldValue readOwnedObject(const CZelSchemaField& field, const novix::CObj& source)
{
    // The stored class is looked up in the schema of the field's own class. If it is unknown there
    // or not derived from that class, the object is made as the field's class and takes just the
    // fields that class has.
    const CZelClass* own = field.targetClass->getSchema().findClass(source.GetClassNameA());
    const bool fits = own && own->isDerivedFrom(field.targetClass->getClassName());
    IZelObjectSP object = vxMake<CZelObject>(fits ? *own : *field.targetClass);
    UpdateZelFields(source, *object);
    return object;
}

CZelFieldValue readValue(const CZelSchemaField& field, const novix::CFieldValue& value)
{
    const EFieldValueType stored = value.GetType();
    // A container is refused here because readField has already opened the one that an array field
    // may have; a container inside it, or one in a single field, has no counterpart.
    if (stored == EFieldValueType::Container || (stored == EFieldValueType::Object) != field.ownsObjects())
        refuseMismatch(field, stored);
    if (field.ownsObjects())
        return readOwnedObject(field, value.As<novix::CObj>());
    // What is stored stays readable even when the schema no longer lists it among the field's values.
    if (frameworkTypeOf(stored) == field.type.valueType)
        return {value.ToString(), field.type.valueType};
    return field.parse(value.ToString());
}

void readField(CZelObject& object, const CZelSchemaField& field, const novix::CFieldValue& value)
{
    if (!field.array)
        return object.addValue(field, readValue(field, value));
    if (value.GetType() != EFieldValueType::Container)
        refuseMismatch(field, value.GetType());
    // Items are appended one by one, so the former values have to go first. This comes after the
    // type check, so a refused container leaves the field as it was. An empty container leaves it
    // unset.
    object.unset(field);
    for (const auto& item : value.As<novix::CCont>())
        object.addValue(field, readValue(field, item));
}

// To the database.

void writeFields(novix::CObj& target, const CZelObject& object);

novix::CObj writeOwnedObject(const novix::CObj& owner, const CZelSchemaField& field, const CZelObject& object)
{
    const CZelClass& type = object.getClass();
    // Only objects of classes without a table can be embedded in another object.
    if (!type.getTableName().empty())
        field.refuse("cannot store an object of class '" + type.getClassName() + "', which has a table of its own");

    novix::CObj owned = owner.NewOwnedObject(type.getPrimaryClassName());
    // A view may show just some of the stored fields. If the stored class has a, b and c and the
    // view has a and b, c is first copied from the object stored so far, and writeFields then sets
    // a and b. Without the copy, saving through the view would lose c. The owner still holds the
    // former object, since its field is set after this returns.
    if (const auto& former = owner.GetField(field.name); type.isView() && former.GetType() == EFieldValueType::Object)
        for (const auto& hidden : owned.GetClassDefinition()->fields)
            owned.SetField(hidden.name, former.As<novix::CObj>().GetField(hidden.name));
    writeFields(owned, object);
    return owned;
}

novix::CFieldValue writeValue(const novix::CObj& owner, const CFieldDefinition& definition,
                              const CZelSchemaField& field, const CZelFieldValue& value)
{
    // Owned objects are written outside the try block, so a fault deep inside names its innermost
    // field and gets no further prefix on the way out.
    if (field.ownsObjects())
        return writeOwnedObject(owner, field, CZelObject::from(*value.getAsObject()));
    try
    {
        return novix::CFieldValue::FromString(definition.type, value.getAsString());
    }
    catch (const novix::CNovixException& fault)
    {
        // The code is kept for callers that tell faults apart by it; only the message gains the
        // field name.
        throw novix::CNovixException(fault.GetCode(), vxFormat("Field '%s': %s", field.name, fault.what()));
    }
}

void writeField(novix::CObj& target, const CFieldDefinition& definition, const CZelObject& object,
                const CZelSchemaField& field)
{
    // Both shape and kind must agree before anything is written: array with container, owned
    // objects with Object. Scalar types may differ, as values pass as text.
    if (field.array != definition.isContainer || field.ownsObjects() != (definition.type == EFieldValueType::Object))
        refuseMismatch(field, definition.isContainer ? EFieldValueType::Container : definition.type);

    const auto values = object.getValues(field);
    // `definition` must be an element of the target's own class definition, because its distance
    // from the start of that vector serves as the index into GetFields(): the third definition
    // reads slot 2.
    if (values.empty())
    {
        // Most fields of a new object stay unset, and to unset one would look it up by its name again.
        if (target.GetFields()[&definition - target.GetClassDefinition()->fields.data()].GetType() !=
            EFieldValueType::None)
            target.SetField(field.name, {});
        return;
    }
    if (!field.array)
        return target.SetField(field.name, writeValue(target, definition, field, values.front()));

    // The list is built in full before the field is set, so a value that fails to convert leaves
    // the former content in place.
    novix::CCont items;
    items.reserve(values.size());
    for (const auto& value : values)
        items.push_back(writeValue(target, definition, field, value));
    target.SetField(field.name, std::move(items));
}

/// Writes the fields that both classes have.
void writeFields(novix::CObj& target, const CZelObject& object)
{
    const CClassDefinition& stored = *target.GetClassDefinition();
    // For a class with a table, defineDatabaseClass leaves the name field out of the definitions,
    // so the loop below would not write the name.
    if (!stored.table.empty() && object.getClass().getNameField())
        target.SetName(object.getName());
    // Stored fields that the object's class lacks are not touched, so a view changes only what it
    // shows.
    for (const auto& definition : stored.fields)
        if (const CZelSchemaField* field = object.getClass().findField(definition.name))
            writeField(target, definition, object, *field);
}

[[noreturn]] void refuseTarget(const novix::CObj& target, const IZelObject& object)
{
    throw CZelException(EZelExceptionCode::ConversionFailed,
                        vxFormat("An object of class '%s' cannot be written into one of class '%s'",
                                 object.getClassName(), target.GetClassNameA()));
}

// The database's classes.

bool isDatabaseClass(const CZelClass& type)
{
    // Views and dynamic classes exist in the framework alone and get no definition in the
    // database.
    return !type.isView() && !CZelSchemaAttributes::isDynamicSchemaName(type.getClassName());
}

CClassDefinition defineDatabaseClass(const CZelClass& type)
{
    // Skips bases that the database does not have: for a class over a view V over a stored class
    // A, the base name is "A". Without any stored ancestor it is empty.
    const CZelClass* base = type.getBase();
    while (base && !isDatabaseClass(*base))
        base = base->getBase();

    CClassDefinition definition{.name = type.getClassName(),
                                .baseName = base ? base->getClassName() : "",
                                .table = type.getTableName(),
                                .hasWebServiceNames = type.getProperty(kWebServiceNamesProperty) == "true"};
    for (const auto& field : type.getSchemaFields())
    {
        // The meta information is no ordinary field in the database, and an object with a table
        // keeps its name apart from its fields. Without a table the name stays a normal field.
        if (&field == type.getMetaInfoField() || (&field == type.getNameField() && !definition.table.empty()))
            continue;
        // A field that targets a view is declared with the view's primary class, since the view
        // itself is not defined in the database.
        definition.fields.push_back({.name = field.name,
                                     .type = databaseTypeOf(field.type.valueType),
                                     .isContainer = field.array,
                                     .mayBeEmpty = !field.mandatory,
                                     .isWeak = field.weak,
                                     .className = field.targetClass ? field.targetClass->getPrimaryClassName() : ""});
    }
    return definition;
}

} // namespace

novix::CObj Vxzel2Novix(novix::CTransaction& transaction, const IZelObject& object)
{
    const CZelObject& source = CZelObject::from(object);
    // An object of a view is created as the stored class behind it.
    novix::CObj target = transaction.NewObject(source.getClass().getPrimaryClassName());
    target.SetObjectUid(source.getUid());
    writeFields(target, source);
    return target;
}

void UpdateNovixFields(novix::CObj& target, const IZelObject& object)
{
    // The class names must be equal, so an object of a view is refused here;
    // UpdateFromVxzelToNovix is the way for those.
    if (target.GetClassNameA() != object.getClassName())
        refuseTarget(target, object);
    writeFields(target, CZelObject::from(object));
}

void UpdateFromVxzelToNovix(novix::CObj& target, const IZelObject& object)
{
    const CZelObject& source = CZelObject::from(object);
    // The target may be of a class derived from the source's primary class: with B derived from A,
    // an object of a view on A can be written into a B. A target class that the source's schema
    // does not know is refused.
    const CZelClass* stored = source.getClass().getSchema().findClass(target.GetClassNameA());
    if (!stored || !stored->isDerivedFrom(source.getClass().getPrimaryClassName()))
        refuseTarget(target, object);
    writeFields(target, source);
}

void UpdateZelMetaInfo(const novix::CObj& source, IZelObject& object)
{
    // The UID is set even when the source has no object id and the method ends early.
    object.setUid(source.GetObjectUid());
    if (!hasZelObjectId(source))
        return;
    const auto path = CZelString(sFIELD_META_INFO) + CZelFieldPath::kSeparator + sFIELD_TAVELMARK_OBJID;
    // The guard is needed because not every class has the meta information field that the path
    // leads through.
    if (object.hasField(path))
        object.setFieldValue(path, source.GetAdminInfoValue(sFIELD_TAVELMARK_OBJID));
}

bool hasZelObjectId(const novix::CObj& source)
{
    // Presence is tested before the value is read, and an empty value counts as having no id.
    return source.HasAdminInfoField(sFIELD_TAVELMARK_OBJID) &&
           !source.GetAdminInfoValue(sFIELD_TAVELMARK_OBJID).empty();
}

void UpdateZelFields(const novix::CObj& source, IZelObject& object)
{
    CZelObject& target = CZelObject::from(object);
    const CZelClass& type = target.getClass();
    for (const auto& field : type.getSchemaFields())
    {
        // A source without a name falls through to the lookup by field name, which is where
        // classes without a table keep it. Fields that are unset in the source are skipped, so the
        // target keeps what it had there.
        if (&field == type.getNameField() && !source.GetName().empty())
            readField(target, field, source.GetName());
        else if (const auto& value = source.GetField(field.name); value.GetType() != EFieldValueType::None)
            readField(target, field, value);
    }
}

} // namespace vxzel

namespace novi2zel
{

using namespace vxzel;

EZelValueType frameworkTypeOf(EFieldValueType type)
{
    // The qualifier is essential: a plain call would find this very function and never end.
    return vxzel::frameworkTypeOf(type);
}

CZelFieldValue ConvertValue(const novix::CFieldValue& value)
{
    const EZelValueType type = frameworkTypeOf(value.GetType());
    // Container has no row in the type table and would come out as Nil, so it needs a test of its
    // own.
    if (type == EZelValueType::Object || value.GetType() == EFieldValueType::Container)
        throw CZelException(EZelExceptionCode::IllegalFieldConversion,
                            vxFormat("A value of type %s is no scalar", novix::NovixGetTypeName(value.GetType())));
    return {value.ToString(), type};
}

CZelFieldValue convertString2Numeric(const novix::CFieldValue& value, const IZelSchemaField& field)
{
    // The cast to a reference throws std::bad_cast for any other implementation of the field
    // interface.
    return dynamic_cast<const CZelSchemaField&>(field).parse(value.ToString());
}

std::vector<CClassDefinition> readDatabaseClasses(const std::string& schemaPath)
{
    // Default values can be ignored, as none of them goes into a class definition.
    const auto schema = CZelSchema::load(schemaPath, CZelSchema::EDefaults::Ignore);
    std::vector<CClassDefinition> classes;
    for (const CZelClass* type : schema->getStaticClasses())
        if (isDatabaseClass(*type))
            classes.push_back(defineDatabaseClass(*type));
    return classes;
}

} // namespace novi2zel
