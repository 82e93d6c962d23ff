#pragma once

// A body is the stored form of an object's class and fields. It names each field and holds each scalar as text, so it
// can be read under classes that have changed since: a field that the class no longer has, or whose value does not
// fit its new type, reads as unset.
//
//     body  = text(class name) { text(field name) text({ item }) }
//     item  = 's' text(scalar) | 'r' text(UID) | 'o' text(body)
//     text  = length in LEB128, bytes

#include "db/SharedObject.h"

#include <functional>

namespace novix::engine
{

/// Whether a stored reference is to read as absent. An empty filter keeps all.
using ReferenceFilter = std::function<bool(const CFieldDefinition& field, std::string_view uid)>;

/// The top-level fields that a reader takes from each object of a query, by name: which of each class's fields a read
/// in part decodes. Names that a class lacks are no fields of its objects.
class FieldChoice
{
public:
    explicit FieldChoice(const std::vector<std::string>& names) : m_names(names) {}

    /// The fields of the class to decode, by their place in it; null when that is all of them. It lasts until the next
    /// call.
    const CSrvObj::HeldFields& of(const CClassDefinition& definition) const;

private:
    const std::vector<std::string>& m_names;
    /// A table has few classes, each of which is looked at once.
    mutable std::vector<std::pair<const CClassDefinition*, CSrvObj::HeldFields>> m_held;
};

std::string writeBody(const CObj& object);

/// The object, without its UID and name. Throws NOVI_E_STORAGE for a damaged body or an unknown class.
/// With a choice, only the chosen fields are decoded, and the object says that it is partial.
CObj readBody(std::string_view body, const COMISchemaClassMgr& classes, const ReferenceFilter& isAbsent,
              const FieldChoice* choice = nullptr);

/// The class that the body names, read without its fields. Throws NOVI_E_STORAGE as readBody() does.
const CClassDefinition& classOfBody(std::string_view body, const COMISchemaClassMgr& classes);

/// One field of that object; the others are skipped.
CFieldValue readField(std::string_view body, std::string_view name, const COMISchemaClassMgr& classes,
                      const ReferenceFilter& isAbsent);

} // namespace novix::engine
