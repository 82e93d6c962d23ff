#include "db/engine/Layer.h"

#include "db/engine/Failure.h"

#include <algorithm>
#include <array>
#include <bit>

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

// Rows go in by as many at a time, and the rest by halves of that: a few statements serve any number.
constexpr size_t kMostRowsAtOnce = 128;
constexpr size_t kInsertSizes = std::bit_width(kMostRowsAtOnce);

// The filters have room for twice the rows when they are made, and no less than this.
constexpr size_t kLeastFiltered = 16384;
// A look-up that finds nothing in the file costs about as much as reading this many keys to make the filters.
constexpr std::int64_t kKeysAMissCosts = 8;

std::uint64_t uidHash(std::string_view uid)
{
    return std::hash<std::string_view>()(uid);
}

std::uint64_t nameHash(PathKey table, std::string_view name)
{
    return std::hash<std::string_view>()(name) ^ static_cast<std::uint64_t>(table) * 0x9E3779B97F4A7C15;
}

std::string inSchema(const char* schema, std::string_view sql)
{
    std::string text;
    for (const char c : sql)
        text += c == '$' ? std::string_view(schema) : std::string_view(&c, 1);
    return text;
}

/// The statements that insert 128, 64, ... 1 rows of `values` each, as `head` (?,?,...),(?,?,...)...
std::array<std::string, kInsertSizes> insertsOf(const std::string& head, std::string_view values)
{
    std::array<std::string, kInsertSizes> texts;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        texts[i] = head + std::string(values);
        for (size_t row = 1; row < kMostRowsAtOnce >> i; ++row)
            texts[i] += "," + std::string(values);
    }
    return texts;
}

} // namespace

Stored storedOf(const CObj& object, bool withBody)
{
    return {object.GetObjectUid(), object.GetName(), tableKey(object.GetTableName()),
            withBody ? writeBody(object) : std::string(), termsOf(object)};
}

CObj readObject(std::string_view uid, std::string_view name, std::string_view body, const COMISchemaClassMgr& classes,
                const ReferenceFilter& isAbsent)
{
    CObj object = readBody(body, classes, isAbsent);
    object.SetObjectUid(std::string(uid));
    object.SetName(std::string(name));
    return object;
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
    std::string idOf = in("SELECT id FROM $.objects WHERE owner = ? AND tbl = ? AND name = ?");
    std::string lastId = in("SELECT max(id) FROM $.objects");
    std::string uids = in("SELECT uid FROM $.objects INDEXED BY objects_by_uid");
    std::string names = in("SELECT tbl, name FROM $.objects INDEXED BY objects_by_name");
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
    std::array<std::string, kInsertSizes> insertTerms =
        insertsOf(in("INSERT OR IGNORE INTO $.terms VALUES "), "(?,?,?,?,?)");
    // A row that breaks a constraint ends the whole transaction, which spares the statement a journal of the pages that
    // it changes: a statement of many rows would spill that to a file.
    std::array<std::string, kInsertSizes> insertObjects =
        insertsOf(in("INSERT OR ROLLBACK INTO $.objects VALUES "), "(?,?,?,?,?,?)");
    std::string removeTerm =
        in("DELETE FROM $.terms WHERE owner = ? AND path = ? AND value = ? AND name = ? AND id = ?");
    std::string clearTerms = in("DELETE FROM $.terms WHERE owner = ?");
};

void Layer::createTables(Connection& connection, const char* schema)
{
    connection.executeScript(inSchema(schema, kTables));
}

Layer::Layer(Connection& connection, const COMISchemaClassMgr& classes, Owner owner)
    : m_connection(connection), m_classes(classes), m_owner(owner)
{
    static const Statements kSavedStatements{kSavedSchema};
    static const Statements kDraftStatements{kDraftSchema};
    m_sql = owner == kSaved ? &kSavedStatements : &kDraftStatements;
}

CObj Layer::load(Id id, const ReferenceFilter& isAbsent) const
{
    if (m_recent.isFound && m_recent.id == id && m_connection.isUnchangedSince(m_recent.in))
        return readRecent(isAbsent);
    auto row = m_connection.query(m_sql->load, id);
    if (!row.step())
        fail(NOVI_E_STORAGE, "The database is damaged: its index names an object that is not there");
    return read(row, isAbsent);
}

std::optional<Row> Layer::find(std::string_view uid, const ReferenceFilter& isAbsent) const
{
    if (m_recent.uid == uid && m_connection.isUnchangedSince(m_recent.in))
    {
        if (!m_recent.isFound)
            return std::nullopt;
        return Row{m_recent.id, readRecent(isAbsent)};
    }
    if (const auto* known = filters(); known && !known->uids.mayHave(uidHash(uid)))
        return std::nullopt;
    auto row = m_connection.query(m_sql->find, uid);
    const bool isFound = row.step();
    m_recent = {.in = m_connection.settledState(), .uid = std::string(uid), .isFound = isFound};
    if (!isFound)
    {
        ++m_misses;
        return std::nullopt;
    }
    m_recent.id = row.integer(3);
    m_recent.owner = row.integer(4);
    m_recent.table = row.integer(5);
    m_recent.name = row.bytes(1);
    m_recent.body = row.bytes(2);
    return Row{m_recent.id, read(row, isAbsent)};
}

