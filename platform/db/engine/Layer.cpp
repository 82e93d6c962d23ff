#include "db/engine/Layer.h"

#include "db/engine/BulkInsert.h"
#include "db/engine/Failure.h"

#include <algorithm>

namespace novix::engine
{

namespace
{

// Names are kept unique by the checks before a write, not by their index: while a save is writing, two objects that
// swap their names have the same one for a moment. A term carries its object's name so that equal values come in name
// order.
constexpr char kTables[] = R"(
    CREATE TABLE $.objects (
        id INTEGER PRIMARY KEY, owner INTEGER NOT NULL, tbl INTEGER NOT NULL,
        uid TEXT NOT NULL, name TEXT NOT NULL, body BLOB NOT NULL);
    CREATE UNIQUE INDEX $.objects_by_uid ON objects (uid);
    CREATE INDEX $.objects_by_name ON objects (owner, tbl, name);
    CREATE TABLE $.terms (
        owner INTEGER, path INTEGER, value, name TEXT, id INTEGER,
        PRIMARY KEY (owner, path, value, name, id)) WITHOUT ROWID;
)";

// How many saved objects each table has, and how many saved rows of the index each path. Where an object has one value
// at a path, the two numbers tell whether any object of the table lacks it.
constexpr char kCounts[] = R"(
    CREATE TABLE $.counts (path INTEGER PRIMARY KEY, n INTEGER NOT NULL);
)";

std::string inSchema(const char* schema, std::string_view sql)
{
    std::string text;
    for (const char c : sql)
        text += c == '$' ? std::string_view(schema) : std::string_view(&c, 1);
    return text;
}

// The bulk inserts are as long as they are cheap to prepare: a longer text would be prepared anew at every run.
constexpr std::string_view kInsertTerms = "INSERT OR IGNORE INTO $.terms VALUES ";
constexpr std::string_view kTermValues = "(?,?,?,?,?)";
constexpr std::string_view kInsertObjects = "INSERT OR ROLLBACK INTO $.objects VALUES ";
constexpr std::string_view kObjectValues = "(?,?,?,?,?,?)";
constexpr size_t kLongestSchema = std::max(sizeof Layer::kSavedSchema, sizeof Layer::kDraftSchema) - 1;
static_assert(BulkInsert::longestText(kInsertTerms, kTermValues) + kLongestSchema <= Connection::kLongestCached);
static_assert(BulkInsert::longestText(kInsertObjects, kObjectValues) + kLongestSchema <= Connection::kLongestCached);

} // namespace

std::map<PathKey, std::int64_t> IndexChanges::countsOf() const
{
    std::map<PathKey, std::int64_t> counts;
    for (const auto& entry : m_removed)
        --counts[entry.term->path];
    for (const auto& entry : m_added)
        ++counts[entry.term->path];
    return counts;
}

void IndexChanges::add(Id id, const Stored* before, const Stored* after)
{
    static const std::vector<Term> kNone;
    const auto& oldTerms = before ? before->terms : kNone;
    const auto& newTerms = after ? after->terms : kNone;
    const bool keepsName = before && after && before->name == after->name;
    const auto stays = [&](const Term& term, const std::vector<Term>& others) {
        return keepsName && std::binary_search(others.begin(), others.end(), term);
    };

    for (const auto& term : oldTerms)
        if (!stays(term, newTerms))
            m_removed.push_back({&term, &before->name, id});
    for (const auto& term : newTerms)
        if (!stays(term, oldTerms))
            m_added.push_back({&term, &after->name, id});
}

struct Layer::Statements
{
    const char* schema;

    std::string in(std::string_view sql) const { return inSchema(schema, sql); }

    std::string load = in("SELECT uid, name, body FROM $.objects WHERE id = ?");
    std::string find = in("SELECT uid, name, body, id, owner, tbl FROM $.objects WHERE uid = ?");
    std::string has = in("SELECT 1 FROM $.objects WHERE uid = ?");
    std::string bodyOf = in("SELECT body FROM $.objects WHERE uid = ?");
    std::string idOf = in("SELECT id FROM $.objects WHERE owner = ? AND tbl = ? AND name = ?");
    std::string lastId = in("SELECT max(id) FROM $.objects");
    std::string all = in("SELECT uid, name, body, id, tbl FROM $.objects ORDER BY id");
    std::string insert = in("INSERT INTO $.objects VALUES (?, ?, ?, ?, ?, ?)");
    std::string setBody = in("UPDATE $.objects SET body = ? WHERE id = ?");
    std::string setNameAndBody = in("UPDATE $.objects SET name = ?, body = ? WHERE id = ?");
    std::string remove = in("DELETE FROM $.objects WHERE id = ?");
    std::string clearObjects = in("DELETE FROM $.objects WHERE owner = ?");

