/*
 * Writes a SQLite database through the gathering file system, reads it back through the default
 * one and expects the same summary of its rows. The writing connection closes at the end of its
 * own block, before the second one opens the file.
 */
#include "db/engine/GatheringVfs.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace
{

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

Database open(const std::string& path, const char* vfs)
{
    sqlite3* handle = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs), SQLITE_OK);
    return {handle, sqlite3_close};
}

void execute(sqlite3* database, const std::string& sql)
{
    ASSERT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
}

std::string text(sqlite3* database, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(database, sql, -1, &statement, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The text belongs to the statement, so it is copied before sqlite3_finalize.
    std::string value(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return value;
}

} // namespace

// Commits of many pages, rows that grow past the most written at once, pages of the log written again, a checkpoint
// and the log left behind: the plain file system finds in the files what was written through the gathering one.
TEST(GatheringFiles, HandDownEveryWriteInItsOrder)
{
    const TempFolder folder;
    const std::string path = folder / "rows.sqlite";
    constexpr char kSummary[] = "SELECT count(*) || ' ' || sum(length(body)) || ' ' || "
                                "group_concat(substr(body, 1 + key % 997, 8) || key, ',') FROM rows";
    std::string written;
    {
        const Database database = open(path, novix::engine::gatheringVfs());
        // Closing the last connection would otherwise checkpoint the log and delete it, and the
        // second connection would have no log to read.
        sqlite3_db_config(database.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // A cache of 20 pages makes SQLite write changed pages to the log before the commit, so a
        // page can go there more than once in a transaction.
        execute(database.get(), "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; "
                                "PRAGMA synchronous = FULL; PRAGMA cache_size = 20; "
                                "CREATE TABLE rows (key INTEGER PRIMARY KEY, body BLOB)");
        for (int round = 0; round < 6; ++round)
        {
            execute(database.get(), "BEGIN");
            // 7 and 300 share no factor, so each round writes every key once but out of order: 0,
            // 7, 14, and 43 gives 1. Six rows a round get 200000 bytes; in round 5 the others
            // range from 100 to 1595.
            for (int key = 0; key < 300; ++key)
                execute(database.get(), "INSERT OR REPLACE INTO rows VALUES (" + std::to_string(key * 7 % 300) +
                                            ", randomblob(" +
                                            std::to_string(key % 50 == round ? 200000 : 100 + key * round) + "))");
            execute(database.get(), "COMMIT");
            if (round == 3)
                execute(database.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
        }
        written = text(database.get(), kSummary);
    }
    const Database database = open(path, nullptr);
    EXPECT_EQ(text(database.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(text(database.get(), kSummary), written);
}
