#include "db/engine/DatabaseFile.h"

#include "base/Files.h"
#include "base/Trace.h"
#include "db/engine/Failure.h"
#include "db/engine/Layer.h"

#include <malloc.h>

#include <filesystem>

namespace novix::engine
{

namespace
{

constexpr std::int64_t kApplicationId = 0x5A454C31;
// Format 1 had no counts of the objects and of the rows of the index.
constexpr std::int64_t kFormatWithoutCounts = 1;
// Format 2 indexed every reference under a link path too, not only those in owned objects.
constexpr std::int64_t kFormatWithAllLinks = 2;
constexpr std::int64_t kFormatVersion = 3;
static_assert(kFormatWithoutCounts < kFormatWithAllLinks && kFormatWithAllLinks < kFormatVersion);

// Drafts and row numbers are kept in this process, so no other may write. The exclusive mode sees to that, and spares
// every read its system calls.
constexpr char kTakeFile[] = "PRAGMA main.locking_mode = EXCLUSIVE";

// The cache holds 32 MiB of pages: over 100,000 hosts, the objects (19 MiB) and the terms that the reads visit. A
// site's 1,000 rows then cost no read of the file after the first turn, where 16 MiB made 430 of them (the least of ten
// turns of 100 sites: 4.6 to 3.9 ms of the daemon's time a site). The daemon's memory with all hosts: 32 to 49 MiB.
constexpr char kSettings[] = R"(
    PRAGMA main.journal_mode = WAL;
    PRAGMA main.synchronous = FULL;
    PRAGMA main.cache_size = -32768;
    PRAGMA main.journal_size_limit = 33554432;
    PRAGMA automatic_index = OFF;
    ATTACH ':memory:' AS drafts;
    PRAGMA drafts.auto_vacuum = INCREMENTAL;
    PRAGMA drafts.journal_mode = MEMORY;
)";

int g_pagesPerCheckpoint = kPagesPerCheckpoint;

std::string emptyDatabase()
{
    Connection connection(":memory:");
    connection.executeScript(vxFormat("PRAGMA application_id = %d; PRAGMA user_version = %d;"
                                      "CREATE TABLE indexed_classes (fingerprint INTEGER NOT NULL);"
                                      "INSERT INTO indexed_classes VALUES (0);",
                                      kApplicationId, kFormatVersion));
    Layer::createTables(connection, Layer::kSavedSchema);
    return connection.serialize();
}

/// Answers the file's format.
std::int64_t checkFormat(Connection& connection, const std::string& path)
{
    if (connection.integer("PRAGMA application_id") != kApplicationId)
        fail(NOVI_E_STORAGE, "The file %s is not a management database, or is damaged", path);
    const auto version = connection.integer("PRAGMA user_version");
    if (version < kFormatWithoutCounts || version > kFormatVersion)
        fail(NOVI_E_STORAGE, "The database file %s has the unknown format %d", path, version);
    return version;
}

/// Builds the index of the file anew, and says how far it has come.
void reindex(Connection& connection, const std::string& path, const COMISchemaClassMgr& classes)
{
    const auto all = connection.integer("SELECT count(*) FROM main.objects");
    Layer(connection, classes, kSaved).reindex([&](std::int64_t indexed) {
        ZEL_TRACE(2, "The database file %s: %d of its %d objects indexed", path, indexed, all);
    });
}

/// Brings what the file's format lacks or has in another form, and changes nothing else in it.
void upgrade(Connection& connection, const std::string& path, std::int64_t format, const COMISchemaClassMgr& classes)
{
    ZEL_TRACE(2, "The database file %s is of format %d: indexing its objects anew for format %d", path, format,
              kFormatVersion);
    connection.transact([&] {
        if (format == kFormatWithoutCounts)
            Layer::createCounts(connection);
        reindex(connection, path, classes);
        connection.executeScript(vxFormat("PRAGMA user_version = %d", kFormatVersion));
    });
    ZEL_TRACE(2, "The database file %s is of format %d now", path, kFormatVersion);
}

/// Covers all that decides how a stored object reads and what is indexed of it.
std::int64_t fingerprintOf(const COMISchemaClassMgr& classes)
{
    std::string description;
    for (const auto& [name, definition] : classes.GetClasses())
    {
        description += vxFormat("\n%s:%s@%s", name, definition.baseName, definition.table);
        for (const auto& field : definition.fields)
            description +=
                vxFormat(" %s/%d%d%d/%s", field.name, field.type, field.isContainer, field.isWeak, field.className);
    }
    return tableKey(description);
}

} // namespace

void createDatabaseFileIfMissing(const std::string& path)
{
    try
    {
        if (std::filesystem::exists(path))
            return;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The log of a database that was removed must not be replayed into the new one.
        vxFileRemove(path + "-wal");
        vxFileRemove(path + "-journal");
        vxFileReplace(path, emptyDatabase());
    }
    catch (const std::system_error& error)
    {
        fail(NOVI_E_STORAGE, "The database file %s cannot be made: %s", path, error.what());
    }
}

void openDatabaseFile(Connection& connection, const std::string& path, const COMISchemaClassMgr& classes)
{
    connection.executeScript(kTakeFile);
    const auto format = checkFormat(connection, path);
    const auto indexedClasses = connection.integer("SELECT fingerprint FROM indexed_classes");
    connection.executeScript(kSettings);
    connection.checkpointEvery(g_pagesPerCheckpoint);
    Layer::createTables(connection, Layer::kDraftSchema);

    if (format != kFormatVersion)
        upgrade(connection, path, format, classes);
    if (const auto fingerprint = fingerprintOf(classes); fingerprint != indexedClasses)
    {
        ZEL_TRACE(2, "The classes of the database file %s have changed: indexing its objects anew", path);
        connection.transact([&] {
            reindex(connection, path, classes);
            connection.execute("UPDATE indexed_classes SET fingerprint = ?", fingerprint);
        });
    }
    connection.trustFile();
}

void setPagesPerCheckpoint(int pages)
{
    g_pagesPerCheckpoint = pages;
}

void releaseDraftMemory(Connection& connection)
{
    connection.inDrafts([&] { connection.executeScript("PRAGMA drafts.incremental_vacuum"); });
    ::malloc_trim(0);
}

} // namespace novix::engine
