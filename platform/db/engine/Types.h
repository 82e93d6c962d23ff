#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace novix::engine
{

/// The number of an object's row. It is the same in a draft and in the saved state, and is never shown to a client.
using Id = std::int64_t;
using IdSet = std::unordered_set<Id>;

/// Whose row it is: the number of the session in whose draft it lies, or kSaved.
using Owner = std::int64_t;
inline constexpr Owner kSaved = 0;

/// A value as it is indexed, compared and sorted. Keys have the same order here as in SQL.
/// The last alternative holds only the numbers that are too large for the second.
using Key = std::variant<std::monostate, std::int64_t, std::string, std::uint64_t>;

/// Owned objects nest no deeper than this.
inline constexpr int kMaxNesting = 64;

struct TextHash : std::hash<std::string_view>
{
    using is_transparent = void;
};

template <class Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

} // namespace novix::engine
