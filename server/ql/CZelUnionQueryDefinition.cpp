/*
 * Completes the binary definition as a union that keeps duplicate rows, by supplying the handler
 * ID, the operator text and the copy made from new operands.
 */
#include "CZelUnionQueryDefinition.h"

using vxzel::CZelString;

namespace vxzelserver
{

const CZelString& CZelUnionQueryDefinition::getQueryHandlerId() const
{
    // Static because the method returns a reference, which must outlive the call.
    static const CZelString s_sHandlerId = kQueryHandlerId;
    return s_sHandlerId;
}

IZelQueryDefinitionSP CZelUnionQueryDefinition::cloneWithOperands(const IZelQueryDefinitionSP& a_spLeft,
                                                                  const IZelQueryDefinitionSP& a_spRight) const
{
    return vxMake<CZelUnionQueryDefinition>(*this, a_spLeft, a_spRight);
}

CZelString CZelUnionQueryDefinition::getUnionOperator(const IZelQueryDefinitionSP&, const IZelQueryDefinitionSP&) const
{
    return "UNION ALL";
}

} // namespace vxzelserver
