#pragma once

#include "db/engine/Fields.h"

namespace novix::engine
{

/// One entry of the index: an object has this value at this path.
struct Term
{
    PathKey path;
    Key value;

    friend auto operator<=>(const Term&, const Term&) = default;
};

/// Each reference is also indexed under one of these paths, whatever its table and field, to find who holds a UID.
inline constexpr PathKey kStrongLinks = 0;
inline constexpr PathKey kWeakLinks = 1;

/// The terms of an object, sorted and each once; none for a null object.
std::vector<Term> termsOf(const CObj& object);

/// The index holds only the beginning of a long text, this many bytes.
inline constexpr size_t kMaxIndexedLength = 128;
Key indexedPartOf(Key value);
bool isIndexedWhole(const Key& value);

} // namespace novix::engine
