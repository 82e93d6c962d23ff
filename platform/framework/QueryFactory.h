#pragma once

#include "framework/Types.h"

#include <string_view>

namespace vxzel
{

/// A query as the factory sees it: one statement for a SELECT, several for a UNION ALL.
class CZELQueryFactoryState
{
public:
    struct CSelectStatement
    {
        /// The canonical forms of the columns, joined by commas; empty for SELECT *.
        CZelString resultSet;
        /// Empty for a code query.
        CZelString table;
        /// In the post-processing form, with its variables shown by name.
        CZelString condition;
        CZelString groupBy;
        /// The class of SELECT * AS.
        CZelString className;
        /// The class id of a code query's handler, as the query writes it; empty for a table.
        CZelString handlerId;
    };

    void addSelectStatement(CZelString resultSet, CZelString table, CZelString condition, CZelString groupBy,
                            CZelString className, CZelString handlerId);

    const std::vector<CSelectStatement>& getSelectStatements() const { return m_statements; }

private:
    std::vector<CSelectStatement> m_statements;
};

/// Writes the ZELQL text of a query's variants. Every variant needs post-processing, so it may hold LIKE anywhere.
///
/// A filter is a condition that is ANDed to each statement's own, a sort clause is an ORDER BY list, and field names
/// are `name` or `name:type`, separated by commas. A name that is a column of the query keeps that column's path and
/// type. A text that is anything more than that throws IllegalQueryInput.
///
/// A code query has no condition and no fields of its own: it is counted and paged, by whichever handler post-processes
/// its rows, but a filter, group information and distinct values of one throw IllegalQueryInput.
class CZELQueryFactory
{
public:
    /// ZELQL has no sub-queries, and count(*) with GROUP BY counts within each group. So a grouped statement is counted
    /// as `SELECT number_of_groups AS count ... GROUP BY ...`, which query handlers answer with one row.
    static constexpr char kNumberOfGroups[] = "number_of_groups";

    /// Selects the number of rows of each statement as "count".
    static CZelString getRowCountQuery(const CZELQueryFactoryState& state, std::string_view filter);

    /// At most `limit` rows from `offset` on.
    static CZelString getPageQuery(const CZELQueryFactoryState& state, std::string_view filter,
                                   std::string_view sortClause, std::uint32_t limit, std::uint32_t offset);

    /// count(*) and the first `groupCount` of the fields, grouped by those.
    static CZelString getGroupInfoQuery(const CZELQueryFactoryState& state, std::string_view filter,
                                        const std::vector<CZelString>& sortClauses, std::uint32_t groupCount,
                                        std::string_view fieldNames);

    /// The fields, grouped by all of them.
    static CZelString getDistinctQuery(const CZELQueryFactoryState& state, std::string_view filter,
                                       std::string_view fieldNames, std::string_view sortClause);
};

} // namespace vxzel
