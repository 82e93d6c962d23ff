#include "CZelUtils.h"

#include "framework/Exception.h"

#include <algorithm>

namespace vxzelserver
{
namespace
{

void requireAlphabet(std::string_view a_sKey)
{
    if (!std::ranges::all_of(a_sKey, CZelUtils::isAlphaNumeric))
        vxzel::errorMsgWithThrow("CZelUtils::getMiddleKey", vxzel::EZelExceptionCode::RulebaseRefusal,
                                 "Illegal order key", vxzel::CZelString(a_sKey));
}

std::optional<char> characterAt(std::string_view a_sKey, size_t a_uIndex)
{
    return a_uIndex < a_sKey.size() ? std::optional(a_sKey[a_uIndex]) : std::nullopt;
}

} // namespace

vxzel::CZelString CZelUtils::getMiddleKey(std::string_view a_sLow, std::string_view a_sHigh)
{
    requireAlphabet(a_sLow);
    requireAlphabet(a_sHigh);

    vxzel::CZelString l_sLow(a_sLow);
    l_sLow.resize(std::max(a_sLow.size(), a_sHigh.size()), '0');
    const size_t l_uShared = getCommonPrefixLength(l_sLow, a_sHigh);

    if (const auto l_cMiddle = getMiddleChar(characterAt(l_sLow, l_uShared), characterAt(a_sHigh, l_uShared)))
        return l_sLow.substr(0, l_uShared) + *l_cMiddle;
    return l_sLow.substr(0, l_uShared) + getKeyAfter(std::string_view(l_sLow).substr(l_uShared));
}

std::optional<char> CZelUtils::getMiddleChar(std::optional<char> a_cLow, std::optional<char> a_cHigh)
{
    const char l_cLow = a_cLow.value_or('0');
    const char l_cHigh = a_cHigh.value_or('z');
    requireAlphabet(std::string{l_cLow, l_cHigh});

    // The ends of the alphabet are used only when nothing else is left.
    if (!a_cLow && l_cHigh == '1')
        return '0';
    if (!a_cHigh && l_cLow == 'y')
        return 'z';

    // The middle may fall among the signs between the digits and the letters, or between the two cases.
    const int l_nMiddle = (l_cLow + l_cHigh) / 2;
    for (int l_nDistance = 0; l_nDistance < l_cHigh - l_cLow; ++l_nDistance)
    {
        for (const int l_nCode : {l_nMiddle + l_nDistance, l_nMiddle - l_nDistance})
        {
            if (l_nCode > l_cLow && l_nCode < l_cHigh && isAlphaNumeric(static_cast<char>(l_nCode)))
                return static_cast<char>(l_nCode);
        }
    }
    return std::nullopt;
}

vxzel::CZelString CZelUtils::getKeyAfter(std::string_view a_sKey)
{
    const size_t l_uKept = std::min(a_sKey.find_first_not_of('z', 1), a_sKey.size());
    return vxzel::CZelString(a_sKey.substr(0, l_uKept)) +
           getMiddleChar(characterAt(a_sKey, l_uKept), std::nullopt).value();
}

size_t CZelUtils::getCommonPrefixLength(std::string_view a_sFirst, std::string_view a_sSecond)
{
    return static_cast<size_t>(std::ranges::mismatch(a_sFirst, a_sSecond).in1 - a_sFirst.begin());
}

bool CZelUtils::isAlphaNumeric(char a_cCharacter)
{
    return (a_cCharacter >= '0' && a_cCharacter <= '9') || (a_cCharacter >= 'A' && a_cCharacter <= 'Z') ||
           (a_cCharacter >= 'a' && a_cCharacter <= 'z');
}

} // namespace vxzelserver
