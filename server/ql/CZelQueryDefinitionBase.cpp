#include "CZelQueryDefinitionBase.h"

#include "base/Text.h"

#include <limits>

using vxzel::CZelString;

namespace
{

/// The leading decimal number of a text, in 32 bits. One that is too large stops short of all ones, which mean
/// "none": an offset beyond every row must not turn into no offset at all.
int leadingNumber(std::string_view a_sText)
{
    a_sText = vxTrim(a_sText);
    const bool l_bNegative = a_sText.starts_with('-');
    a_sText.remove_prefix(l_bNegative || a_sText.starts_with('+'));

    std::uint32_t l_uNumber = 0;
    if (std::from_chars(a_sText.begin(), a_sText.end(), l_uNumber).ec == std::errc::result_out_of_range)
        l_uNumber = std::numeric_limits<std::uint32_t>::max() - 1;
    return static_cast<int>(l_bNegative ? -l_uNumber : l_uNumber);
}

} // namespace

CZelString CZelQueryDefinitionBase::getOrderByString() const
{
    CZelString l_sText;
    for (const auto& l_oItem : m_vOrderBy)
        l_sText += (l_sText.empty() ? " " : ", ") + l_oItem.toString();
    return l_sText;
}

CZelString CZelQueryDefinitionBase::getLimitString() const
{
    return std::to_string(static_cast<std::uint32_t>(m_nLimit));
}

CZelString CZelQueryDefinitionBase::getOffsetString() const
{
    return std::to_string(static_cast<std::uint32_t>(m_nOffset));
}

void CZelQueryDefinitionBase::setLimit(std::string_view a_sNumber)
{
    m_nLimit = leadingNumber(a_sNumber);
}

void CZelQueryDefinitionBase::setOffset(std::string_view a_sNumber)
{
    m_nOffset = leadingNumber(a_sNumber);
}
