/*
 * Joins two query definitions into one and answers for the pair by asking its operands. A longer
 * union is a chain whose right operand is again a pair. Subclasses supply the operator text and
 * the making of a copy, which getQueryKey and clone rely on.
 */
#include "CZelBinaryQueryDefinition.h"

#include "framework/Exception.h"

using vxzel::CZelString;

namespace vxzelserver
{

CZelBinaryQueryDefinition::CZelBinaryQueryDefinition(IZelQueryDefinitionSP a_spLeft, IZelQueryDefinitionSP a_spRight)
    : m_spLeft(std::move(a_spLeft)), m_spRight(std::move(a_spRight))
{}

CZelBinaryQueryDefinition::CZelBinaryQueryDefinition(const CZelBinaryQueryDefinition& a_oOther,
                                                     IZelQueryDefinitionSP a_spLeft, IZelQueryDefinitionSP a_spRight)
    : CZelQueryDefinitionBase(a_oOther), m_spLeft(std::move(a_spLeft)), m_spRight(std::move(a_spRight))
{
    // The order and limit belong to the base part taken from a_oOther, but its auxiliary text must
    // not pass to a pair with other operands.
    CZelQueryDefinitionBase::setAuxiliaryText({});
}

bool CZelBinaryQueryDefinition::needsPostProcessing() const
{
    return m_spLeft->needsPostProcessing() || m_spRight->needsPostProcessing() || hasOrderBy() || hasLimit();
}

bool CZelBinaryQueryDefinition::getResultSetForTable(const CZelString& a_sTable,
                                                     const std::vector<CZelResultSetElement>*& a_pResultSet) const
{
    // The right operand is asked only if the left does not know the table, so the left one's
    // result set wins when both do.
    return m_spLeft->getResultSetForTable(a_sTable, a_pResultSet) ||
           m_spRight->getResultSetForTable(a_sTable, a_pResultSet);
}

CZelString CZelBinaryQueryDefinition::getQueryKey() const
{
    // A chain of unions nests to the right. Walking down it copies each operand's key once, not once for each level.
    CZelString l_sKey;
    const IZelQueryDefinition* l_pRest = this;
    while (const auto* l_pPair = dynamic_cast<const CZelBinaryQueryDefinition*>(l_pRest))
    {
        // For A joined with the pair of B and C under "UNION ALL", the loop runs twice and the key
        // becomes A#UNION ALL#B#UNION ALL#C, each letter standing for that operand's key.
        l_sKey += l_pPair->m_spLeft->getQueryKey();
        l_sKey += '#' + l_pPair->getUnionOperator(l_pPair->m_spLeft, l_pPair->m_spRight) + '#';
        l_pRest = l_pPair->m_spRight.get();
    }
    return l_sKey + l_pRest->getQueryKey();
}

IZelQueryDefinitionSP CZelBinaryQueryDefinition::clone() const
{
    // A null operand is passed on as null here, whereas the methods above need both operands set.
    return cloneWithOperands(m_spLeft ? m_spLeft->clone() : nullptr, m_spRight ? m_spRight->clone() : nullptr);
}

void CZelBinaryQueryDefinition::_throwNotImplemented()
{
    throw vxzel::CZelException(vxzel::EZelExceptionCode::NotImplemented, "An internal error occurred",
                               "Method is not implemented for this class");
}

} // namespace vxzelserver
