#pragma once

#include "db/Transaction.h"
#include "framework/Object.h"

// Between framework objects and database objects. Fields are matched by name, and the field "name" is the name of a
// stored object. Failures are vxzel::CZelException or novix::CNovixException, and name the field.

namespace vxzel
{

/// A new database object of the primary class of `object`, with its UID, name and values. Nothing is stored.
novix::CObj Vxzel2Novix(novix::CTransaction& transaction, const IZelObject& object);

/// Makes `target`, which is of the object's own class, hold exactly the object's values.
void UpdateNovixFields(novix::CObj& target, const IZelObject& object);

/// Sets or unsets the fields of `target` that the object's class shows, and leaves the others.
void UpdateFromVxzelToNovix(novix::CObj& target, const IZelObject& object);

/// Gives `object` the UID of `source`, and its object id when it has one.
void UpdateZelMetaInfo(const novix::CObj& source, IZelObject& object);
/// Whether `source` has an object id, which UpdateZelMetaInfo gives objects whose class has a field for it.
bool hasZelObjectId(const novix::CObj& source);

/// Sets each field of `object` that `source` has a value for.
void UpdateZelFields(const novix::CObj& source, IZelObject& object);

} // namespace vxzel

namespace novi2zel
{

/// The framework's type of a stored value of that type; Nil for a container or none.
vxzel::EZelValueType frameworkTypeOf(novix::EFieldValueType type);

/// A scalar or a reference as the framework value of the same type. Throws for an object or a container.
vxzel::CZelFieldValue ConvertValue(const novix::CFieldValue& value);

/// A text as a number of the field's type. Throws when it is none.
vxzel::CZelFieldValue convertString2Numeric(const novix::CFieldValue& value, const vxzel::IZelSchemaField& field);

/// The database classes that a schema file defines.
std::vector<CClassDefinition> readDatabaseClasses(const std::string& schemaPath);

} // namespace novi2zel
