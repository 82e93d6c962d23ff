/*
 * Takes unions apart into their selects and maps column names between a query and its operands,
 * always matching columns by position.
 */
#include "CZelQueryManager.h"

#include "CZelUnionQueryDefinition.h"

#include <algorithm>

// The order is left to right, and callers pair selects by it. The right operand is pushed first so
// that the left one is popped first: (A union B) union C pushes C and then the inner union, which
// pushes B and then A, giving A, B, C. A query that is no union comes back as the only entry.
std::vector<IZelQueryDefinitionSP> CZelQueryManager::getSimpleQueries(const IZelQueryDefinitionSP& a_spDefinition)
{
    // A union is as deep as it has operands, so it is walked without recursion.
    std::vector<IZelQueryDefinitionSP> l_vSelects;
    std::vector<IZelQueryDefinitionSP> l_vPending{a_spDefinition};
    while (!l_vPending.empty())
    {
        IZelQueryDefinitionSP l_spNext = std::move(l_vPending.back());
        l_vPending.pop_back();
        if (l_spNext->isUnion())
        {
            const auto& l_oUnion = static_cast<const vxzelserver::CZelUnionQueryDefinition&>(*l_spNext);
            l_vPending.push_back(l_oUnion.getRightQuery());
            l_vPending.push_back(l_oUnion.getLeftQuery());
        }
        else
            l_vSelects.push_back(std::move(l_spNext));
    }
    return l_vSelects;
}

// The operand keeps its paths but takes the union's names: paths x, y under a union named a, b
// become x as a and y as b. The union needs at least as many columns as the operand, or the
// iterator runs past its end.
std::vector<CZelResultSetElement> CZelQueryManager::getOperandResultSet(const IZelQueryDefinition& a_oUnion,
                                                                        const IZelQueryDefinition& a_oOperand)
{
    auto l_vColumns = a_oOperand.getResultSet();
    auto l_itName = a_oUnion.getResultSet().begin();
    for (CZelResultSetElement& l_oColumn : l_vColumns)
        l_oColumn = l_oColumn.withFlatName(l_itName++->getZelFlatName());
    return l_vColumns;
}

// A flat name wins over an equal path. If the name matches the second column of a_oQuery, the path
// of the second column of a_oSelect is returned, so both need the same layout. An unknown name
// comes back unchanged.
vxzel::CZelString CZelQueryManager::resolveName(const vxzel::CZelString& a_sName, const IZelQueryDefinition& a_oQuery,
                                                const IZelQueryDefinition& a_oSelect)
{
    const auto& l_vNamed = a_oQuery.getResultSet();
    auto l_itColumn = std::ranges::find(l_vNamed, a_sName, &CZelResultSetElement::getZelFlatName);
    if (l_itColumn == l_vNamed.end())
        l_itColumn = std::ranges::find(l_vNamed, a_sName, &CZelResultSetElement::getPath);
    return l_itColumn == l_vNamed.end() ? a_sName : a_oSelect.getResultSet()[l_itColumn - l_vNamed.begin()].getPath();
}

// Resolves the names within the select itself, so an alias in the grouping becomes its path and
// stays usable without the column list.
std::vector<vxzel::CZelString> CZelQueryManager::getGroupPaths(const IZelQueryDefinition& a_oSelect)
{
    std::vector<vxzel::CZelString> l_vPaths;
    for (const vxzel::CZelString& l_sName : a_oSelect.getGroupBy())
        l_vPaths.push_back(resolveName(l_sName, a_oSelect, a_oSelect));
    return l_vPaths;
}
