#include "db/engine/RowSource.h"

#include <algorithm>

namespace novix::engine
{

namespace
{

// Beyond these, the statement would near SQLite's limits, and reading the whole table costs little more.
constexpr size_t kMaxLookups = 100;
constexpr size_t kMaxLookupValues = 10000;

size_t countValues(const std::vector<const Comparison*>& lookups)
{
    size_t count = 0;
    for (const auto* lookup : lookups)
        count += lookup->criterion.keys().size();
    return count;
}

} // namespace

RowSource::RowSource(const View& view, const CSelection& selection, bool readsObjects)
    : m_view(view), m_table(tableKey(selection.table)),
      m_filter(Filter::compile(view, selection.table, selection.condition, selection.form)),
      m_lookups(lookupsFor(m_filter)), m_readsObjects(readsObjects)
{
    if (m_lookups && m_lookups->size() == 1)
    {
        const Comparison& lookup = *m_lookups->front();
        const auto keys = lookup.criterion.keys();
        if (keys.size() == 1 && lookup.path.indexKey())
            m_singleTerm = Term{*lookup.path.indexKey(), indexedPartOf(keys.front())};
        if (lookup.path.isIndexExact() && std::ranges::all_of(keys, isIndexedWhole))
            m_settled = &lookup;
    }
    m_readsObjects |= !m_settled || m_filter.comparison.get() != m_settled;
}

void RowSource::write(Sql& sql, const Layer& layer) const
{
    sql.add(" FROM ").add(layer.schema());
    if (m_singleTerm)
    {
        sql.add(".terms t");
        if (m_readsObjects)
            sql.add(" CROSS JOIN ").add(layer.schema()).add(".objects o ON o.id = t.id");
        sql.add(" WHERE t.owner = ? AND t.path = ? AND t.value = ?", layer.owner(), m_singleTerm->path,
                m_singleTerm->value);
    }
    else
    {
        sql.add(m_lookups ? ".objects o NOT INDEXED" : ".objects o INDEXED BY objects_by_name");
        sql.add(" WHERE o.owner = ? AND o.tbl = ?", layer.owner(), m_table);
        if (m_lookups)
        {
            sql.add(" AND o.id IN (");
            const char* separator = "";
            for (const auto* lookup : *m_lookups)
                writeLookup(sql.add(std::exchange(separator, " UNION ALL ")), layer, *lookup);
            sql.add(")");
        }
    }

    if (layer.owner() == kSaved && m_view.draft())
        sql.add(" AND NOT contains(?, ", &m_view.draft()->ids()).add(alias()).add(".id)");
    m_filter.write(sql.add(" AND "), m_settled);
}

void RowSource::writeLookup(Sql& sql, const Layer& layer, const Comparison& lookup) const
{
    const auto field = lookup.path.indexKey();
    sql.add("SELECT id FROM ").add(layer.schema());
    if (field)
        sql.add(".terms WHERE owner = ? AND path = ? AND value", layer.owner(), *field);
    else if (lookup.path.column() == Path::Column::Name)
        sql.add(".objects INDEXED BY objects_by_name WHERE owner = ? AND tbl = ? AND name", layer.owner(), m_table);
    else
        sql.add(".objects INDEXED BY objects_by_uid WHERE uid");

    const char* parameter = " IN (?";
    for (auto& key : lookup.criterion.keys())
        sql.add(std::exchange(parameter, ", ?"), field ? indexedPartOf(std::move(key)) : std::move(key));
    sql.add(")");
}

std::optional<RowSource::Lookups> RowSource::lookupsFor(const Filter& filter) const
{
    Lookups lookups;
    switch (filter.kind)
    {
    case Filter::Kind::Comparison:
    {
        const auto& [path, criterion] = *filter.comparison;
        if (!criterion.isEquality() || (path.column() == Path::Column::Body && !path.indexKey()))
            return std::nullopt;
        lookups.push_back(filter.comparison.get());
        break;
    }
    case Filter::Kind::Any:
        for (const auto& part : filter.parts)
        {
            const auto more = lookupsFor(part);
            if (!more)
                return std::nullopt;
            lookups.insert(lookups.end(), more->begin(), more->end());
        }
        break;
    case Filter::Kind::All:
    {
        std::vector<Lookups> candidates;
        for (const auto& part : filter.parts)
            if (auto candidate = lookupsFor(part))
                candidates.push_back(std::move(*candidate));
        return candidates.empty() ? std::nullopt : std::optional(narrowest(std::move(candidates)));
    }
    case Filter::Kind::Not:
        return std::nullopt;
    }
    const bool fits = lookups.size() <= kMaxLookups && countValues(lookups) <= kMaxLookupValues;
    return fits ? std::optional(std::move(lookups)) : std::nullopt;
}

RowSource::Lookups RowSource::narrowest(std::vector<Lookups> candidates) const
{
    if (candidates.size() == 1)
        return std::move(candidates.front());

    // Counting up to a growing limit costs a small multiple of the narrowest candidate, however wide the others are.
    for (std::int64_t limit = 16;; limit *= 8)
    {
        Lookups* best = nullptr;
        std::int64_t fewest = limit;
        for (auto& candidate : candidates)
            if (const auto rows = countRows(candidate, fewest); rows < fewest)
            {
                best = &candidate;
                fewest = rows;
            }
        if (best)
            return std::move(*best);
    }
}

std::int64_t RowSource::countRows(const Lookups& lookups, std::int64_t limit) const
{
    std::int64_t rows = 0;
    for (const auto* lookup : lookups)
        for (const auto& key : lookup->criterion.keys())
        {
            if (rows >= limit)
                return rows;
            const auto field = lookup->path.indexKey();
            if (!field)
            {
                ++rows;
                continue;
            }
            const Term term{*field, indexedPartOf(key)};
            rows += m_view.saved().count(term, limit);
            if (m_view.draft())
                rows += m_view.draft()->count(term, limit);
        }
    return rows;
}

} // namespace novix::engine
