#pragma once

#include "db/engine/Body.h"
#include "db/engine/KeyFilter.h"
#include "db/engine/Sqlite.h"
#include "db/engine/Terms.h"

#include <optional>
#include <span>
#include <tuple>

namespace novix::engine
{

struct Row
{
    Id id;
    CObj object;
};

/// An object in the form in which a layer holds it.
struct Stored
{
    std::string uid;
    std::string name;
    PathKey table = 0;
    std::string body;
    std::vector<Term> terms;
};

/// Without the body, it is enough to take the object's rows out of the index.
Stored storedOf(const CObj& object, bool withBody = true);

CObj readObject(std::string_view uid, std::string_view name, std::string_view body, const COMISchemaClassMgr& classes,
                const ReferenceFilter& isAbsent);

/// Changes to the index of a layer, gathered from many objects so that many rows go in one statement.
/// The objects that they come from must outlive them.
class IndexChanges
{
public:
    void add(Id id, const Stored* before, const Stored* after);

private:
    friend class Layer;

    struct Entry
    {
        const Term* term;
        const std::string* name;
        Id id;
    };

    std::vector<Entry> m_removed;
    std::vector<Entry> m_added;
};

/// The rows of one owner, with their index: the saved state in the file, or one session's draft in memory.
/// Both kinds have the same tables, so that one piece of SQL serves either.
class Layer
{
public:
    static constexpr char kSavedSchema[] = "main";
    static constexpr char kDraftSchema[] = "drafts";

    static void createTables(Connection& connection, const char* schema);

    Layer(Connection& connection, const COMISchemaClassMgr& classes, Owner owner);

    Connection& connection() const { return m_connection; }
    const COMISchemaClassMgr& classes() const { return m_classes; }
    Owner owner() const { return m_owner; }
    const char* schema() const { return m_owner == kSaved ? kSavedSchema : kDraftSchema; }

    /// The row must exist.
    CObj load(Id id, const ReferenceFilter& isAbsent = {}) const;
    std::optional<Row> find(std::string_view uid, const ReferenceFilter& isAbsent = {}) const;
    bool has(std::string_view uid) const;
    std::optional<Id> idOf(std::string_view table, std::string_view name) const;
    Id lastId() const;

    /// Hands the rows that have the term to `visit`, until that answers false.
    void forEachWith(const Term& term, const std::function<bool(Id)>& visit) const;

    /// How many rows have the term, counting no further than `limit`.
    std::int64_t count(const Term& term, std::int64_t limit) const;

    /// Turns the row that holds `before` into one that holds `after`. A null object stands for no row.
    void write(Id id, const CObj& before, const CObj& after);
    void write(Id id, const Stored* before, const Stored* after);

    /// Like write(), but leaves the index to writeIndex().
    void writeObject(Id id, const Stored* before, const Stored* after);
    /// Like writeObject() for new rows, many a statement. Its failure ends the open transaction, so it belongs in one
    /// that a failure undoes whole, not in a savepoint.
    void insertObjects(std::span<const std::pair<Id, const Stored*>> rows);
    void writeIndex(IndexChanges& changes);

    void clear();

    /// Builds the index anew, from the objects as they read under today's classes.
    void reindex();

private:
    struct Statements;

    /// The UIDs and the names that the rows may hold.
    struct Filters
    {
        KeyFilter uids;
        KeyFilter names;
    };

    /// Only for the saved rows, which no other process writes; null when the look-up must ask the file.
    const Filters* filters() const;
    void addToFilters(const Stored& stored, bool isNew);

    CObj read(const Statement& row, const ReferenceFilter& isAbsent) const;
    CObj readRecent(const ReferenceFilter& isAbsent) const;
    void insertTerms(std::span<const IndexChanges::Entry> entries);
    template <class Entry, class Bind>
    void insertRows(std::span<const std::string> inserts, std::span<const Entry> entries, const Bind& bind);

    Connection& m_connection;
    const COMISchemaClassMgr& m_classes;
    Owner m_owner;
    const Statements* m_sql;

    /// The last UID that find() looked for, the row that it found, if any, and the settled state of the connection
    /// then. An update asks for its UID once to check the object and again to write it, looks up the object's name,
    /// and its save reads the row once more; only a change of that state can alter the answer. The row is kept as it is
    /// stored, and read anew each time, for what it reads as depends on the classes and on the filter of the call.
    struct Recent
    {
        std::int64_t in = -1;
        std::string uid;
        bool isFound = false;
        Id id = 0;
        Owner owner = kSaved;
        PathKey table = 0;
        std::string name;
        std::string body;
    };
    mutable Recent m_recent;

    /// Most UIDs and names that a load looks for are new, and the filters answer for those without a read of the file.
    /// They are made once the look-ups that found nothing in the file have cost about as much, and again once they are
    /// full.
    mutable std::optional<Filters> m_filters;
    mutable bool m_isUnfiltered = false;
    mutable std::int64_t m_misses = 0;
    mutable std::int64_t m_missesWeighed = 0;
};

} // namespace novix::engine
