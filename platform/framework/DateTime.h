#pragma once

#include <compare>
#include <cstdint>
#include <string_view>

namespace vxzel
{

/// A moment, to the second.
class CZelDateTime
{
public:
    /// Reads `2026-03-01`, or `2026-03-01T12:30:00` with an optional `Z` or `+02:00`; without a zone it is UTC.
    /// A blank may stand for the `T`. Throws IllegalValue for any other text.
    explicit CZelDateTime(std::string_view text);

    friend auto operator<=>(const CZelDateTime&, const CZelDateTime&) = default;

private:
    std::int64_t m_secondsSinceEpoch;
};

} // namespace vxzel
