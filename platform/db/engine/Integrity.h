#pragma once

// The rules that every view keeps. Each check throws the exception that names what breaks its rule.

#include "db/engine/View.h"

namespace novix::engine
{

/// The object has a class with a table in this database, a UID and a name.
void checkStorable(const COMISchemaClassMgr& classes, const CObj& object);

/// No object but the one in the row `id` has that name in that table.
void checkName(const View& view, const CObj& object, Id id);

/// Each reference of the object has a target of the class that its field asks for.
void checkReferences(const View& view, const CObj& object);

/// The references that others hold to the object's UID allow an object of its class.
void checkHoldersAccept(const View& view, const CObj& object, Id id);

/// No object but itself holds a strong reference to the one in the row `id`.
void checkUnreferenced(const View& view, const std::string& uid, Id id);

} // namespace novix::engine
