#include "TableQueryHandler.h"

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

    result = getTransaction().Query({.selections = {{.table = valueOf(run.variables, g_szQUERY_TABLE_NAME),
                                                     .condition = valueOf(run.variables, g_szQUERY_STRING)}}});
    return vxS_OK;
}