    std::string withTerm = in("SELECT id FROM $.terms WHERE owner = ? AND path = ? AND value = ?");
    std::string countTerm = "SELECT count(*) FROM (" + withTerm + " LIMIT ?)";
    // A row of the index is its own key, so one that is there already may be left as it is. Without a constraint
    // that aborts it, a statement of many rows needs no journal of its own: the transaction is undone whole.
    BulkInsert insertTerms{in(kInsertTerms), kTermValues};
    // A row that breaks a constraint ends the whole transaction, which spares the statement a journal of the pages that
    // it changes: a statement of many rows would spill that to a file.
    BulkInsert insertObjects{in(kInsertObjects), kObjectValues};
    std::string removeTerm =
        in("DELETE FROM $.terms WHERE owner = ? AND path = ? AND value = ? AND name = ? AND id = ?");
    std::string clearTerms = in("DELETE FROM $.terms WHERE owner = ?");

    std::string count = in("SELECT n FROM $.counts WHERE path = ?");
    std::string addToCount =
        in("INSERT INTO $.counts VALUES (?, ?) ON CONFLICT (path) DO UPDATE SET n = n + excluded.n");
    std::string clearCounts = in("DELETE FROM $.counts");
    std::string countObjects = in("INSERT INTO $.counts SELECT tbl, count(*) FROM $.objects GROUP BY tbl");
    std::string countTerms =
        in("INSERT INTO $.counts SELECT path, count(*) FROM $.terms WHERE owner = ? GROUP BY path");
};

void Layer::createTables(Connection& connection, const char* schema)
{
    connection.executeScript(inSchema(schema, kTables));
    if (schema == std::string_view(kSavedSchema))
        createCounts(connection);
}

void Layer::createCounts(Connection& connection)
{
    connection.executeScript(inSchema(kSavedSchema, kCounts));
}

Layer::Layer(Connection& connection, const COMISchemaClassMgr& classes, Owner owner)
    : m_connection(connection), m_classes(classes), m_owner(owner)
{
    static const Statements kSavedStatements{kSavedSchema};
    static const Statements kDraftStatements{kDraftSchema};
    m_sql = owner == kSaved ? &kSavedStatements : &kDraftStatements;
    if (owner == kSaved)
        m_links = std::make_shared<const LinkPaths>(classes);
}

CObj Layer::load(Id id, const ReferenceFilter& isAbsent) const
{
    if (m_recent.holds(id, m_connection))
        return m_recent.read(m_classes, isAbsent);
    auto row = m_connection.query(m_sql->load, id);
    if (!row.step())
        fail(NOVI_E_STORAGE, "The database is damaged: its index names an object that is not there");
    return read(row, isAbsent);
}

std::optional<Row> Layer::find(std::string_view uid, const ReferenceFilter& isAbsent) const
{
    if (m_recent.knows(uid, m_connection))
    {
        if (!m_recent.isFound())
            return std::nullopt;
        return Row{m_recent.id(), m_recent.read(m_classes, isAbsent)};
    }
    if (!mayHaveUid(uid))
        return std::nullopt;
    auto row = m_connection.query(m_sql->find, uid);
    const bool isFound = row.step();
    m_recent.remember(m_connection, uid, isFound ? &row : nullptr);
    if (!isFound)
    {
        m_filters.countMiss();
        return std::nullopt;
    }
    // The recent row holds the columns already, which spares asking the statement for them again.
    return Row{m_recent.id(), m_recent.read(m_classes, isAbsent)};
}

bool Layer::has(std::string_view uid) const
{
    if (!mayHaveUid(uid))
        return false;
    const bool has = m_connection.integer(m_sql->has, uid) != 0;
    if (!has)
        m_filters.countMiss();
    return has;
}

