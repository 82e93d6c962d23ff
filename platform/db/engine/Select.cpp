#include "db/engine/Select.h"

#include "db/engine/Body.h"
#include "db/engine/Failure.h"
#include "db/engine/RowSource.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>
#include <tuple>

namespace novix::engine
{

namespace
{

/// The statement finds and orders the rows. Its columns are these, followed by one key `k<n>` for each direction of the
/// query. The rows carry their UIDs and bodies when all of them are wanted; those of a page are read once it is known.
enum Column
{
    kName,
    kId,
    kSelection,
    kCount,
    kUid,
    kBody,
    kKeys
};

constexpr size_t kMaxKeys = 100;

/// The columns of a row that make its object.
struct Fetched
{
    std::string_view name;
    Id id;
    std::int64_t count;
    std::string_view uid;
    std::string_view body;

    static Fetched of(const Statement& row)
    {
        return {row.bytes(kName), row.integer(kId), row.integer(kCount), row.bytes(kUid), row.bytes(kBody)};
    }
};

std::string numbered(const char* prefix, size_t number)
{
    return prefix + std::to_string(number);
}

/// Makes the objects of the rows of a selection that a result holds as their stored bytes. It holds the classes and
/// the fields to decode, and nothing of the transaction: a row held so has no reference to filter.
class LateRows final : public CRowReader
{
public:
    LateRows(const COMISchemaClassMgr& classes, const std::optional<std::vector<std::string>>& fields)
        : m_classes(classes), m_fields(fields.value_or(std::vector<std::string>())),
          m_choice(fields ? std::optional<FieldChoice>(m_fields) : std::nullopt)
    {}

    CObj Read(std::string_view name, std::string_view uid, std::string_view body) const override
    {
        static const ReferenceFilter keepsAll;
        CObj object = readBody(body, m_classes, keepsAll, m_choice ? &*m_choice : nullptr);
        object.SetObjectUid(std::string(uid));
        object.SetName(std::string(name));
        return object;
    }

private:
    COMISchemaClassMgr m_classes;
    std::vector<std::string> m_fields;
    std::optional<FieldChoice> m_choice;
};

/// One selection's share of the statement.
class Branch
{
public:
    /// `pageEnd` is where the page ends when the query reads only the first rows in the order of this branch alone,
    /// and `skipsFew` says whether that page skips no more rows than it takes. `readsAll` says that the caller reads
    /// every row of this branch alone as the statement gives it (RowSource's `checksWidthLate`).
    Branch(const View& view, const CSelection& selection, size_t number, bool carriesBodies,
           std::optional<std::int64_t> pageEnd, bool skipsFew, bool readsAll)
        : m_view(view), m_selection(selection), m_number(number), m_groups(pathsOf(selection.groupPaths, false)),
          m_keys(pathsOf(selection.sortPaths, selection.counted)), m_carriesBodies(carriesBodies && !isCount()),
          m_choice(isPlain() && selection.fields ? std::optional<FieldChoice>(*selection.fields) : std::nullopt),
          m_source(view, selection, readsObjects(), readsInOrder() ? pageEnd : std::nullopt, readsAll && isPlain())
    {
        if (pageEnd && isPlain() && !m_keys.empty() && m_keys.front() && !isName(m_keys.front()))
            m_walksTexts =
                m_source.walk(*m_keys.front(), m_carriesBodies || m_keys.size() > 1) && m_keys.front()->kinds()[kText];
        // A first page that comes in order stops the reading at its end, so the statement reads the bodies of its rows
        // alone, and spares each a statement of its own: with the counts that the layer keeps, ORDER BY rank LIMIT 20
        // over 100,000 hosts takes a quarter fewer of the engine's instructions. The rows that the page skips are read
        // with their bodies for nothing, which costs less than a statement for each row of the page while they are no
        // more than it: ORDER BY rank LIMIT 20 OFFSET 20 over 100,000 hosts takes 15% fewer of the request's
        // instructions.
        if (pageEnd && skipsFew && !m_carriesBodies && givesOrder())
        {
            m_carriesBodies = true;
            m_source.readObjects();
        }
    }

    /// The column that orders the rows of a walk that begin with the same text.
    std::optional<size_t> textColumn() const
    {
        return m_walksTexts ? std::optional(kKeys + m_keys.size() + m_groups.size()) : std::nullopt;
    }

