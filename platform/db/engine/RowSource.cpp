#include "db/engine/RowSource.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace novix::engine
{

namespace
{

// Beyond these, the statement would near SQLite's limits, and reading the whole table costs little more.
constexpr size_t kMaxLookups = 100;
constexpr size_t kMaxLookupValues = 10000;
// Runs of the index that hold this share of a table or more are not read: reading the whole table in name order costs
// 0.5 µs a row, looking the rows of a run up 0.8 µs, and a page in name order can stop early.
constexpr std::int64_t kWideRun = 4;

std::vector<const Comparison*> settledBy(const Comparison& comparison, bool settles)
{
    return settles ? std::vector{&comparison} : std::vector<const Comparison*>();
}

template <class Lookups>
size_t countValues(const Lookups& lookups)
{
    size_t count = 0;
    for (const auto& lookup : lookups)
        count += lookup.keys.size() + lookup.spans.size();
    return count;
}

/// Writes the test of the column before it against the keys: one or more, each a parameter.
void writeKeys(Sql& sql, const std::vector<Key>& keys)
{
    const char* parameter = keys.size() == 1 ? " = ?" : " IN (?";
    for (const auto& key : keys)
        sql.add(std::exchange(parameter, ", ?"), key);
    if (keys.size() > 1)
        sql.add(")");
}

} // namespace

RowSource::RowSource(const View& view, const CSelection& selection, bool readsObjects,
                     std::optional<std::int64_t> pageEnd, bool checksWidthLate)
    : RowSource(view, selection.table, Filter::compile(view, selection.table, selection.condition, selection.form),
                readsObjects, pageEnd, checksWidthLate)
{}

RowSource::RowSource(const View& view, std::string_view table, Filter filter, bool readsObjects,
                     std::optional<std::int64_t> pageEnd, bool checksWidthLate)
    : m_view(view), m_table(tableKey(table)), m_filter(std::move(filter)), m_lookups(lookupsFor(m_filter)),
      m_readsObjects(readsObjects), m_pageEnd(pageEnd)
{
    // A caller that reads every row as it comes has read most runs whole before it would check their width, and checks
    // only those that are longer: `rank > 100 AND rank < 111` over 100,000 hosts takes 1.43M instructions, not 1.48M,
    // and one that holds half of them 0.7% more.
    m_checksWidthLate =
        checksWidthLate && m_lookups && !isWholeNameSpan(*m_lookups) && !m_pageEnd && isOneSavedSpan(*m_lookups);
    if (m_lookups && !isNarrow(*m_lookups))
        m_lookups.reset();
    chooseWay();
}

bool RowSource::dropsWideRun()
{
    if (!std::exchange(m_checksWidthLate, false))
        return false;
    const Lookup& run = m_lookups->front();
    if (!reaches(run, run.spans.front(), m_view.saved(), widthLimit()))
        return false;
    m_lookups.reset();
    chooseWay();
    return true;
}

void RowSource::chooseWay()
{
    m_singleTerm.reset();
    m_isRun = false;
    m_nameSpan.reset();
    m_keyedColumn.reset();
    m_settled.clear();
    if (m_lookups && m_lookups->size() == 1)
    {
        const Lookup& lookup = m_lookups->front();
        if (lookup.field && lookup.keys.size() == 1 && lookup.spans.empty())
            m_singleTerm = Term{*lookup.field, lookup.keys.front()};
        // Where each object has one value at the path, the index has each object once among the rows of some values,
        // which need not be gathered into a table of their ids first: `address IN` ten values takes a ninth fewer
        // instructions. A span gains nothing so.
        m_isRun = lookup.field && lookup.spans.empty() &&
                  (m_singleTerm || (!lookup.keys.empty() && !lookup.comparison->path.crossing() &&
                                    lookup.comparison->path.isSingleValued()));
        // So do the rows of one span that the index settles, whose bounds are then checked on no body: `rank > 100 AND
        // rank < 111` over 100,000 hosts takes 18% fewer of the engine's instructions.
        m_isRun |= lookup.field && lookup.keys.empty() && lookup.spans.size() == 1 && !lookup.settled.empty() &&
                   lookup.comparison->path.isSingleValued();
        // The keys of a run are read as rows of their own, each once.
        if (m_isRun && lookup.keys.size() > 1)
        {
            auto& keys = m_lookups->front().keys;
            std::ranges::sort(keys);
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        }
        const auto column = lookup.comparison->path.column();
        if (column == Path::Column::Name && lookup.keys.empty() && lookup.spans.size() == 1)
            m_nameSpan = lookup.spans.front();
        // The rows of some names or UIDs are read from their index, not through a table of their ids: finding the
        // parent of `parent\name = 'host5000'` takes 20,000 instructions, not 49,000 (12% of the request).
        if (!lookup.field && !lookup.keys.empty() && lookup.spans.empty())
            m_keyedColumn = column;
        m_settled = lookup.settled;
    }
    m_readsObjects |= !settles(m_filter);
}

bool RowSource::settles(const Filter& filter) const
{
    if (filter.comparison)
        return std::ranges::find(m_settled, filter.comparison.get()) != m_settled.end();
    return !m_settled.empty() && filter.kind == Filter::Kind::All &&
           std::ranges::all_of(filter.parts, [&](const Filter& part) { return settles(part); });
}

bool RowSource::canWalk(const Path& key)
{
    return key.indexKey() && key.isSingleValued() && key.isIndexExact();
}

bool RowSource::walk(const Path& key, bool readsObjects)
{
    if (m_lookups || !canWalk(key))
        return false;
    m_walk = &key;
    m_readsObjects =
        readsObjects || m_filter.comparison || !m_filter.parts.empty() || m_filter.kind != Filter::Kind::All;
    return true;
}

std::vector<RowSource::Part> RowSource::partsOf(const Layer& layer) const
{
    if (!m_walk)
        return {Part::All};
    // The saved state counts what lacks a value; a draft is small enough to be read for it.
    const Layer& saved = m_view.saved();
    if (layer.owner() == kSaved && saved.counted(m_table) == saved.counted(*m_walk->indexKey()))
        return {Part::Valued};
    return {Part::Lacking, Part::Valued};
}

void RowSource::write(Sql& sql, const Layer& layer, Part part) const
{
    sql.add(" FROM ");
    // SQLite would gather the keys of `t.value IN (...)` into a temporary table for each run; read as the rows of a
    // VALUES clause they cost nothing of that: `address IN` a list of 10 takes 351,000 instructions, not 385,000.
    const bool readsKeys = part == Part::All && m_isRun && m_lookups->front().keys.size() > 1;
    if (readsKeys)
    {
        const char* row = "(VALUES (?)";
        for (const auto& key : m_lookups->front().keys)
            sql.add(std::exchange(row, ", (?)"), key);
        sql.add(") wanted CROSS JOIN ");
    }
    sql.add(layer.schema());
    if (part == Part::Valued)
    {
        sql.add(".terms t");
        if (m_readsObjects)
            sql.add(" CROSS JOIN ").add(layer.schema()).add(".objects o ON o.id = t.id");
        sql.add(" WHERE t.owner = ? AND t.path = ?", layer.owner(), *m_walk->indexKey());
    }
    else if (part == Part::Lacking)
    {
        sql.add(".objects o INDEXED BY objects_by_name WHERE o.owner = ? AND o.tbl = ? AND ", layer.owner(), m_table);
        m_walk->writeCall(sql, *m_walk);
        sql.add(" IS NULL");
    }
    else if (m_isRun)
    {
        const Lookup& run = m_lookups->front();
        sql.add(".terms t");
        if (m_readsObjects)
            sql.add(" CROSS JOIN ").add(layer.schema()).add(".objects o ON o.id = t.id");
        sql.add(" WHERE t.owner = ? AND t.path = ? AND t.value", layer.owner(), *run.field);
        if (!run.spans.empty())
        {
            const Span& span = run.spans.front();
            sql.add(span.includesLow ? " >= ?" : " > ?", span.low);
            sql.add(span.includesHigh ? " AND t.value <= ?" : " AND t.value < ?", span.high);
        }
        if (readsKeys)
            sql.add(" = wanted.column1");
        else
            writeKeys(sql, run.keys);
    }
    else if (m_keyedColumn)
    {
        const bool isName = m_keyedColumn == Path::Column::Name;
        sql.add(isName ? ".objects o INDEXED BY objects_by_name" : ".objects o INDEXED BY objects_by_uid");
        sql.add(" WHERE o.owner = ? AND o.tbl = ? AND o.", layer.owner(), m_table).add(isName ? "name" : "uid");
        writeKeys(sql, m_lookups->front().keys);
    }
    else
    {
        const bool readsNames = !m_lookups || m_nameSpan;
        sql.add(readsNames ? ".objects o INDEXED BY objects_by_name" : ".objects o NOT INDEXED");
        sql.add(" WHERE o.owner = ? AND o.tbl = ?", layer.owner(), m_table);
        // The rows of a run of names come in name order, and need nothing but the index until the condition: 11,111
        // of 100,000 names are counted in 4 ms, not 12, and read in 21 to 42 ms, not 62 to 67.
        if (m_nameSpan)
        {
            sql.add(m_nameSpan->includesLow ? " AND o.name >= ?" : " AND o.name > ?", m_nameSpan->low);
            sql.add(m_nameSpan->includesHigh ? " AND o.name <= ?" : " AND o.name < ?", m_nameSpan->high);
        }
        else if (m_lookups)
        {
            sql.add(" AND o.id IN (");
            const char* separator = "";
            for (const auto& lookup : *m_lookups)
                writeLookup(sql.add(std::exchange(separator, " UNION ALL ")), layer, lookup);
            sql.add(")");
        }
    }

    if (layer.owner() == kSaved && m_view.draft())
        sql.add(" AND NOT contains(?, ", &m_view.draft()->ids()).add(alias(part)).add(".id)");
    m_filter.write(sql.add(" AND "), m_settled);
}

void RowSource::writeLookup(Sql& sql, const Layer& layer, const Lookup& lookup) const
{
    if (lookup.keys.empty() && lookup.spans.empty())
    {
        sql.add("SELECT 0 WHERE 0");
        return;
    }
    if (!lookup.keys.empty())
    {
        writeColumnOf(sql, layer, lookup);
        writeKeys(sql, lookup.keys);
    }
    const char* separator = lookup.keys.empty() ? "" : " UNION ALL ";
    for (const auto& span : lookup.spans)
    {
        writeColumnOf(sql.add(std::exchange(separator, " UNION ALL ")), layer, lookup);
        sql.add(span.includesLow ? " >= ?" : " > ?", span.low);
        sql.add(" AND ");
        writeColumnOf(sql, layer, lookup, false);
        sql.add(span.includesHigh ? " <= ?" : " < ?", span.high);
    }
}

void RowSource::writeColumnOf(Sql& sql, const Layer& layer, const Lookup& lookup, bool isFirst) const
{
    const auto column = lookup.comparison->path.column();
    if (isFirst)
    {
        sql.add("SELECT id FROM ").add(layer.schema());
        if (lookup.field)
            sql.add(".terms WHERE owner = ? AND path = ? AND ", layer.owner(), *lookup.field);
        else if (column == Path::Column::Name)
            sql.add(".objects INDEXED BY objects_by_name WHERE owner = ? AND tbl = ? AND ", layer.owner(), m_table);
        else
            sql.add(".objects INDEXED BY objects_by_uid WHERE ");
    }
    sql.add(lookup.field ? "value" : column == Path::Column::Name ? "name" : "uid");
}

std::optional<RowSource::Lookups> RowSource::lookupsFor(const Filter& filter) const
{
    Lookups lookups;
    switch (filter.kind)
    {
    case Filter::Kind::Comparison:
    {
        auto lookup = lookupFor(*filter.comparison);
        if (!lookup)
            return std::nullopt;
        lookups.push_back(std::move(*lookup));
        break;
    }
    case Filter::Kind::Any:
        for (const auto& part : filter.parts)
        {
            auto more = lookupsFor(part);
            if (!more)
                return std::nullopt;
            std::ranges::move(*more, std::back_inserter(lookups));
        }
        break;
    case Filter::Kind::All:
    {
        // Each run of a path that the range intersects holds the range's rows and more, so counting it would only cost:
        // `rank > 100 AND rank < 111` over 100,000 hosts counts a fifth of the terms it counted with them.
        auto range = rangeOf(filter.parts);
        const auto isInRange = [&](const Filter& part, const Lookups& candidate) {
            const Lookup& bounded = range->front();
            return part.kind == Filter::Kind::Comparison && candidate.front().keys.empty() &&
                   !candidate.front().spans.empty() && candidate.front().field == bounded.field &&
                   candidate.front().comparison->path.column() == bounded.comparison->path.column();
        };
        std::vector<Lookups> candidates;
        for (const auto& part : filter.parts)
            if (auto candidate = lookupsFor(part); candidate && !(range && isInRange(part, *candidate)))
                candidates.push_back(std::move(*candidate));
        if (range)
            candidates.push_back(std::move(*range));
        return candidates.empty() ? std::nullopt : std::optional(narrowest(std::move(candidates)));
    }
    case Filter::Kind::Not:
        return std::nullopt;
    }
    const bool fits = lookups.size() <= kMaxLookups && countValues(lookups) <= kMaxLookupValues;
    return fits ? std::optional(std::move(lookups)) : std::nullopt;
}

std::optional<RowSource::Lookup> RowSource::lookupFor(const Comparison& comparison) const
{
    const auto& [path, criterion] = comparison;
    if (const auto& crossing = path.crossing())
    {
        bool settles = true;
        auto targets = targetsOf(comparison, settles);
        if (!targets)
            return std::nullopt;
        return Lookup{&comparison, crossing->references, std::move(*targets), {}, settledBy(comparison, settles)};
    }

    const bool isColumn = path.column() != Path::Column::Body;
    if (!isColumn && !path.indexKey())
        return std::nullopt;
    if (criterion.isEquality())
    {
        auto keys = criterion.keys();
        const bool areWhole = std::ranges::all_of(keys, isIndexedWhole);
        if (!isColumn)
            for (auto& key : keys)
                key = indexedPartOf(std::move(key));
        return Lookup{
            &comparison, path.indexKey(), std::move(keys), {}, settledBy(comparison, path.isIndexExact() && areWhole)};
    }
    auto spans = criterion.spans(!isColumn);
    if (!spans)
        return std::nullopt;
    // The rows of a prefix need no test of the pattern: over 100,000 hosts, `name LIKE 'host1%'` (11,111 rows) takes
    // 4.8% fewer instructions, and `name LIKE 'host1234%'` 3.3% fewer.
    const bool settles = (isColumn || path.isIndexExact()) && criterion.isSpannedExactly(!isColumn);
    return Lookup{&comparison, path.indexKey(), {}, std::move(*spans), settledBy(comparison, settles)};
}

std::optional<RowSource::Lookups> RowSource::rangeOf(const std::vector<Filter>& conjunction) const
{
    // Where an object has one value, the comparisons of an AND that bound it from both sides bound one run of keys.
    struct Range
    {
        Lookup lookup;
        int bounds = 0;
        bool isNarrowed = false;
        /// The comparisons that bound it without a negation.
        std::vector<const Comparison*> plain;
    };
    std::map<std::pair<Path::Column, PathKey>, Range> ranges;
    const auto narrow = [&](const Comparison& comparison, bool negated) {
        const Path& path = comparison.path;
        const bool isColumn = path.column() != Path::Column::Body;
        if (!path.isSingleValued() || (!isColumn && !path.indexKey()))
            return;
        auto spans = comparison.criterion.spans(!isColumn, negated);
        if (!spans)
            return;
        const auto [entry, isNew] = ranges.try_emplace({path.column(), path.indexKey().value_or(0)},
                                                       Range{{&comparison, path.indexKey(), {}, *spans}});
        Range& range = entry->second;
        if (!isNew)
            range.lookup.spans = intersect(range.lookup.spans, *spans);
        ++range.bounds;
        // A negation alone holds for the objects that lack the value, which the index does not have.
        range.isNarrowed |= !negated;
        if (!negated)
            range.plain.push_back(&comparison);
    };
    for (const auto& part : conjunction)
        if (part.kind == Filter::Kind::Comparison)
            narrow(*part.comparison, false);
        else if (part.kind == Filter::Kind::Not && part.parts.front().kind == Filter::Kind::Comparison)
            narrow(*part.parts.front().comparison, true);

    for (auto& [path, range] : ranges)
        if (range.bounds > 1 && range.isNarrowed)
        {
            // The index keeps every number whole and in the order of the comparisons, so where the path leads only to
            // numbers, the rows of the range are those that its bounds hold for; a negated bound is still checked.
            const Path& bounded = range.lookup.comparison->path;
            if (bounded.indexKey() && bounded.isIndexExact() && bounded.kinds()[kNumber])
                range.lookup.settled = std::move(range.plain);
            return Lookups{std::move(range.lookup)};
        }
    return std::nullopt;
}

std::optional<std::vector<Key>> RowSource::targetsOf(const Comparison& comparison, bool& settles) const
{
    const auto& crossing = *comparison.path.crossing();
    std::vector<Key> uids;
    for (const auto& table : crossing.tables)
    {
        auto path = Path::find(m_view, table, crossing.rest);
        if (!path)
            continue;
        Filter filter{
            Filter::Kind::Comparison, {}, std::make_unique<Comparison>(std::move(*path), comparison.criterion)};
        const RowSource targets(m_view, table, std::move(filter), true);
        // Only targets that an index finds are worth finding first: reading their table would cost as much.
        if (!targets.m_lookups)
            return std::nullopt;
        // Where the index alone finds the targets, the objects that refer to them are all that the comparison holds
        // for, which need not load their targets again: parent\name = 'host5000' takes a third fewer instructions.
        settles &= !targets.m_settled.empty();

        Sql sql;
        targets.write(sql.add("SELECT o.uid"), m_view.saved());
        if (m_view.draft())
            targets.write(sql.add(" UNION ALL SELECT o.uid"), m_view.draft()->mirror());
        for (auto rows = m_view.saved().connection().query(sql); rows.step();)
        {
            if (uids.size() == kMaxLookupValues)
                return std::nullopt;
            uids.emplace_back(std::string(rows.bytes(0)));
        }
    }
    return uids;
}

bool RowSource::isNarrow(const Lookups& lookups) const
{
    if (std::ranges::all_of(lookups, [](const Lookup& lookup) { return lookup.spans.empty(); }))
        return true;
    // A whole run of names is read in name order, as the whole table would be, and so never costs more: not counting
    // the 11,111 of 100,000 hosts that `name LIKE 'host1%'` reads spares it a tenth of the engine's instructions.
    if (isWholeNameSpan(lookups))
        return true;
    // A run may hold most of the table, which costs less to read in name order, and that stops at the end of a page.
    const std::int64_t limit = widthLimit();
    // One span of the saved rows alone is narrow when it has no row at the limit, which the index finds in less than
    // half the steps of counting those before it: 4% fewer instructions for `rank > 100 AND rank < 111`.
    if (isOneSavedSpan(lookups))
        return m_checksWidthLate || !reaches(lookups.front(), lookups.front().spans.front(), m_view.saved(), limit);
    return countRows(lookups, limit) < limit;
}

bool RowSource::isWholeNameSpan(const Lookups& lookups) const
{
    return !m_pageEnd && isOneSpan(lookups) && lookups.front().comparison->path.column() == Path::Column::Name;
}

std::int64_t RowSource::widthLimit() const
{
    const std::int64_t objects =
        m_view.saved().counted(m_table) + (m_view.draft() ? std::ssize(m_view.draft()->ids()) : 0);
    const std::int64_t limit = std::max<std::int64_t>(objects / kWideRun, 1);
    // Reading in order finds a page's rows among about pageEnd * objects / run of them, so a run that holds more than
    // the square root of pageEnd * objects costs more than that reading: over 100,000 hosts, rank > 0 with LIMIT 20
    // takes 0.4 ms rather than the 5 ms of counting a quarter of them.
    if (m_pageEnd)
        return std::min(limit, std::max<std::int64_t>(std::sqrt(*m_pageEnd * static_cast<double>(objects)), 16));
    return limit;
}

bool RowSource::isOneSavedSpan(const Lookups& lookups) const
{
    return isOneSpan(lookups) && !m_view.draft();
}

bool RowSource::isOneSpan(const Lookups& lookups)
{
    return lookups.size() == 1 && lookups.front().keys.empty() && lookups.front().spans.size() == 1;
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
    for (const auto& lookup : lookups)
    {
        for (const auto& key : lookup.keys)
        {
            if (rows >= limit)
                return rows;
            if (!lookup.field)
            {
                ++rows;
                continue;
            }
            const Term term{*lookup.field, key};
            rows += m_view.saved().count(term, limit);
            if (m_view.draft())
                rows += m_view.draft()->count(term, limit);
        }
        for (const auto& span : lookup.spans)
        {
            if (rows >= limit)
                return rows;
            rows += countInSpan(lookup, span, m_view.saved(), limit);
            if (m_view.draft())
                rows += countInSpan(lookup, span, m_view.draft()->mirror(), limit);
        }
    }
    return rows;
}

bool RowSource::reaches(const Lookup& lookup, const Span& span, const Layer& layer, std::int64_t rows) const
{
    Sql sql;
    writeLookup(sql, layer, {lookup.comparison, lookup.field, {}, {span}});
    sql.add(" LIMIT 1 OFFSET ?", rows - 1);
    return layer.connection().query(sql).step();
}

std::int64_t RowSource::countInSpan(const Lookup& lookup, const Span& span, const Layer& layer,
                                    std::int64_t limit) const
{
    Sql sql;
    writeLookup(sql.add("SELECT count(*) FROM ("), layer, {lookup.comparison, lookup.field, {}, {span}});
    sql.add(" LIMIT ?)", limit);
    auto row = layer.connection().query(sql);
    return row.step() ? row.integer(0) : 0;
}

} // namespace novix::engine
