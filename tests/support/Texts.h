#pragma once

#include <string>
#include <string_view>
#include <vector>

using Texts = std::vector<std::string>;

inline std::string repeat(std::string_view piece, size_t times)
{
    std::string text;
    while (times-- > 0)
        text += piece;
    return text;
}