bool Layer::has(std::string_view uid) const
{
    if (const auto* known = filters(); known && !known->uids.mayHave(uidHash(uid)))
        return false;
    const bool has = m_connection.integer(m_sql->has, uid) != 0;
    m_misses += !has;
    return has;
}

std::optional<Id> Layer::idOf(std::string_view table, std::string_view name) const
{
    const PathKey key = tableKey(table);
    // Only while a save writes may two saved rows have one name.
    if (m_owner == kSaved && m_recent.isFound && m_recent.owner == m_owner && m_recent.name == name &&
        m_recent.table == key && m_connection.isUnchangedSince(m_recent.in))
        return m_recent.id;
    if (const auto* known = filters(); known && !known->names.mayHave(nameHash(key, name)))
        return std::nullopt;
    auto row = m_connection.query(m_sql->idOf, m_owner, key, name);
    if (row.step())
        return row.integer(0);
    ++m_misses;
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
    insertTerms(changes.m_added);
    changes = IndexChanges();
}

template <class Entry, class Bind>
void Layer::insertRows(std::span<const std::string> inserts, std::span<const Entry> entries, const Bind& bind)
{
    for (size_t i = 0; i < inserts.size(); ++i)
        for (const size_t rows = kMostRowsAtOnce >> i; entries.size() >= rows; entries = entries.subspan(rows))
        {
            auto statement = m_connection.query(inserts[i]);
            statement.borrowValues();
            for (const auto& entry : entries.first(rows))
                bind(statement, entry);
            statement.step();
        }
}

void Layer::insertObjects(std::span<const std::pair<Id, const Stored*>> rows)
{
    for (const auto& [id, stored] : rows)
        addToFilters(*stored, true);
    insertRows(m_sql->insertObjects, rows, [&](Statement& statement, const std::pair<Id, const Stored*>& row) {
        const auto& [id, stored] = row;
        statement.bind(id, m_owner, stored->table, stored->uid, stored->name, Blob{stored->body});
    });
}

void Layer::insertTerms(std::span<const IndexChanges::Entry> entries)
{
    insertRows(m_sql->insertTerms, entries, [&](Statement& statement, const IndexChanges::Entry& entry) {
        statement.bind(m_owner, entry.term->path, entry.term->value, *entry.name, entry.id);
    });
}

void Layer::clear()
{
    m_connection.execute(m_sql->clearObjects, m_owner);
    m_connection.execute(m_sql->clearTerms, m_owner);
}

void Layer::reindex()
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
    m_connection.execute(m_sql->clearTerms, m_owner);
    for (auto rows = m_connection.query(m_sql->all); rows.step();)
    {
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
}

const Layer::Filters* Layer::filters() const
{
    if (m_owner != kSaved || m_isUnfiltered || !m_connection.isOpen())
        return nullptr;
    if (m_filters && m_filters->uids.size() <= m_filters->uids.capacity() &&
        m_filters->names.size() <= m_filters->names.capacity())
        return &*m_filters;

    // Whether the misses have paid for the first filters is weighed after one miss, two, four and so on.
    const bool isWeighing = !m_filters && m_misses != m_missesWeighed && (m_misses & (m_misses - 1)) == 0;
    if (!m_filters && !isWeighing)
        return nullptr;
    m_missesWeighed = m_misses;
    m_filters.reset();
    try
    {
        const Id lastRow = lastId();
        if (isWeighing && m_misses * kKeysAMissCosts < lastRow)
            return nullptr;
        // The indexes alone are read, as the look-ups would read them.
        const auto capacity = std::max(kLeastFiltered, 2 * static_cast<size_t>(lastRow));
        Filters made{KeyFilter(capacity), KeyFilter(capacity)};
        for (auto rows = m_connection.query(m_sql->uids); rows.step();)
            made.uids.add(uidHash(rows.bytes(0)));
        for (auto rows = m_connection.query(m_sql->names); rows.step();)
            made.names.add(nameHash(rows.integer(0), rows.bytes(1)));
        return &m_filters.emplace(std::move(made));
    }
    catch (const CNovixException&)
    {
        // Each look-up then asks the file, and fails only if it needs what cannot be read.
        m_isUnfiltered = true;
        return nullptr;
    }
}

void Layer::addToFilters(const Stored& stored, bool isNew)
{
    // What is written may yet be undone, and a name that is given up stays: a filter only grows.
    if (!m_filters)
        return;
    if (isNew)
        m_filters->uids.add(uidHash(stored.uid));
    m_filters->names.add(nameHash(stored.table, stored.name));
}

CObj Layer::read(const Statement& row, const ReferenceFilter& isAbsent) const
{
    return readObject(row.bytes(0), row.bytes(1), row.bytes(2), m_classes, isAbsent);
}

CObj Layer::readRecent(const ReferenceFilter& isAbsent) const
{
    return readObject(m_recent.uid, m_recent.name, m_recent.body, m_classes, isAbsent);
}

} // namespace novix::engine
