#pragma once

#include "db/Object.h"
#include "db/engine/Types.h"

#include <functional>
#include <span>

namespace novix::engine
{

/// Stands for a table, or for a path of fields in the objects of a table. It is a hash of the names, so it needs no
/// dictionary and is the same in every run. Database files hold these numbers.
using PathKey = std::int64_t;

PathKey tableKey(std::string_view table);
PathKey fieldKey(PathKey parent, std::string_view field);

/// The items of a container, the value of any other field, or nothing for a field that is unset.
using Items = std::span<const CFieldValue>;
Items itemsOf(const CFieldValue& value);

/// Visits every field that is set and is not an owned object, in the object and in all that it owns.
void forEachField(const CObj& object, const std::function<void(PathKey, const CFieldDefinition&, Items)>& visit);

/// The key of a scalar or a reference.
Key keyOf(const CFieldValue& value);

/// Throws NOVI_E_INVALID for a text that is no UID.
void checkUid(std::string_view uid);

} // namespace novix::engine