    bool isCount() const { return m_selection.counted && (m_groups.empty() || m_selection.countsGroups); }
    bool isPlain() const { return !m_selection.counted && m_groups.empty(); }
    bool isSortedByName() const { return !m_keys.empty() && isName(m_keys.front()); }
    /// Whether the statement gives the rows in name order as it reads them: one layer's index does.
    bool readsInNameOrder() const { return m_source.givesNameOrder() && !m_view.draft(); }
    /// RowSource::dropsWideRun().
    bool dropsWideRun() { return m_source.dropsWideRun(); }

    /// Whether the rows that the walk gives with one value come in another order than the query's, which the caller
    /// then puts them in: the index has them in name order in its own direction, and a text that it shortened stands
    /// for all those that begin with it.
    bool needsRunsOrdered(bool descends) const
    {
        return m_source.walks() && m_keys.size() == 1 && (descends || m_walksTexts);
    }

    /// Whether the rows of a run of a walk come in the order of their names and ids: one part of one layer gives them
    /// in the order of its index.
    bool givesRunsInNameOrder() const { return !m_view.draft() && m_source.partsOf(m_view.saved()).size() == 1; }

    bool mergesWith(const Branch& other) const
    {
        return !isPlain() && m_selection.counted == other.m_selection.counted && isCount() == other.isCount() &&
               (isCount() || m_groups.size() == other.m_groups.size());
    }

    /// `merged` begins with this branch, and goes on with those that are counted or grouped together with it.
    void write(Sql& sql, std::span<const Branch> merged) const
    {
        if (isCount())
            writeCount(sql, merged);
        else if (isPlain())
            writeRows(sql);
        else
            writeGroups(sql, merged);
    }

    /// Holds the rows that carry their bodies as those bytes, to be made into objects as they are taken, where the
    /// query lets it and no draft lies over the saved rows, whose references would need filtering. Each row's object
    /// then lives only while the reply takes it, in memory that the next one reuses: 10,000 rows of four fields over
    /// 100,000 hosts take 4.6% fewer instructions (malloc's 26M to 10M) and 15 to 25% less of the daemon's time.
    void makeRowsWhenTaken()
    {
        if (m_carriesBodies && isPlain() && !m_view.draft())
            m_late = std::make_shared<const LateRows>(m_view.classes(), m_selection.fields);
    }

    void add(const Fetched& row, const std::array<ReferenceFilter, 2>& filters, CQueryResult& result,
             CQueryResult::Selection selection = {}) const
    {
        if (m_late)
            result.AddStored(m_late, row.name, row.uid, row.body, selection);
        else
            result.Add(build(row, filters), selection);
    }

    CObj build(const Fetched& row, const std::array<ReferenceFilter, 2>& filters) const
    {
        CObj object = isCount() ? CObj::NewRow() : m_carriesBodies ? read(row, filters) : m_view.load(row.id);
        const auto count = static_cast<std::uint64_t>(row.count);
        if (m_selection.counted)
            static_cast<CSrvObj&>(object.GetNoviObject()).SetRowField(g_szCOUNT_FIELD, count);
        if (m_selection.counted && !isCount())
            object.SetObjectUid(vxCreateUid());
        return object;
    }

private:
    /// The second filter is that of the draft's rows.
    CObj read(const Fetched& row, const std::array<ReferenceFilter, 2>& filters) const
    {
        const bool isDrafted = m_view.draft() && m_view.draft()->ids().contains(row.id);
        // Decoding only the fields that the rows are read for spares `SELECT name, address, site, rank:int FROM hosts
        // WHERE comments = 'c3'` (10,000 rows) 15% of the engine's instructions and two allocations a row.
        CObj object = readBody(row.body, m_view.classes(), filters[isDrafted], m_choice ? &*m_choice : nullptr);
        object.SetObjectUid(std::string(row.uid));
        object.SetName(std::string(row.name));
        return object;
    }

    /// Nothing stands for the count.
    using Paths = std::vector<std::optional<Path>>;

    static bool isName(const std::optional<Path>& path) { return path && path->column() == Path::Column::Name; }

    Paths pathsOf(const std::vector<std::string>& texts, bool hasCount) const
    {
        if (texts.size() > kMaxKeys)
            fail(NOVI_E_BAD_CONDITION, "A query cannot sort or group by more than %d fields", kMaxKeys);
        Paths paths;
        for (const auto& text : texts)
            if (hasCount && text == g_szCOUNT_FIELD)
                paths.emplace_back();
            else
                paths.emplace_back(Path::get(m_view, m_selection.table, text));
        return paths;
    }

