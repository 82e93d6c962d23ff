/*
 * Measures two floors to set the daemon's times against: a bare round trip between processes, and
 * the same table work done in-process by SQLite. The echo forks a child that sends back what it
 * reads. The table's constructor creates the schema and prepares the lasting statements, and load
 * must fill the tables before the reads and updates find anything. Every statement after the
 * schema goes through run, which binds, steps and resets it.
 */
#include "Floors.h"

#include "base/ScopeExit.h"

#include <sqlite3.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace
{

void require(bool holds, const char* what)
{
    if (!holds)
        throw std::runtime_error(what);
}

sqlite3* createHostsTable(const std::string& path)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // WAL with synchronous = FULL syncs the log at each commit, which is what makes a commit
    // durable. A negative cache size counts KiB, so -16384 is 16 MiB.
    const int status = sqlite3_exec(database, R"(
        PRAGMA journal_mode = WAL;
        PRAGMA synchronous = FULL;
        PRAGMA cache_size = -16384;
        CREATE TABLE hosts (uid TEXT PRIMARY KEY, name TEXT UNIQUE, address TEXT, site TEXT, comments TEXT,
                            rank INTEGER, parent TEXT);
        CREATE INDEX hosts_by_address ON hosts (address);
        CREATE INDEX hosts_by_site ON hosts (site, name);
        CREATE INDEX hosts_by_comments ON hosts (comments);
        CREATE INDEX hosts_by_rank ON hosts (rank);
        CREATE INDEX hosts_by_parent ON hosts (parent);
        CREATE TABLE host_tags (tag TEXT, name TEXT, PRIMARY KEY (tag, name)) WITHOUT ROWID;)",
                                    nullptr, nullptr, nullptr);
    require(status == SQLITE_OK, sqlite3_errmsg(database));
    return database;
}

} // namespace

Seconds measureEcho(int iterations)
{
    int ends[2];
    require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "cannot make a socket pair");
    char line[300] = {};
    constexpr ssize_t kSize = sizeof line;

    const pid_t peer = ::fork();
    if (peer == 0)
    {
        ::close(ends[0]);
        // Ends when the parent closes its end and read returns 0. The child must have closed its
        // own copy of ends[0] by then, or it would hold the socket open itself and wait forever.
        while (::read(ends[1], line, kSize) == kSize && ::write(ends[1], line, kSize) == kSize)
            ;
        ::_exit(0);
    }
    ::close(ends[1]);
    // The close must come before waitpid: the child exits at the end of its input, so the other
    // order would leave both processes waiting.
    const ScopeExit end([&] {
        ::close(ends[0]);
        ::waitpid(peer, nullptr, 0);
    });

    return measure(iterations, [&] {
        require(::write(ends[0], line, kSize) == kSize && ::read(ends[0], line, kSize) == kSize, "the echo broke off");
    });
}

PlainTable::PlainTable()
    : m_database(createHostsTable(m_folder / "plain.sqlite"), sqlite3_close),
      m_insert(prepare("INSERT INTO hosts VALUES (?, ?, ?, ?, ?, ?, ?)")),
      m_insertTag(prepare("INSERT INTO host_tags VALUES (?, ?)")),
      m_site(prepare("SELECT uid, name, address, rank FROM hosts WHERE site = ? ORDER BY name")),
      m_count(prepare("SELECT count(*) FROM hosts WHERE site = ?")),
      m_page(prepare("SELECT uid, name, address FROM hosts ORDER BY name LIMIT 20 OFFSET ?")),
      m_update(prepare("UPDATE hosts SET rank = ? WHERE uid = ?"))
{}

void PlainTable::load(const Hosts& hosts)
{
    // The inner loop advances i, so 2,500 hosts make transactions of 1000, 1000 and 500, and no
    // hosts make none.
    for (size_t i = 0; i < hosts.size();)
    {
        execute("BEGIN");
        for (const size_t end = std::min(i + Hosts::kPerRequest, hosts.size()); i < end; ++i)
        {
            const Host& host = hosts.all()[i];
            run(m_insert,
                {host.uid, host.name, host.address, host.site, host.comments, std::to_string(host.rank), host.parent});
            for (const auto& tag : host.tags)
                run(m_insertTag, {tag, host.name});
        }
        execute("COMMIT");
    }
}

void PlainTable::readSite(const std::string& site)
{
    run(m_site, {site});
}

void PlainTable::countSite(const std::string& site)
{
    run(m_count, {site});
}

void PlainTable::readPage(size_t offset)
{
    run(m_page, {std::to_string(offset)});
}

void PlainTable::setRank(const Host& host, int rank)
{
    run(m_update, {std::to_string(rank), host.uid});
}

PlainTable::Statement PlainTable::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    require(sqlite3_prepare_v2(m_database.get(), sql, -1, &statement, nullptr) == SQLITE_OK, sql);
    return {statement, sqlite3_finalize};
}

void PlainTable::execute(const char* sql)
{
    run(prepare(sql), {});
}

void PlainTable::run(const Statement& statement, std::initializer_list<std::string_view> values)
{
    int index = 0;
    // SQLITE_STATIC keeps the pointers without a copy, so the values must live until the stepping
    // is over; the callers' temporaries last for the whole call. A rank is bound as text too, and
    // its column's INTEGER affinity turns it into a number.
    for (const auto value : values)
        sqlite3_bind_text(statement.get(), ++index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);

    std::vector<std::string> cells;
    while (sqlite3_step(statement.get()) == SQLITE_ROW)
        for (int column = 0; column < sqlite3_column_count(statement.get()); ++column)
            cells.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column)));
    // sqlite3_reset repeats the error of a failed step, so this check covers the loop above as
    // well.
    require(sqlite3_reset(statement.get()) == SQLITE_OK, sqlite3_sql(statement.get()));
}
