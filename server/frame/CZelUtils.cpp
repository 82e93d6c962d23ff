/*
 * Joins the canonical forms of the elements in order; no elements give an empty text.
 */
#include "CZelUtils.h"

#include "CZelResultSetElement.h"

namespace vxzelserver
{

vxzel::CZelString CZelUtils::getResultSetAsString(const std::vector<CZelResultSetElement>& a_vElements)
{
    vxzel::CZelString l_sText;
    for (const auto& l_oElement : a_vElements)
    {
        // The first element, known by its address, gets no separator.
        if (&l_oElement != a_vElements.data())
            l_sText += ", ";
        l_sText += l_oElement.getCanonicalForm();
    }
    return l_sText;
}

} // namespace vxzelserver
