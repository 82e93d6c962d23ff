#include "CompoundQueryHandler.h"

#include "CZelQueryDefinition.h"
#include "CZelQueryManager.h"
#include "QueryTranslation.h"
#include "RowArrangement.h"

#include <algorithm>

namespace
{

/// A code query as its own handler is to see it: without the order, limit and count that are applied here.
IZelQueryDefinitionSP bareCodeQuery(const IZelQueryDefinition& select)
{
    const auto bare = vxMake<CZelQueryDefinition>();
    bare->setQueryId(select.getQueryId());
    bare->setQueryHandlerId(select.getQueryHandlerId());
    bare->setVirtualObjectClassName(select.getVirtualObjectClassName());
    bare->setInputVariables(select.getInputVariables());
    if (select.isSelectAll())
        bare->setSelectAll();
    for (const auto& column : select.getResultSet())
        if (column.getZelFlatName() != CZelQueryManager::g_sCOUNT)
            bare->addResultSetElement(column);
    return bare;
}

IZelQueryDefinitionSP runnable(const IZelQueryDefinitionSP& select)
{
    return select->isTableQuery() ? select : bareCodeQuery(*select);
}

/// The database calls every count "count", and the column that counts groups reads a field of another name.
void nameCountOfGroups(const novix::CQuery& query, novix::CQueryResult& result)
{
    if (std::ranges::none_of(query.selections, &novix::CSelection::countsGroups))
        return;

    novix::CQueryResult rows = std::exchange(result, {});
    for (novix::CObj row; !rows.IsDone();)
    {
        const auto selection = rows.GetNext(row);
        if (query.selections[*selection].countsGroups)
            row.SetField(kNumberOfGroups, row.GetField(novix::g_szCOUNT_FIELD));
        result.Add(row, selection);
    }
}

} // namespace

vxStatus CZelCompoundQueryHandler::initTablesNames(const IZelQueryDefinitionSP& definition,
                                                   vxzelserver::IZelQueryExecution& execution, CZelFailure& failure)
{
    // A code query that names this class would have it run itself without end.
    if (!definition->isUnion() && !definition->needsPostProcessing())
        return refuse(failure, "This query handler only runs unions and queries that need post-processing");

    std::vector<vxzel::CZelString> tables;
    for (const auto& select : CZelQueryManager::getSimpleQueries(definition))
    {
        const auto asked = runnable(select);
        VX_RETURN_IF_FAILED(execution.initTablesNames(asked, failure));
        select->setTablesNames(asked->getTablesNames());
        for (const auto& table : select->getTablesNames())
            if (std::ranges::find(tables, table) == tables.end())
                tables.push_back(table);
    }
    definition->setTablesNames(std::move(tables));
    return vxS_OK;
}

vxStatus CZelCompoundQueryHandler::runQuery(const CZelQueryRun& run, novix::CQueryResult& result, CZelFailure& failure)
{
    const auto selects = CZelQueryManager::getSimpleQueries(run.definition);
    const bool postProcessing = run.definition->needsPostProcessing();
    for (const auto& select : selects)
        if (select->isTableQuery())
            CZelQueryManager::embedInputVariables(*select, run.variables, postProcessing);

    novix::CQuery query = toDatabaseQuery(*run.definition, selects, run.isShownOnly);
    if (std::ranges::all_of(selects, [](const auto& select) { return select->isTableQuery(); }))
    {
        // Rows that are only shown are taken one at a time, each made into its object as it is taken, in memory that
        // the next one reuses: over 100,000 hosts, `name LIKE 'host1%'` (11,111 rows) takes 2.5% fewer instructions
        // and ORDER BY address DESC LIMIT 20 0.9% fewer.
        query.makesRowsWhenTaken = run.isShownOnly;
        VX_RETURN_IF_FAILED(askDatabase(getTransaction(), query, result, failure));
    }
    else
        VX_RETURN_IF_FAILED(runInMemory(run, selects, query, result, failure));
    nameCountOfGroups(query, result);
    return vxS_OK;
}

vxStatus CZelCompoundQueryHandler::runInMemory(const CZelQueryRun& run,
                                               const std::vector<IZelQueryDefinitionSP>& selects,
                                               const novix::CQuery& query, novix::CQueryResult& result,
                                               CZelFailure& failure)
{
    // Alone, a code query keeps its component's order, so that its pages are the rows of the query without them.
    // Rows of several queries meet in name order, as in the database.
    const bool alone = selects.size() == 1;
    CRowArrangement arrangement(getTransaction(), query,
                                alone ? CRowArrangement::ETies::AsAdded : CRowArrangement::ETies::ByName);
    for (size_t i = 0; i < selects.size(); ++i)
    {
        novix::CQueryResult rows;
        if (selects[i]->isTableQuery())
        {
            // The arrangement reads the fields that it sorts by.
            novix::CSelection whole = query.selections[i];
            whole.fields.reset();
            VX_RETURN_IF_FAILED(
                askDatabase(getTransaction(), {.selections = {whole}, .directions = query.directions}, rows, failure));
        }
        else
        {
            VX_RETURN_IF_FAILED(runCodeQuery(run, *selects[i], rows, failure));
            if (query.selections[i].counted)
                rows = countRows(rows);
        }
        arrangement.add(i, rows);
    }
    result = arrangement.finish();
    return vxS_OK;
}

vxStatus CZelCompoundQueryHandler::runCodeQuery(const CZelQueryRun& run, const IZelQueryDefinition& select,
                                                novix::CQueryResult& rows, CZelFailure& failure)
{
    bool isAsync = false;
    VX_RETURN_IF_FAILED(
        run.execution.executeQuery(bareCodeQuery(select), run.variables, m_oCaller, rows, isAsync, failure));
    return isAsync ? refuse(failure, "Rows that come later cannot be sorted, limited, counted or joined to others")
                   : vxS_OK;
}

bool CZelCompoundQueryHandler::complyWithQuery(const IZelQueryDefinitionSP& definition,
                                               vxzelserver::IZelQueryExecution& execution, const std::string& uid,
                                               const CkrsetSP& changeSet)
{
    return std::ranges::any_of(CZelQueryManager::getSimpleQueries(definition), [&](const auto& select) {
        return execution.complyWithQuery(runnable(select), uid, m_oCaller.requestHandler, changeSet);
    });
}
