#include "TableQueryHandler.h"

#include "QueryTranslation.h"

#include <algorithm>

namespace
{

std::string valueOf(const std::vector<vxzel::tVariable>& variables, std::string_view name)
{
    const auto found = std::ranges::find(variables, name, &vxzel::tVariable::name);
    return found == variables.end() ? std::string() : found->value;
}

} // namespace

vxStatus CZelTableQueryHandler::runQuery(const CZelQueryRun& run, novix::CQueryResult& result, CZelFailure& failure)
{
    // A code query that names this class would bring the client's own text as the condition.
    if (!run.definition->isTableQuery())
        return refuse(failure, "The table query handler runs no code query");

    const novix::CSelection selection{.table = valueOf(run.variables, g_szQUERY_TABLE_NAME),
                                      .condition = valueOf(run.variables, g_szQUERY_STRING),
                                      .fields = run.isShownOnly ? fieldsShown(*run.definition, *run.definition)
                                                                : std::nullopt};
    // An offset beside the limit that means "none" does not ask for post-processing. Rows that are only shown are
    // taken one at a time, each made into its object as it is taken.
    return askDatabase(
        getTransaction(),
        {.selections = {selection}, .offset = offsetOf(*run.definition), .makesRowsWhenTaken = run.isShownOnly}, result,
        failure);
}
