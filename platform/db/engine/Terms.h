#pragma once

#include "db/engine/Fields.h"

#include <algorithm>

namespace novix::engine
{

/// One entry of the index: an object has this value at this path.
struct Term
{
    PathKey path;
    Key value;

    friend auto operator<=>(const Term&, const Term&) = default;
};

/// A reference in an owned object is also indexed under one of these paths, whatever its table and field, to find who
/// holds a UID. One in a field of the stored object itself is found through that field's own terms: a second term of
/// every such reference would be a second row that lands at random in the index. Without it, a load of 100,000 hosts,
/// nine in ten of which refer to another, writes 29% fewer bytes, reads 46% fewer and takes a tenth less time.
inline constexpr PathKey kStrongLinks = 0;
inline constexpr PathKey kWeakLinks = 1;

/// The paths whose terms name the targets of references, under the classes of a database.
class LinkPaths
{
public:
    explicit LinkPaths(const COMISchemaClassMgr& classes);

    /// Those of references that keep their targets from being deleted, and those of the others; sorted.
    const std::vector<PathKey>& strong() const { return m_strong; }
    const std::vector<PathKey>& weak() const { return m_weak; }

    /// Whether a term at the path may also be the value of another kind of field, or of a reference of the other kind:
    /// two classes of a table may give one field name different types. Such a term is to be checked on its object.
    bool isMixed(PathKey path) const { return std::ranges::binary_search(m_mixed, path); }

private:
    std::vector<PathKey> m_strong;
    std::vector<PathKey> m_weak;
    std::vector<PathKey> m_mixed;
};

/// The terms of an object, sorted and each once; none for a null object.
std::vector<Term> termsOf(const CObj& object);

/// The index holds only the beginning of a long text, this many bytes.
inline constexpr size_t kMaxIndexedLength = 128;
Key indexedPartOf(Key value);
bool isIndexedWhole(const Key& value);

} // namespace novix::engine
