#pragma once

#include "Hosts.h"
#include "Measure.h"
#include "support/TempFolder.h"

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

/// The round trip of a 300-byte line to another process over a Unix socket.
Seconds measureEcho(int iterations);

/// The daemon's work, done in-process on an ordinary SQLite table with the same durability and cache, an index on
/// each column, and the tags in a table of their own, in the order of the daemon's terms: by value, and then by name.
class PlainTable
{
public:
    PlainTable();

    void load(const Hosts& hosts);
    void readSite(const std::string& site);
    void countSite(const std::string& site);
    void readPage(size_t offset);
    void setRank(const Host& host, int rank);

private:
    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

    Statement prepare(const char* sql);
    void execute(const char* sql);
    /// Reads every column of every row.
    void run(const Statement& statement, std::initializer_list<std::string_view> values);

    TempFolder m_folder;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> m_database;
    Statement m_insert, m_insertTag, m_site, m_count, m_page, m_update;
};
