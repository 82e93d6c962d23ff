#pragma once

#include "framework/Types.h"

#include <algorithm>
#include <cstdlib>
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
};

} // namespace vxzelserver
