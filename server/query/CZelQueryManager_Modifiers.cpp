/*
 * Turns a parsed query into the text of a variant: a row count, a page, group information or
 * distinct values. applyQueryModifiers collects the selects into a factory state and lets the
 * query factory build the text from that state and the modifiers.
 */
#include "CZelQueryManager.h"

#include "CZelUtils.h"
#include "base/Trace.h"
#include "framework/QueryFactory.h"

using vxzel::CZELQueryFactory;
using vxzelserver::CZelUtils;

namespace
{

// Stands for no limit: the largest 32-bit value, passed when a page request names none.
constexpr std::uint32_t kAllRows = 0xFFFFFFFF;

// The default applies only when the parameter is absent; one that is present but empty still goes
// to getLeadingNumber.
std::uint32_t getNumber(const vxzel::CZelParamsHolder& a_oModifiers, const char* a_szName, std::uint32_t a_uDefault)
{
    return a_oModifiers.hasParam(a_szName) ? CZelUtils::getLeadingNumber(a_oModifiers.getParam(a_szName)) : a_uDefault;
}

} // namespace

// An unknown or missing modifier type gives an empty text and a trace, not an exception, so the
// caller must check for it.
vxzel::CZelString CZelQueryManager::applyQueryModifiers(const IZelQueryDefinitionSP& a_spDefinition,
                                                        const vxzel::CZelParamsHolder& a_oModifiers)
{
    const vxzel::CZELQueryFactoryState l_oState = createQueryFactoryState(a_spDefinition);
    const vxzel::CZelString& l_sType = a_oModifiers.getParam(g_szQUERY_MODIFIER_TYPE);
    const vxzel::CZelString& l_sFilter = a_oModifiers.getParam(g_szQUERY_FILTER);
    const vxzel::CZelString& l_sSortClause = a_oModifiers.getParam(g_szQUERY_SORT_CLAUSE);
    const vxzel::CZelString& l_sFieldNames = a_oModifiers.getParam(g_szQUERY_FIELD_NAMES);

    if (l_sType == g_szVARIANT_COUNT)
        return CZELQueryFactory::getRowCountQuery(l_oState, l_sFilter);
    if (l_sType == g_szVARIANT_PAGE)
    {
        // An offset counts only together with a limit. Limit 20 and offset 40 are passed on as
        // they are, but offset 40 alone becomes offset 0 with kAllRows.
        const std::uint32_t l_uOffset =
            a_oModifiers.hasParam(g_szQUERY_LIMIT) ? getNumber(a_oModifiers, g_szQUERY_OFFSET, 0) : 0;
        return CZELQueryFactory::getPageQuery(l_oState, l_sFilter, l_sSortClause,
                                              getNumber(a_oModifiers, g_szQUERY_LIMIT, kAllRows), l_uOffset);
    }
    if (l_sType == g_szVARIANT_GROUP_INFO)
        return CZELQueryFactory::getGroupInfoQuery(l_oState, l_sFilter, {l_sSortClause},
                                                   getNumber(a_oModifiers, g_szQUERY_GROUP_COUNT, 1), l_sFieldNames);
    if (l_sType == g_szVARIANT_DISTINCT_VALUES)
        return CZELQueryFactory::getDistinctQuery(l_oState, l_sFilter, l_sFieldNames, l_sSortClause);

    ZEL_TRACE(1, "CZelQueryManager::executeQuery --> invalid query modifier '%s'\n", l_sType);
    return {};
}

// Adds one statement for each simple query, in the order of getSimpleQueries, so a union of three
// selects gives a state with three statements.
vxzel::CZELQueryFactoryState CZelQueryManager::createQueryFactoryState(const IZelQueryDefinitionSP& a_spDefinition)
{
    vxzel::CZELQueryFactoryState l_oState;
    for (const IZelQueryDefinitionSP& l_spSelect : getSimpleQueries(a_spDefinition))
        _addSelectToQueryFactoryState(*l_spSelect, l_oState);
    return l_oState;
}

void CZelQueryManager::_addSelectToQueryFactoryState(const IZelQueryDefinition& a_oSelect,
                                                     vxzel::CZELQueryFactoryState& a_oState)
{
    // The select's own limit and offset are not passed on; for a page they come from the
    // modifiers.
    a_oState.addSelectStatement(CZelUtils::getResultSetAsString(a_oSelect.getResultSet()), a_oSelect.getTableName(),
                                a_oSelect.getConditionString(), a_oSelect.getGroupByString(),
                                a_oSelect.getVirtualObjectClassName(), a_oSelect.getQueryHandlerId());
}
