#pragma once

#include "db/engine/Filter.h"

namespace novix::engine
{

/// The rows of one table that satisfy a condition, and the way to find them. The way is chosen here and spelled out in
/// the SQL, so it depends on no statistics.
class RowSource
{
public:
    /// `readsObjects` says whether the caller's columns will use the row `o`.
    RowSource(const View& view, const CSelection& selection, bool readsObjects);

    /// The row whose `name` and `id` an index gives in order.
    const char* alias() const { return m_singleTerm ? "t" : "o"; }

    /// Writes the FROM and WHERE clauses for the rows that the view has from one of its layers.
    void write(Sql& sql, const Layer& layer) const;

private:
    /// Equalities of which every row that is wanted satisfies at least one.
    using Lookups = std::vector<const Comparison*>;

    std::optional<Lookups> lookupsFor(const Filter& filter) const;
    Lookups narrowest(std::vector<Lookups> candidates) const;
    std::int64_t countRows(const Lookups& lookups, std::int64_t limit) const;
    void writeLookup(Sql& sql, const Layer& layer, const Comparison& lookup) const;

    const View& m_view;
    PathKey m_table;
    Filter m_filter;
    std::optional<Lookups> m_lookups;
    /// Set when the lookups come down to one value of one field.
    std::optional<Term> m_singleTerm;
    /// The comparison that the lookup alone settles.
    const Comparison* m_settled = nullptr;
    bool m_readsObjects;
};

} // namespace novix::engine