    /// Whether reading the table, or a walk of an index, gives the rows in order as it reads.
    bool readsInOrder() const
    {
        return isPlain() &&
               (m_keys.empty() || isName(m_keys.front()) || (m_keys.front() && RowSource::canWalk(*m_keys.front())));
    }

    /// Whether the rows come from the statement in the query's order as it reads them, with no sorting of all first.
    bool givesOrder() const
    {
        if (!isPlain())
            return false;
        return m_keys.empty() || isName(m_keys.front()) ? m_source.givesNameOrder() : m_source.walks();
    }

    bool readsObjects() const
    {
        return m_carriesBodies || (!(isCount() && m_groups.empty()) &&
                                   !(std::ranges::all_of(m_groups, isName) && std::ranges::all_of(m_keys, isName)));
    }

    template <class Write>
    void forEachLayer(Sql& sql, const Write& write) const
    {
        write(m_view.saved());
        if (!m_view.draft())
            return;
        sql.add(" UNION ALL ");
        write(m_view.draft()->mirror());
    }

    void writeKeys(Sql& sql, const Paths& paths, const char* prefix, RowSource::Part part = RowSource::Part::All) const
    {
        for (size_t i = 0; i < paths.size(); ++i)
        {
            sql.add(", ");
            if (i == 0 && part != RowSource::Part::All)
                sql.add(part == RowSource::Part::Valued ? "t.value" : "NULL");
            else if (isName(paths[i]))
                sql.add(m_source.alias(part)).add(".name");
            else if (paths[i])
                paths[i]->writeCall(sql, *paths[i]);
            else
                sql.add("NULL");
            sql.add(" AS ").add(numbered(prefix, i));
        }
    }

    void writeRows(Sql& sql) const
    {
        forEachLayer(sql, [&](const Layer& layer) {
            const char* separator = "";
            for (const auto part : m_source.partsOf(layer))
                writeRows(sql.add(std::exchange(separator, " UNION ALL ")), layer, part);
        });
    }

    void writeRows(Sql& sql, const Layer& layer, RowSource::Part part) const
    {
        const char* row = m_source.alias(part);
        sql.add("SELECT ").add(row).add(".name AS name, ").add(row).add(".id AS id");
        sql.add(numbered(", ", m_number)).add(" AS selection, 1, ");
        sql.add(m_carriesBodies ? "o.uid AS uid, o.body AS body" : "NULL AS uid, NULL AS body");
        writeKeys(sql, m_keys, "k", part);
        writeKeys(sql, m_groups, "g");
        if (m_walksTexts && part == RowSource::Part::Valued)
        {
            // Only a text that the index shortened needs its value, which the row's body must be read for.
            sql.add(", CASE WHEN length(CAST(t.value AS BLOB)) < ? THEN NULL ELSE (SELECT ",
                    static_cast<std::int64_t>(kMaxIndexedLength));
            m_keys.front()->writeCall(sql, *m_keys.front());
            sql.add(" FROM ").add(layer.schema()).add(".objects o WHERE o.id = t.id) END");
        }
        else if (m_walksTexts)
            sql.add(", NULL");
        m_source.write(sql, layer, part);
    }

    void writeCount(Sql& sql, std::span<const Branch> merged) const
    {
        sql.add("SELECT '' AS name, 0 AS id").add(numbered(", ", m_number)).add(" AS selection, total, NULL, NULL");
        for (size_t i = 0; i < m_keys.size(); ++i)
            sql.add(m_keys[i] ? ", NULL" : ", total").add(numbered(" AS k", i));
        sql.add(" FROM (SELECT sum(n) AS total FROM (");
        for (const auto& branch : merged)
            branch.writeShareOfCount(sql.add(&branch == this ? "" : " UNION ALL "));
        sql.add("))");
    }

    void writeShareOfCount(Sql& sql) const
    {
        if (m_groups.empty())
            return forEachLayer(sql,
                                [&](const Layer& layer) { m_source.write(sql.add("SELECT count(*) AS n"), layer); });
        writeGroups(sql.add("SELECT count(*) AS n FROM ("), {this, 1});
        sql.add(")");
    }

