#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxzel
{

/// The framework's text: UTF-8, ordered by its bytes.
using CZelString = std::string;

/// An input variable of a query.
struct tVariable
{
    CZelString name;
    CZelString value;
};

/// The position after the last item of a container or an array.
inline constexpr std::uint32_t AT_END_POS = 0xFFFFFFFF;

} // namespace vxzel
