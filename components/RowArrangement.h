#pragma once

#include "db/Transaction.h"

/// Orders and limits rows as the database would, for a query of which some rows are not in the database. Hidden rows
/// take no place. Of merged queries it serves the count, since a code query has no groups.
class CRowArrangement
{
public:
    /// How rows that the query's order does not tell apart follow each other.
    enum class ETies
    {
        /// As the database orders them.
        ByName,
        /// As they were added: the order of a code query's component, which ORDER BY only refines.
        AsAdded
    };

    CRowArrangement(novix::CTransaction& transaction, const novix::CQuery& query, ETies ties)
        : m_transaction(transaction), m_query(query), m_ties(ties)
    {}

    /// Takes the rows of one of the query's selections.
    void add(size_t selection, novix::CQueryResult& rows);

    novix::CQueryResult finish();

private:
    /// An unset value comes before numbers, and those before texts.
    using Key = std::variant<std::monostate, long double, std::string>;

    struct Row
    {
        novix::CObj object;
        size_t selection;
        std::vector<Key> keys;
    };

    novix::CFieldValue valueAt(const novix::CObj& row, const std::string& path) const;
    static Key keyOf(const novix::CFieldValue& value);
    bool precedes(const Row& left, const Row& right) const;
    void addUpCounts();

    novix::CTransaction& m_transaction;
    const novix::CQuery& m_query;
    const ETies m_ties;
    std::vector<Row> m_rows;
};

/// The one counted row that stands for the visible rows.
novix::CQueryResult countRows(novix::CQueryResult& rows);
