/*
 * Translates a query definition into one database query and runs it. `toDatabaseQuery` makes a
 * selection from each SELECT, then adds what belongs to the whole: sort directions, limit, offset
 * and whether the selections are merged. Sort paths and directions both follow the definition's
 * ORDER BY, so the same index in each means the same sort item. `askDatabase` turns a database
 * exception into a failure.
 */
#include "QueryTranslation.h"

#include "CZelQueryFieldsAccumulator.h"
#include "CZelQueryManager.h"
#include "base/Trace.h"
#include "db/NovixException.h"

#include <algorithm>

namespace
{

/// A column that only takes the name "count" shows a field like any other.
bool counts(const IZelQueryDefinition& select, std::string_view path)
{
    return std::ranges::any_of(select.getResultSet(), [&](const CZelResultSetElement& column) {
        return column.getZelFlatName() == IZelQueryDefinition::kCountName && column.getPath() == path;
    });
}

} // namespace

std::optional<std::vector<std::string>> fieldsShown(const IZelQueryDefinition& definition,
                                                    const IZelQueryDefinition& select)
{
    // The objects of a virtual class, and those that a SELECT * shows, are read whole.
    if (definition.hasVirtualObjectClassName() || definition.isSelectAll() || select.isSelectAll() ||
        !select.isTableQuery())
        return std::nullopt;
    return CZelFieldAccumulator::getFieldsRead(select.getResultSet());
}

namespace
{

novix::CSelection toSelection(const IZelQueryDefinition& definition, const IZelQueryDefinition& select,
                              bool isShownOnly)
{
    novix::CSelection selection{.table = select.getTableName(),
                                .condition = select.getEmbeddedCondition(),
                                .form = select.getEmbeddedConditionForm(),
                                .groupPaths = CZelQueryManager::getGroupPaths(select)};
    // Without GROUP BY there are no groups to count, so the column alone does not set this.
    // Counting groups also sets `counted` below.
    selection.countsGroups = select.hasGroupBy() && counts(select, kNumberOfGroups);
    selection.counted = selection.countsGroups || counts(select, novix::g_szCOUNT_FIELD);
    for (const auto& item : definition.getOrderBy())
        selection.sortPaths.push_back(CZelQueryManager::resolveName(item.getPath(), definition, select));
    // Otherwise `fields` stays unset, and the rows are read whole.
    if (isShownOnly)
        selection.fields = fieldsShown(definition, select);
    return selection;
}

/// A union that counts is counted as a whole, and the distinct values of a union are distinct among all its rows.
bool isMerged(const IZelQueryDefinition& definition, const std::vector<novix::CSelection>& selections)
{
    // A count of groups is one number however many paths it groups by, so it matches a plain
    // count: both give 0. A count for each group of one path gives 1, and is not merged with
    // either.
    const auto groupsOf = [](const novix::CSelection& selection) {
        return selection.countsGroups ? 0 : selection.groupPaths.size();
    };
    // Taken before the size is tested, so there must be at least one selection.
    const novix::CSelection& first = selections.front();
    return selections.size() > 1 && (first.counted || definition.getAuxiliaryText() == g_szVARIANT_DISTINCT_VALUES) &&
           std::ranges::all_of(selections, [&](const novix::CSelection& other) {
               return other.counted == first.counted && groupsOf(other) == groupsOf(first);
           });
}

} // namespace

novix::CQuery toDatabaseQuery(const IZelQueryDefinition& definition, const std::vector<IZelQueryDefinitionSP>& selects,
                              bool isShownOnly)
{
    novix::CQuery query;
    for (const auto& select : selects)
        query.selections.push_back(toSelection(definition, *select, isShownOnly));
    for (const auto& item : definition.getOrderBy())
        query.directions.push_back(item.isAscending() ? novix::ESortDirection::Ascending
                                                      : novix::ESortDirection::Descending);
    // Without a limit the member stays empty, which is not the same as a limit of 0.
    if (definition.hasLimit())
        query.limit = static_cast<std::uint32_t>(definition.getLimit());
    query.offset = offsetOf(definition);
    // Comes after the loop over the SELECTs, because it compares the finished selections.
    query.merged = isMerged(definition, query.selections);
    return query;
}

std::uint32_t offsetOf(const IZelQueryDefinition& definition)
{
    return definition.hasOffset() ? static_cast<std::uint32_t>(definition.getOffset()) : 0;
}

vxStatus askDatabase(novix::CTransaction& transaction, const novix::CQuery& query, novix::CQueryResult& result,
                     CZelFailure& failure)
{
    try
    {
        // When the query throws, nothing is assigned and `result` keeps what it held. Exceptions
        // of other types pass to the caller.
        result = transaction.Query(query);
        return vxS_OK;
    }
    catch (const novix::CNovixException& exception)
    {
        ZEL_TRACE(1, "The database refused a query: %s", exception.what());
        // Replaces the whole failure, so members not named here go back to their defaults.
        failure = {.code = ResultCode::QueryFailed, .details = exception.what()};
        return vxE_FAIL;
    }
}
