/*
 * Describes a single query by its table, result set, condition and grouping, on top of the order
 * and limit kept in the base class. embedInputVariables writes the condition with the given values
 * and keeps the text, and getQueryKey reads that text, so values must be embedded before the key
 * is taken. A clone starts without it.
 */
#include "CZelQueryDefinition.h"

#include "base/Text.h"

#include <algorithm>

using novix::EConditionForm;
using vxzel::CZelString;

CZelString CZelQueryDefinition::getConditionString() const
{
    return m_spCondition ? m_spCondition->serialize(EConditionForm::PostProcessing) : CZelString();
}

bool CZelQueryDefinition::needsPostProcessing() const
{
    // A count is recognised by the element's flat name, not by its path.
    const auto l_fIsCount = [](const auto& a_oElement) { return a_oElement.getZelFlatName() == kCountName; };
    return hasOrderBy() || hasGroupBy() || hasLimit() || std::ranges::any_of(m_vResultSet, l_fIsCount) ||
           hasLikeCondition();
}

CZelString CZelQueryDefinition::getGroupByString() const
{
    // The leading space lets the text follow a keyword directly: fields a and b give " a, b".
    return hasGroupBy() ? ' ' + vxJoin(m_vGroupBy, ", ") : CZelString();
}

bool CZelQueryDefinition::embedInputVariables(CZelString& a_sCondition,
                                              const std::vector<vxzel::tVariable>& a_vVariables, bool a_bPostProcessing)
{
    // Values are embedded only for a table query or one that needs post-processing; others are
    // refused with nothing changed.
    if (!isTableQuery() && !needsPostProcessing())
        return false;

    // Rendering goes into a local text because a failed one may stop halfway; a_sCondition and the
    // stored condition then keep their old contents. Without a condition the call succeeds with an
    // empty text.
    CZelString l_sText;
    if (m_spCondition)
    {
        if (!m_spCondition->embedInputVariables(l_sText, a_vVariables, a_bPostProcessing))
            return false;
        m_sEmbeddedCondition = l_sText;
        m_eEmbeddedForm = a_bPostProcessing ? EConditionForm::PostProcessing : EConditionForm::TableQuery;
    }
    a_sCondition = std::move(l_sText);
    return true;
}

bool CZelQueryDefinition::getResultSetForTable(const CZelString& a_sTable,
                                               const std::vector<CZelResultSetElement>*& a_pResultSet) const
{
    if (std::ranges::find(getTablesNames(), a_sTable) == getTablesNames().end())
        return false;
    // Points into this definition, so the caller may use it only while the definition lives and
    // its result set is unchanged.
    a_pResultSet = &m_vResultSet;
    return true;
}

CZelString CZelQueryDefinition::getQueryKey() const
{
    CZelString l_sKey = getQueryId();
    if (isSelectAll())
        l_sKey += "#*";
    else
    {
        for (const auto& l_oElement : m_vResultSet)
            l_sKey += '#' + l_oElement.serialize();
    }
    // A select-all on table T with embedded condition C gives the query ID followed by #*#T#C. A
    // code query has its handler ID in the place of C.
    l_sKey += '#' + m_sTableName + '#' + (isCodeQuery() ? m_sQueryHandlerId : m_sEmbeddedCondition);
    if (hasVirtualObjectClassName())
        l_sKey += '#' + m_sClassName;
    return l_sKey;
}

IZelQueryDefinitionSP CZelQueryDefinition::clone() const
{
    const auto l_spClone = vxMake<CZelQueryDefinition>(*this);
    l_spClone->m_sEmbeddedCondition.clear();
    l_spClone->setAuxiliaryText({});
    return l_spClone;
}

bool CZelQueryDefinition::getFieldsAndValues(std::vector<CZelString>& a_vFields,
                                             std::vector<CZelString>& a_vValues) const
{
    // No condition counts as success and adds no pairs.
    return !m_spCondition || m_spCondition->getFieldsAndValues(a_vFields, a_vValues);
}

void CZelQueryDefinition::getOrderByFieldsAndDirections(std::vector<CZelString>& a_vPaths,
                                                        std::vector<CZelString>& a_vDirections) const
{
    // Both lists are emptied first and then grow together, so entry i of one belongs to entry i of
    // the other.
    a_vPaths.clear();
    for (const auto& l_oItem : getOrderBy())
    {
        a_vPaths.push_back(l_oItem.getPath());
        a_vDirections.emplace_back(l_oItem.getDirection());
    }
}
