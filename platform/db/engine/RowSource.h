#pragma once

#include "db/engine/Filter.h"

namespace novix::engine
{

/// The rows of one table that satisfy a condition, and the way to find them. The way is chosen here and spelled out in
/// the SQL, so it depends on no statistics.
class RowSource
{
public:
    /// `readsObjects` says whether the caller's columns will use the row `o`. `pageEnd` is where the page ends of a
    /// query that reads only its first rows, in an order that reading the table or a walk gives. `checksWidthLate`
    /// says that the caller reads every row as the statement gives it, and asks dropsWideRun() once it has read
    /// kRowsBeforeWidthCheck of them.
    RowSource(const View& view, const CSelection& selection, bool readsObjects,
              std::optional<std::int64_t> pageEnd = {}, bool checksWidthLate = false);
    RowSource(const View& view, std::string_view table, Filter filter, bool readsObjects,
              std::optional<std::int64_t> pageEnd = {}, bool checksWidthLate = false);

    /// How many rows of a run a caller that checks its width late reads before it asks dropsWideRun().
    static constexpr std::int64_t kRowsBeforeWidthCheck = 1000;

    /// Where the rows are one run of the saved index whose width is not known yet: checks it, and when the run holds
    /// too many rows, reads the whole table in its place. Answers whether it does, in which case the statement must be
    /// written anew.
    bool dropsWideRun();

    /// Whether walk() could walk the key's index.
    static bool canWalk(const Path& key);

    /// A walk reads the rows of a layer in two parts: those with a value of the key, from the index in the order of
    /// the values, and those without, which come first in that order.
    enum class Part
    {
        All,
        Valued,
        Lacking
    };

    /// Makes the rows come in the order of `key` first, from the index, unless the index cannot give that order or the
    /// condition has an index of its own. `readsObjects` says whether anything but the key uses the row `o`. Answers
    /// whether it walks. For a query that reads only the first rows in that order.
    bool walk(const Path& key, bool readsObjects);

    bool walks() const { return m_walk != nullptr; }
    /// Whether the rows come in name order as they are read, which a look-up of many values or runs does not give.
    bool givesNameOrder() const { return !m_walk && (!m_lookups || m_singleTerm || m_nameSpan); }
    /// Makes the rows `o` of the objects available to the caller's columns.
    void readObjects() { m_readsObjects = true; }

    /// The parts of a layer's rows.
    std::vector<Part> partsOf(const Layer& layer) const;

    /// The row whose `name` and `id` an index gives in order.
    const char* alias(Part part = Part::All) const
    {
        return part == Part::Valued || (part == Part::All && m_isRun) ? "t" : "o";
    }

    /// Writes the FROM and WHERE clauses for the rows that the view has from one of its layers.
    void write(Sql& sql, const Layer& layer, Part part = Part::All) const;

private:
    /// The rows that have some of these values at a path, or a value in one of these runs.
    struct Lookup
    {
        /// Whose path it reads.
        const Comparison* comparison;
        /// Where the index has the values; nothing for the name or UID column.
        std::optional<PathKey> field;
        std::vector<Key> keys;
        Spans spans;
        /// The comparisons that the lookup alone settles: its own, or those that bound its range.
        std::vector<const Comparison*> settled;
    };

    /// Every row that is wanted has what one of them looks up.
    using Lookups = std::vector<Lookup>;

    /// Derives the way to read the lookups from them.
    void chooseWay();
    std::optional<Lookups> lookupsFor(const Filter& filter) const;
    std::optional<Lookup> lookupFor(const Comparison& comparison) const;
    std::optional<Lookups> rangeOf(const std::vector<Filter>& conjunction) const;
    /// Whether the lookup's comparisons are all that the filter asks.
    bool settles(const Filter& filter) const;
    /// The UIDs of the objects that the comparison's path leads to and that satisfy its criterion. Clears `settles`
    /// unless the index alone tells which those are.
    std::optional<std::vector<Key>> targetsOf(const Comparison& comparison, bool& settles) const;
    bool isNarrow(const Lookups& lookups) const;
    /// How many rows a run of the lookups may have and still be narrow.
    std::int64_t widthLimit() const;
    /// Whether the lookups are one span of names, which a query that is not a page reads in name order.
    bool isWholeNameSpan(const Lookups& lookups) const;
    /// Whether the lookups are one span of the saved rows alone, over which no draft lies.
    bool isOneSavedSpan(const Lookups& lookups) const;
    static bool isOneSpan(const Lookups& lookups);
    Lookups narrowest(std::vector<Lookups> candidates) const;
    std::int64_t countRows(const Lookups& lookups, std::int64_t limit) const;
    std::int64_t countInSpan(const Lookup& lookup, const Span& span, const Layer& layer, std::int64_t limit) const;
    /// Whether the layer has at least `rows` rows in the span.
    bool reaches(const Lookup& lookup, const Span& span, const Layer& layer, std::int64_t rows) const;
    void writeLookup(Sql& sql, const Layer& layer, const Lookup& lookup) const;
    /// Writes the SELECT of the ids and the column that holds the values; only the column when not `isFirst`.
    void writeColumnOf(Sql& sql, const Layer& layer, const Lookup& lookup, bool isFirst = true) const;

    const View& m_view;
    PathKey m_table;
    Filter m_filter;
    std::optional<Lookups> m_lookups;
    /// Set when the lookups come down to one value of one field.
    std::optional<Term> m_singleTerm;
    /// Whether the lookups come down to some values of one field that no object has twice: the single term, or values
    /// of a path where each object has at most one.
    bool m_isRun = false;
    /// Set when they come down to one run of names.
    std::optional<Span> m_nameSpan;
    /// Set when they come down to some names or UIDs, which their index finds.
    std::optional<Path::Column> m_keyedColumn;
    /// The comparisons that the lookup alone settles.
    std::vector<const Comparison*> m_settled;
    bool m_readsObjects;
    /// The key of the walk.
    const Path* m_walk = nullptr;
    std::optional<std::int64_t> m_pageEnd;
    /// Set while the lookups are one span of the saved rows whose width is not checked yet.
    bool m_checksWidthLate = false;
};

} // namespace novix::engine
