#pragma once

#include "base/Status.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// A 128-bit identifier of a class, an interface or an object. The bytes stand in the order of its text.
struct tag_vxGUID
{
    std::array<std::uint8_t, 16> bytes{};

    friend auto operator<=>(const tag_vxGUID&, const tag_vxGUID&) = default;

    /// Reads 8-4-4-4-12 hexadecimal digits of either case, with or without braces.
    static constexpr std::optional<tag_vxGUID> parse(std::string_view text)
    {
        if (text.size() == 38 && text.front() == '{' && text.back() == '}')
            text = text.substr(1, 36);
        if (text.size() != 36)
            return std::nullopt;

        tag_vxGUID guid;
        size_t position = 0;
        for (auto& byte : guid.bytes)
        {
            if (isDashAt(position) && text[position++] != '-')
                return std::nullopt;
            const int high = digit(text[position++]);
            const int low = digit(text[position++]);
            if (high < 0 || low < 0)
                return std::nullopt;
            byte = static_cast<std::uint8_t>(high << 4 | low);
        }
        return guid;
    }

    static constexpr bool isDashAt(size_t position)
    {
        return position == 8 || position == 13 || position == 18 || position == 23;
    }

private:
    static constexpr int digit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        const int letter = c | 0x20;
        return letter >= 'a' && letter <= 'f' ? letter - 'a' + 10 : -1;
    }
};

/// A GUID constant; a malformed text does not compile.
constexpr tag_vxGUID vxGuid(std::string_view text)
{
    return tag_vxGUID::parse(text).value();
}

/// A new random GUID.
tag_vxGUID vxCreateGuid();

/// The canonical text: upper case, in braces.
std::string vxStringFromGUID2(const tag_vxGUID& guid);

/// Reads a GUID with or without braces; vxE_INVALIDARG for any other text.
vxStatus vxIIDFromString(std::string_view text, tag_vxGUID& guid);

/// vxS_OK when `text` is a GUID in any accepted form.
vxStatus vxGUIDFromString(std::string_view text);

/// Whether `text` is a GUID in its canonical text, the only form that an object's UID may have.
bool vxIsUid(std::string_view text);

/// The UID for a new object.
std::string vxCreateUid();
