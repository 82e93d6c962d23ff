#pragma once

#include "framework/Types.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

class CZelResultSetElement;

namespace vxzelserver
{

inline constexpr char ZelUtils_hxmPrefix[] = "HXM_";
inline constexpr int ZelUtils_hxmPrefixLen = 4;

class CZelUtils
{
public:
    // The prefix of a table's name tells where its rows come from.
    static bool IsCachedWebTable(std::string_view a_sTable) { return a_sTable.starts_with("cached_web_"); }
    static bool IsExternalTable(std::string_view a_sTable) { return a_sTable.starts_with("ext_"); }
    static bool IsWebTable(std::string_view a_sTable) { return a_sTable.starts_with("web_"); }
    static bool IsHxmTable(std::string_view a_sTable) { return a_sTable.starts_with(ZelUtils_hxmPrefix); }

    /// The signed decimal number with which the text begins, or 0. A negative number, and one beyond 32 bits, come out
    /// as large values.
    static std::uint32_t getLeadingNumber(const std::string& a_sText)
    {
        return static_cast<std::uint32_t>(
            std::clamp<long long>(std::strtoll(a_sText.c_str(), nullptr, 10), INT32_MIN, UINT32_MAX));
    }

    /// The canonical forms of the elements, joined with ", ".
    static vxzel::CZelString getResultSetAsString(const std::vector<CZelResultSetElement>& a_vElements);

    // Order keys are texts over 0-9, A-Z and a-z that sort by their bytes. They are stored, so what these operations
    // answer must never change. Any other character is a vxzel::CZelException.

    /// A key between the two that does not end with "0". An empty bound is the start, or the end, of all keys.
    static vxzel::CZelString getMiddleKey(std::string_view a_sLow, std::string_view a_sHigh);
    /// A character strictly between the two, if there is one. A bound that is absent is that end of the alphabet.
    static std::optional<char> getMiddleChar(std::optional<char> a_cLow, std::optional<char> a_cHigh);
    /// A greater key with the same first character.
    static vxzel::CZelString getKeyAfter(std::string_view a_sKey);
    static size_t getCommonPrefixLength(std::string_view a_sFirst, std::string_view a_sSecond);
    static bool isAlphaNumeric(char a_cCharacter);
};

} // namespace vxzelserver
