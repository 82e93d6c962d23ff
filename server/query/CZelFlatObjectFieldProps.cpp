/*
 * Keeps the schema attributes of one field under unique names and gives them out by name, by
 * position or as a single text.
 */
#include "CZelFlatObjectFieldProps.h"

#include "base/Trace.h"
#include "framework/Exception.h"

using vxzel::CZelString;

void CZelFlatObjectFieldProps::addAttribute(CZelString a_sName, CZelString a_sValue)
{
    // A second value for a name throws, and the first one stays.
    if (findAttribute(a_sName))
        throw vxzel::CZelException(vxzel::EZelExceptionCode::IllegalArgument, "Illagal Schema Properties", {},
                                   vxFormat("Field Schema Attribute already exists: %s = %s", a_sName, a_sValue));
    m_moAttributes.emplace(std::move(a_sName), std::move(a_sValue));
}

const CZelString* CZelFlatObjectFieldProps::findAttribute(std::string_view a_sName) const
{
    // The pointer leads to the stored value itself, so it must not be used once the attribute is
    // gone.
    const auto l_itAttribute = m_moAttributes.find(a_sName);
    return l_itAttribute == m_moAttributes.end() ? nullptr : &l_itAttribute->second;
}

void CZelFlatObjectFieldProps::getAttributeAt(int a_iIndex, CZelString& a_sName, CZelString& a_sValue) const
{
    // With three attributes the indexes 0 to 2 pass; for any other both outputs are left as they
    // were.
    if (a_iIndex < 0 || a_iIndex >= getAttributeCount())
        throw vxzel::CZelException(vxzel::EZelExceptionCode::IllegalIndex, "Illegal index", {},
                                   "CZelFlatObjectFieldProps::getAttributeAt --> Index out of bounds!!");
    std::tie(a_sName, a_sValue) = *std::next(m_moAttributes.begin(), a_iIndex);
}

CZelString CZelFlatObjectFieldProps::toString() const
{
    CZelString l_sText;
    // The attributes a = 1 and b = 2 give `a#1_b#2`, and no attributes give an empty text.
    for (const auto& [l_sName, l_sValue] : m_moAttributes)
        l_sText.append(l_sText.empty() ? "" : "_").append(l_sName).append("#").append(l_sValue);
    return l_sText;
}