    void writeGroups(Sql& sql, std::span<const Branch> merged) const
    {
        // Beside min(), SQLite takes the plain columns from the row that has the minimum.
        sql.add("SELECT min(name) AS name, id, selection, count(*), uid, body");
        for (size_t i = 0; i < m_keys.size(); ++i)
            sql.add(numbered(m_keys[i] ? ", k" : ", count(*) AS k", i));
        for (const auto& branch : merged)
            branch.writeRows(sql.add(&branch == this ? " FROM (" : " UNION ALL "));
        for (size_t i = 0; i < m_groups.size(); ++i)
            sql.add(numbered(i == 0 ? ") GROUP BY g" : ", g", i));
    }

    const View& m_view;
    const CSelection& m_selection;
    size_t m_number;
    Paths m_groups;
    Paths m_keys;
    bool m_carriesBodies;
    /// The fields that the rows are read for, when not all.
    std::optional<FieldChoice> m_choice;
    RowSource m_source;
    /// Whether the source walks an index that has texts, which it may have shortened: those that begin alike are
    /// ordered by their values.
    bool m_walksTexts = false;
    /// What makes the rows that the result holds as their bytes, if it does.
    std::shared_ptr<const LateRows> m_late;
};

void writeOrder(Sql& sql, const CQuery& query, const std::vector<Branch>& branches)
{
    const auto descends = [&](size_t i) { return query.directions[i] == ESortDirection::Descending; };
    const auto position = [](size_t column) { return std::to_string(column + 1); };

    // Two objects of a table have one name only while a draft clashes with a later save; the id settles that tie.
    sql.add(" ORDER BY ");
    if (branches.size() == 1 && (query.directions.empty() || branches.front().isSortedByName()))
    {
        const char* direction = !query.directions.empty() && descends(0) ? " DESC" : "";
        sql.add(position(kName)).add(direction).add(", ").add(position(kId)).add(direction);
        return;
    }
    const auto textColumn = branches.front().textColumn();
    for (size_t i = 0; i < query.directions.size(); ++i)
    {
        sql.add(position(kKeys + i)).add(descends(i) ? " DESC, " : ", ");
        if (i == 0 && textColumn)
            sql.add(position(*textColumn)).add(descends(i) ? " DESC, " : ", ");
    }
    // One selection leaves its number out, so that an index can give the whole order.
    sql.add(position(kName)).add(", ");
    if (branches.size() > 1)
        sql.add(position(kSelection)).add(", ");
    sql.add(position(kId));
}

/// A row of a run of rows that have one value of the key, held until the run is complete and in order.
struct HeldRow
{
    /// The whole text of a value that the index shortened, or nothing.
    Key text;
    std::string name;
    Id id;
    std::int64_t count;
    std::string uid;
    std::string body;

    Fetched fetched() const { return {name, id, count, uid, body}; }

    /// Takes the row in place of the one that it held, in the memory that that had.
    void hold(Key whole, const Fetched& row)
    {
        text = std::move(whole);
        name.assign(row.name);
        id = row.id;
        count = row.count;
        uid.assign(row.uid);
        body.assign(row.body);
    }
};

/// Where a row of a run goes: by the whole text in the key's direction, then by name and id.
struct RunPlace
{
    const Key& text;
    std::string_view name;
    Id id;

