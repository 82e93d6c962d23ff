#include "db/engine/Layer.h"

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

std::string inSchema(const char* schema, std::string_view sql)
{
    std::string text;
    for (const char c : sql)
        text += c == '$' ? std::string_view(schema) : std::string_view(&c, 1);
    return text;
}

} // namespace

struct Layer::Statements
{
    const char* schema;

    std::string in(std::string_view sql) const { return inSchema(schema, sql); }

    std::string load = in("SELECT uid, name, body FROM $.objects WHERE id = ?");
    std::string find = in("SELECT uid, name, body, id FROM $.objects WHERE uid = ?");
    std::string has = in("SELECT 1 FROM $.objects WHERE uid = ?");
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
    std::string insertTerm = in("INSERT INTO $.terms VALUES (?, ?, ?, ?, ?)");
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
    auto row = m_connection.query(m_sql->load, id);
    if (!row.step())
        fail(NOVI_E_STORAGE, "The database is damaged: its index names an object that is not there");
    return read(row, isAbsent);
}

std::optional<Row> Layer::find(std::string_view uid, const ReferenceFilter& isAbsent) const
{
    auto row = m_connection.query(m_sql->find, uid);
    if (!row.step())
        return std::nullopt;
    return Row{row.integer(3), read(row, isAbsent)};
}

bool Layer::has(std::string_view uid) const
{
    return m_connection.integer(m_sql->has, uid) != 0;
}

std::optional<Id> Layer::idOf(std::string_view table, std::string_view name) const
{
    auto row = m_connection.query(m_sql->idOf, m_owner, tableKey(table), name);
    return row.step() ? std::optional(row.integer(0)) : std::nullopt;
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
    writeObject(id, before, after);
    writeTerms(id, before, after);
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

    m_connection.execute(m_sql->clearTerms, m_owner);
    for (auto rows = m_connection.query(m_sql->all); rows.step();)
    {
        const Id id = rows.integer(3);
        const CObj object = read(rows, isLost);
        if (tableKey(object.GetTableName()) != rows.integer(4))
            fail(NOVI_E_STORAGE, "The database holds objects of the class '%s' in another table than the schema's '%s'",
                 object.GetClassNameA(), object.GetTableName());
        if (std::exchange(hasLostTarget, false))
            writeObject(id, object, object);
        writeTerms(id, {}, object);
    }
}

CObj Layer::read(const Statement& row, const ReferenceFilter& isAbsent) const
{
    CObj object = readBody(row.bytes(2), m_classes, isAbsent);
    object.SetObjectUid(std::string(row.bytes(0)));
    object.SetName(std::string(row.bytes(1)));
    return object;
}

void Layer::writeObject(Id id, const CObj& before, const CObj& after)
{
    if (after.IsNull())
        return m_connection.execute(m_sql->remove, id);

    const std::string body = writeBody(after);
    if (before.IsNull())
        m_connection.execute(m_sql->insert, id, m_owner, tableKey(after.GetTableName()), after.GetObjectUid(),
                             after.GetName(), Blob{body});
    else if (before.GetName() == after.GetName())
        m_connection.execute(m_sql->setBody, Blob{body}, id);
    else
        m_connection.execute(m_sql->setNameAndBody, after.GetName(), Blob{body}, id);
}

void Layer::writeTerms(Id id, const CObj& before, const CObj& after)
{
    const auto oldTerms = termsOf(before);
    const auto newTerms = termsOf(after);
    const bool keepsName = !before.IsNull() && !after.IsNull() && before.GetName() == after.GetName();
    const auto stays = [&](const Term& term, const std::vector<Term>& others) {
        return keepsName && std::binary_search(others.begin(), others.end(), term);
    };

    for (const auto& term : oldTerms)
        if (!stays(term, newTerms))
            m_connection.execute(m_sql->removeTerm, m_owner, term.path, term.value, before.GetName(), id);
    for (const auto& term : newTerms)
        if (!stays(term, oldTerms))
            m_connection.execute(m_sql->insertTerm, m_owner, term.path, term.value, after.GetName(), id);
}

} // namespace novix::engine
