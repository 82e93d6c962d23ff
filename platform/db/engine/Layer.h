#pragma once

#include "db/engine/LookupFilters.h"
#include "db/engine/RecentRow.h"
#include "db/engine/Sqlite.h"
#include "db/engine/Stored.h"

#include <map>
#include <memory>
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

/// One row of an index, in the order of the file's: term, name, row. The term and the name are those of an object
/// that outlives it.
struct IndexRow
{
    const Term* term;
    const std::string* name;
    Id id;

    friend bool operator<(const IndexRow& left, const IndexRow& right)
    {
        return std::tie(*left.term, *left.name, left.id) < std::tie(*right.term, *right.name, right.id);
    }
};

/// Changes to the index of a layer, gathered from many objects so that many rows go in one statement.
/// The objects that they come from must outlive them.
class IndexChanges
{
public:
    void add(Id id, const Stored* before, const Stored* after);

private:
    friend class Layer;

    /// How many rows each path gains.
    std::map<PathKey, std::int64_t> countsOf() const;

    std::vector<IndexRow> m_removed;
    std::vector<IndexRow> m_added;
};

/// The rows of one owner, with their index: the saved state in the file, or one session's draft in memory.
/// Both kinds have the same tables, so that one piece of SQL serves either.
class Layer
{
public:
    static constexpr char kSavedSchema[] = "main";
    static constexpr char kDraftSchema[] = "drafts";

    static void createTables(Connection& connection, const char* schema);
    /// Adds the counts to a file that was made without them; recount() fills them.
    static void createCounts(Connection& connection);

    Layer(Connection& connection, const COMISchemaClassMgr& classes, Owner owner);

    Connection& connection() const { return m_connection; }
    const COMISchemaClassMgr& classes() const { return m_classes; }
    Owner owner() const { return m_owner; }
    const char* schema() const { return m_owner == kSaved ? kSavedSchema : kDraftSchema; }
    /// Where the saved layer finds who holds a UID.
    const LinkPaths& links() const { return *m_links; }

    /// The row must exist.
    CObj load(Id id, const ReferenceFilter& isAbsent = {}) const;
    std::optional<Row> find(std::string_view uid, const ReferenceFilter& isAbsent = {}) const;
    bool has(std::string_view uid) const;
    /// The class of the object of that UID, or null for none: only the start of its body is read.
    const CClassDefinition* classOf(std::string_view uid) const;
    std::optional<Id> idOf(std::string_view table, std::string_view name) const;
    Id lastId() const;

    /// Hands the rows that have the term to `visit`, until that answers false.
    void forEachWith(const Term& term, const std::function<bool(Id)>& visit) const;

    /// How many rows have the term, counting no further than `limit`.
    std::int64_t count(const Term& term, std::int64_t limit) const;

    /// How many saved objects the table of that key has, or how many saved rows of the index the path has.
    std::int64_t counted(PathKey tableOrPath) const;
    /// Counts them anew.
    void recount();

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

    /// Builds the index anew, from the objects as they read under today's classes. Tells `progress` how many objects
    /// are indexed, every kObjectsPerProgress and at the end.
    static constexpr std::int64_t kObjectsPerProgress = 10'000;
    void reindex(const std::function<void(std::int64_t indexed)>& progress = {});

private:
    struct Statements;

    bool mayHaveUid(std::string_view uid) const;
    void addToFilters(const Stored& stored, bool isNew);

    std::optional<Id> rowNamed(PathKey table, std::string_view name) const;
    CObj read(const Statement& row, const ReferenceFilter& isAbsent) const;
    void insertTerms(std::span<const IndexRow> rows);
    void addToCounts(const std::map<PathKey, std::int64_t>& changes);

    Connection& m_connection;
    const COMISchemaClassMgr& m_classes;
    Owner m_owner;
    const Statements* m_sql;
    /// Only for the saved rows.
    std::shared_ptr<const LinkPaths> m_links;

    mutable RecentRow m_recent;
    /// The counts read since the settled state `m_countsIn`.
    mutable std::map<PathKey, std::int64_t> m_counts;
    mutable std::int64_t m_countsIn = -1;
    /// Only for the saved rows: the classes of those that classOf() found, kept across saves: a load's hosts refer to
    /// the same parents from one save to the next, each of whose UIDs would be a look-up at random in the file. A write
    /// forgets the class of what it changes; a new row has none here, for no look-up that found nothing is kept. In a
    /// load of 10,000 hosts, nine in ten of which refer to another, the updates run 23% fewer instructions, the
    /// daemon 4% fewer.
    static constexpr size_t kMostKnownClasses = 10'000;
    mutable TextMap<const CClassDefinition*> m_knownClasses;
    /// Only for the saved rows.
    mutable LookupFilters m_filters;
};

} // namespace novix::engine