const CClassDefinition* Layer::classOf(std::string_view uid) const
{
    // The row that the caller looked up last stays the recent one: an update looks for its own UID again after it
    // has checked its references.
    if (m_recent.knows(uid, m_connection))
        return m_recent.isFound() ? &classOfBody(m_recent.body(), m_classes) : nullptr;
    if (const auto known = m_knownClasses.find(uid); known != m_knownClasses.end())
        return known->second;
    if (!mayHaveUid(uid))
        return nullptr;
    auto row = m_connection.query(m_sql->bodyOf, uid);
    if (!row.step())
    {
        m_filters.countMiss();
        return nullptr;
    }
    const auto* found = &classOfBody(row.bytes(0), m_classes);
    // Only what a transaction can no longer undo: writeObject() forgets what it changes, but a rollback would not.
    if (m_owner == kSaved && m_connection.settledState() >= 0)
    {
        if (m_knownClasses.size() == kMostKnownClasses)
            m_knownClasses.clear();
        m_knownClasses.emplace(uid, found);
    }
    return found;
}

std::optional<Id> Layer::idOf(std::string_view table, std::string_view name) const
{
    const PathKey key = tableKey(table);
    if (m_owner != kSaved)
        return rowNamed(key, name);
    // Only while a save writes may two saved rows have one name.
    if (m_recent.holds(m_owner, key, name, m_connection))
        return m_recent.id();
    if (!m_filters.mayHaveName(m_connection, key, name))
        return std::nullopt;
    const auto id = rowNamed(key, name);
    if (!id)
        m_filters.countMiss();
    return id;
}

std::optional<Id> Layer::rowNamed(PathKey table, std::string_view name) const
{
    auto row = m_connection.query(m_sql->idOf, m_owner, table, name);
    if (row.step())
        return row.integer(0);
    return std::nullopt;
}

Id Layer::lastId() const
{
    return m_connection.integer(m_sql->lastId);
}

void Layer::forEachWith(const Term& term, const std::function<bool(Id)>& visit) const
{
    auto rows = m_connection.query(m_sql->withTerm, m_owner, term.path, term.value);
    while (rows.step())
        if (!visit(rows.integer(0)))
            return;
}

std::int64_t Layer::count(const Term& term, std::int64_t limit) const
{
    return m_connection.integer(m_sql->countTerm, m_owner, term.path, term.value, limit);
}

std::int64_t Layer::counted(PathKey path) const
{
    // Writing a query asks for the same few counts again and again, and they change only with what the connection
    // reads: kept, they spare each walk of an index two statements.
    if (!m_connection.isUnchangedSince(m_countsIn))
    {
        m_counts.clear();
        m_countsIn = m_connection.settledState();
    }
    if (const auto found = m_counts.find(path); found != m_counts.end())
        return found->second;
    const std::int64_t count = m_connection.integer(m_sql->count, path);
    if (m_countsIn >= 0)
        m_counts.emplace(path, count);
    return count;
}

void Layer::recount()
{
    m_connection.execute(m_sql->clearCounts);
    m_connection.execute(m_sql->countObjects);
    m_connection.execute(m_sql->countTerms, m_owner);
}

void Layer::addToCounts(const std::map<PathKey, std::int64_t>& changes)
{
    if (m_owner != kSaved)
        return;
    for (const auto& [path, change] : changes)
        if (change != 0)
            m_connection.execute(m_sql->addToCount, path, change);
}

void Layer::write(Id id, const CObj& before, const CObj& after)
{
    const Stored old = storedOf(before, false);
    const Stored next = storedOf(after);
    write(id, before.IsNull() ? nullptr : &old, after.IsNull() ? nullptr : &next);
}

void Layer::write(Id id, const Stored* before, const Stored* after)
{
    writeObject(id, before, after);
    IndexChanges index;
    index.add(id, before, after);
    writeIndex(index);
}