    bool goesBefore(const RunPlace& other, bool descends) const
    {
        if (text != other.text)
            return descends ? other.text < text : text < other.text;
        return std::tie(name, id) < std::tie(other.name, other.id);
    }
};

/// Reads the rows of a walk that are ordered by the key alone, and puts each run of rows with one value in the order
/// of RunPlace. SQLite would order each run in a table of its own, which it clears for the next: ORDER BY address DESC
/// LIMIT 20 over 100,000 hosts, a run for each row, took 2.2 times the engine's instructions of ORDER BY rank LIMIT
/// 20, and takes 1.2 times them so.
void readInRuns(Statement& rows, const Branch& branch, const CQuery& query, std::optional<size_t> textColumn,
                const std::array<ReferenceFilter, 2>& filters, CQueryResult& result)
{
    const bool inNameOrder = branch.givesRunsInNameOrder();
    const bool descends = query.directions.front() == ESortDirection::Descending;
    const auto end = static_cast<size_t>(*query.limit) + query.offset;
    const auto placeOf = [](const HeldRow& row) { return RunPlace{row.text, row.name, row.id}; };
    // The run is a heap whose first row goes last, so that a run longer than the rest of the page holds no more rows
    // than the page takes of it, not all 10,000 hosts of a comment.
    const auto goesBefore = [&](const HeldRow& left, const HeldRow& right) {
        return placeOf(left).goesBefore(placeOf(right), descends);
    };
    size_t placed = 0;
    // The run is the first `held` of the rows, and the others keep their memory for the rows to come: ORDER BY address
    // DESC LIMIT 20 over 100,000 hosts then copies no row into memory of its own, and takes 354,000 instructions, not
    // 360,000.
    std::vector<HeldRow> slots;
    size_t held = 0;
    const auto run = [&] { return std::span(slots).first(held); };
    Key runKey;
    const auto placeRun = [&] {
        std::ranges::sort_heap(run(), goesBefore);
        for (const auto& row : run())
            if (placed++ >= query.offset)
                branch.add(row.fetched(), filters, result);
        held = 0;
    };
    while (placed < end && rows.step())
    {
        Key key = rows.key(kKeys);
        if (held > 0 && key != runKey)
        {
            placeRun();
            if (placed >= end)
                break;
        }
        runKey = std::move(key);

        const Fetched row = Fetched::of(rows);
        Key text = textColumn ? rows.key(*textColumn) : Key();
        const bool isFull = held == end - placed;
        if (isFull && !RunPlace{text, row.name, row.id}.goesBefore(placeOf(slots.front()), descends))
        {
            // Where the run comes in its order, no later row has a place on the page: ORDER BY comments LIMIT 20
            // over 100,000 hosts stops after 20 rows of its first run of 10,000.
            if (inNameOrder && !descends && std::holds_alternative<std::monostate>(text))
                break;
            continue;
        }
        if (isFull)
        {
            std::ranges::pop_heap(run(), goesBefore);
            --held;
        }
        if (held == slots.size())
            slots.emplace_back();
        slots[held++].hold(std::move(text), row);
        std::ranges::push_heap(run(), goesBefore);
    }
    if (placed < end)
        placeRun();
}

/// Reads the rows of one branch in the order that the statement gives, and puts them in the order of their names and
/// ids. Answers false, having read only some, where the branch drops a run that is too wide to read.
bool readInNameOrder(Statement& rows, Branch& branch, const std::array<ReferenceFilter, 2>& filters,
                     CQueryResult& result)
{
    struct Place
    {
        std::string name;
        Id id;
    };
    std::vector<Place> places;
    while (rows.step())
    {
        if (std::ssize(places) == RowSource::kRowsBeforeWidthCheck && branch.dropsWideRun())
            return false;
        const Fetched row = Fetched::of(rows);
        places.push_back({std::string(row.name), row.id});
        branch.add(row, filters, result, rows.integer(kSelection));
    }
    std::vector<size_t> order(places.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::ranges::sort(order, [&](size_t left, size_t right) {
        return std::tie(places[left].name, places[left].id) < std::tie(places[right].name, places[right].id);
    });
    result.Reorder(order);
    return true;
}

/// Finds and tests the row in one statement, which reads only a row of the table. The object must not be drafted.
bool compliesWhenSaved(const View& view, std::string_view uid, std::string_view condition, EConditionForm form,
                       std::string_view table)
{
    std::optional<Filter> filter;
    try
    {
        filter = Filter::compile(view, table, condition, form);
    }
    catch (const CNovixException&)
    {
        // The condition does not fit the table, which only matters for an object that is in it.
        if (view.get(uid).object.GetTableName() != table)
            return false;
        throw;
    }

    Sql sql;
    sql.add("SELECT CASE WHEN o.tbl = ? THEN ", tableKey(table));
    filter->write(sql);
    sql.add(" END FROM ").add(view.saved().schema()).add(".objects o WHERE o.uid = ?", std::string(uid));
    auto row = view.saved().connection().query(sql);
    if (!row.step())
        fail(NOVI_E_NOT_FOUND, "There is no object with the UID '%s'", uid);
    return row.integer(0) != 0;
}

/// Whether the query reads every row: the rows that a page skips would be read for nothing.
bool readsWhole(const CQuery& query)
{
    return !query.limit && query.offset == 0;
}

/// Writes the statement of the branches and reads their rows.
CQueryResult readRows(const View& view, const CQuery& query, std::vector<Branch>& branches)
{
    const bool isWhole = readsWhole(query);
    Sql sql;
    if (query.merged)
        branches.front().write(sql, branches);
    else
        for (const auto& branch : branches)
            branch.write(sql.add(&branch == &branches.front() ? "" : " UNION ALL "), {&branch, 1});
    const std::array filters{view.referenceFilter(kSaved),
                             view.draft() ? view.referenceFilter(view.draft()->owner()) : ReferenceFilter()};
    CQueryResult result;
    const Branch& first = branches.front();
    if (branches.size() == 1 && !query.directions.empty() &&
        first.needsRunsOrdered(query.directions.front() == ESortDirection::Descending))
    {
        sql.add(" ORDER BY ").add(std::to_string(kKeys + 1));
        if (query.directions.front() == ESortDirection::Descending)
            sql.add(" DESC");
        auto rows = view.saved().connection().query(sql);
        readInRuns(rows, first, query, first.textColumn(), filters, result);
        return result;
    }

    // The rows of a whole read of one selection that the statement does not give in name order are put in that order
    // here, by their names and ids alone: SQLite would copy each, body and all, into a table of its own and out again.
    // `rank > 100 AND rank < 111` over 100,000 hosts takes 1.48M instructions, not 1.67M, and `address IN` a list of 10
    // 278,000, not 296,000.
    const bool sortsHere =
        branches.size() == 1 && isWhole && query.directions.empty() && first.isPlain() && !first.readsInNameOrder();
    // A count is one row, which SQLite would still sort in a table of its own.
    if (!sortsHere && (!first.isCount() || (!query.merged && branches.size() > 1)))
        writeOrder(sql, query, branches);
    // With a LIMIT, SQLite sorts into a B-tree that it can keep to the page, and without one in memory, which spares
    // each row of `rank > 100 AND rank < 111` over 100,000 hosts 2.9k instructions: 22% fewer for the query.
    if (!isWhole)
        sql.add(" LIMIT ? OFFSET ?", query.limit ? std::int64_t{*query.limit} : -1, std::int64_t{query.offset});

    if (sortsHere)
    {
        if (auto rows = view.saved().connection().query(sql); readInNameOrder(rows, branches.front(), filters, result))
            return result;
        // The branch reads the whole table now.
        return readRows(view, query, branches);
    }
    for (auto rows = view.saved().connection().query(sql); rows.step();)
    {
        const size_t selection = rows.integer(kSelection);
        branches[selection].add(Fetched::of(rows), filters, result, selection);
    }
    return result;
}

} // namespace

CQueryResult select(const View& view, const CQuery& query)
{
    const bool isWhole = readsWhole(query);
    std::vector<Branch> branches;
    branches.reserve(query.selections.size());
    for (const auto& selection : query.selections)
    {
        if (selection.sortPaths.size() != query.directions.size())
            fail(NOVI_E_INVALID, "The query on '%s' has not one sort path for each direction", selection.table);
        const bool readsFirstRows = query.limit && query.selections.size() == 1;
        branches.emplace_back(view, selection, branches.size(), isWhole,
                              readsFirstRows ? std::optional(std::int64_t{*query.limit} + query.offset) : std::nullopt,
                              query.limit && query.offset <= *query.limit,
                              isWhole && query.directions.empty() && query.selections.size() == 1);
        if (query.merged && !branches.back().mergesWith(branches.front()))
            fail(NOVI_E_INVALID, "The query on '%s' is not counted or grouped like the others", selection.table);
        if (query.makesRowsWhenTaken)
            branches.back().makeRowsWhenTaken();
    }
    if (branches.empty())
        return {};
    return readRows(view, query, branches);
}

bool complies(const View& view, std::string_view uid, std::string_view condition, EConditionForm form,
              std::string_view table)
{
    const bool isSaved = !view.draft() || !view.draft()->find(uid);
    if (isSaved && !table.empty() && !view.classes().GetClassesOfTable(table).empty())
        return compliesWhenSaved(view, uid, condition, form, table);

    const Row row = view.get(uid);
    if (!table.empty() && row.object.GetTableName() != table)
        return false;
    const Filter filter = Filter::compile(view, row.object.GetTableName(), condition, form);

    Sql sql;
    sql.add("SELECT 1 FROM ").add(view.layerOf(row.id).schema()).add(".objects o WHERE o.id = ? AND ", row.id);
    filter.write(sql);
    return view.saved().connection().query(sql).step();
}

} // namespace novix::engine
