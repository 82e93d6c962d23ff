#pragma once

// A body is the stored form of an object's class and fields. It names each field and holds each scalar as text, so it
// can be read under classes that have changed since: a field that the class no longer has, or whose value does not
// fit its new type, reads as unset.
//
//     body  = text(class name) { text(field name) text({ item }) }
//     item  = 's' text(scalar) | 'r' text(UID) | 'o' text(body)
//     text  = length in LEB128, bytes

#include "db/Object.h"

#include <functional>

namespace novix::engine
{

/// Whether a stored reference is to read as absent. An empty filter keeps all.
using ReferenceFilter = std::function<bool(const CFieldDefinition& field, std::string_view uid)>;

std::string writeBody(const CObj& object);

/// The object, without its UID and name. Throws NOVI_E_STORAGE for a damaged body or an unknown class.
CObj readBody(std::string_view body, const COMISchemaClassMgr& classes, const ReferenceFilter& isAbsent);

/// The class that the body names, read without its fields. Throws NOVI_E_STORAGE as readBody() does.
const CClassDefinition& classOfBody(std::string_view body, const COMISchemaClassMgr& classes);

/// One field of that object; the others are skipped.
CFieldValue readField(std::string_view body, std::string_view name, const COMISchemaClassMgr& classes,
                      const ReferenceFilter& isAbsent);

} // namespace novix::engine