void Layer::writeObject(Id id, const Stored* before, const Stored* after)
{
    if (before)
        m_knownClasses.erase(before->uid);
    if (!before != !after)
        addToCounts({{(after ? after : before)->table, after ? 1 : -1}});
    if (!after)
        return m_connection.execute(m_sql->remove, id);
    if (!before || before->name != after->name)
        addToFilters(*after, !before);
    if (!before)
        m_connection.execute(m_sql->insert, id, m_owner, after->table, after->uid, after->name, Blob{after->body});
    else if (before->name == after->name)
        m_connection.execute(m_sql->setBody, Blob{after->body}, id);
    else
        m_connection.execute(m_sql->setNameAndBody, after->name, Blob{after->body}, id);
}

void Layer::writeIndex(IndexChanges& changes)
{
    for (const auto& [term, name, id] : changes.m_removed)
        m_connection.execute(m_sql->removeTerm, m_owner, term->path, term->value, *name, id);
    // In the index's order, each row goes next to the one before, mostly on a page that is at hand already: a load of
    // 100,000 hosts, 1,000 a save, takes a tenth less time than with the rows in the order of their objects.
    std::sort(changes.m_added.begin(), changes.m_added.end());
    insertTerms(changes.m_added);
    addToCounts(changes.countsOf());
    changes = IndexChanges();
}

void Layer::insertObjects(std::span<const std::pair<Id, const Stored*>> rows)
{
    std::map<PathKey, std::int64_t> added;
    for (const auto& [id, stored] : rows)
    {
        addToFilters(*stored, true);
        ++added[stored->table];
    }
    addToCounts(added);
    m_sql->insertObjects.run(m_connection, rows, [&](Statement& statement, const std::pair<Id, const Stored*>& row) {
        const auto& [id, stored] = row;
        statement.bind(id, m_owner, stored->table, stored->uid, stored->name, Blob{stored->body});
    });
}

void Layer::insertTerms(std::span<const IndexRow> rows)
{
    m_sql->insertTerms.run(m_connection, rows, [&](Statement& statement, const IndexRow& entry) {
        statement.bind(m_owner, entry.term->path, entry.term->value, *entry.name, entry.id);
    });
}

void Layer::clear()
{
    m_knownClasses.clear();
    m_connection.execute(m_sql->clearObjects, m_owner);
    m_connection.execute(m_sql->clearTerms, m_owner);
}

void Layer::reindex(const std::function<void(std::int64_t indexed)>& progress)
{
    // While a field was out of the schema, nothing kept the targets of its references from being deleted.
    bool hasLostTarget = false;
    const ReferenceFilter isLost = [&](const CFieldDefinition&, std::string_view uid) {
        const bool lost = !has(uid);
        hasLostTarget |= lost;
        return lost;
    };

    constexpr size_t kObjectsAtOnce = 1000;
    std::vector<Stored> objects;
    objects.reserve(kObjectsAtOnce);
    IndexChanges index;
    std::int64_t indexed = 0;
    const auto tell = [&] {
        if (progress)
            progress(indexed);
    };
    m_connection.execute(m_sql->clearTerms, m_owner);
    for (auto rows = m_connection.query(m_sql->all); rows.step(); ++indexed)
    {
        if (indexed > 0 && indexed % kObjectsPerProgress == 0)
            tell();
        const Id id = rows.integer(3);
        const CObj object = read(rows, isLost);
        if (tableKey(object.GetTableName()) != rows.integer(4))
            fail(NOVI_E_STORAGE, "The database holds objects of the class '%s' in another table than the schema's '%s'",
                 object.GetClassNameA(), object.GetTableName());
        if (objects.size() == kObjectsAtOnce)
        {
            writeIndex(index);
            objects.clear();
        }
        const Stored& stored = objects.emplace_back(storedOf(object, std::exchange(hasLostTarget, false)));
        if (!stored.body.empty())
            writeObject(id, &stored, &stored);
        index.add(id, nullptr, &stored);
    }
    writeIndex(index);
    recount();
    tell();
}

bool Layer::mayHaveUid(std::string_view uid) const
{
    return m_owner != kSaved || m_filters.mayHaveUid(m_connection, uid);
}

void Layer::addToFilters(const Stored& stored, bool isNew)
{
    if (m_owner == kSaved)
        m_filters.add(stored, isNew);
}

CObj Layer::read(const Statement& row, const ReferenceFilter& isAbsent) const
{
    return readObject(row.bytes(0), row.bytes(1), row.bytes(2), m_classes, isAbsent);
}

} // namespace novix::engine
