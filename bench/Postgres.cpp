#include "Peer.h"

#ifndef ZEL_BENCH_POSTGRESQL

std::unique_ptr<Peer> startPostgres(size_t, std::string& missing)
{
    missing = "zelbench was built without libpq";
    return nullptr;
}

#else

#include "base/Files.h"
#include "base/Trace.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace
{

constexpr char kPrograms[] = "/usr/lib/postgresql/15/bin";
constexpr char kUser[] = "zelbench";
// PostgreSQL refuses to run as root, so a root bench runs it as the account that the package made for it.
constexpr char kAccount[] = "postgres";
constexpr auto kStartTimeout = std::chrono::seconds(60);

void require(bool holds, const std::string& what)
{
    if (!holds)
        throw std::runtime_error(what);
}

/// What an interruption must undo, kept where a signal handler can reach it without allocating.
struct Leftovers
{
    volatile pid_t process = 0;
    char folder[256] = {};
};
Leftovers g_leftovers;

// SIGPIPE too, for a bench whose output goes to a reader that has stopped.
constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void stopAndRemove(int signal)
{
    if (const pid_t process = g_leftovers.process; process > 0)
    {
        ::kill(process, SIGQUIT);
        ::waitpid(process, nullptr, 0);
    }
    if (const pid_t remover = ::fork(); remover == 0)
    {
        ::execl("/bin/rm", "rm", "-rf", g_leftovers.folder, nullptr);
        ::_exit(127);
    }
    else if (remover > 0)
        ::waitpid(remover, nullptr, 0);
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

/// While it lives, an interruption of the bench stops the server and removes the cluster's folder before the bench
/// ends as the signal says.
class Interruptions
{
public:
    explicit Interruptions(const std::string& folder)
    {
        require(folder.size() < sizeof g_leftovers.folder, "the temporary folder's path is too long");
        folder.copy(g_leftovers.folder, sizeof g_leftovers.folder - 1);
        for (const int signal : kInterruptions)
            std::signal(signal, stopAndRemove);
    }
    Interruptions(const Interruptions&) = delete;
    Interruptions& operator=(const Interruptions&) = delete;

    ~Interruptions()
    {
        for (const int signal : kInterruptions)
            std::signal(signal, SIG_DFL);
    }
};

/// The account that the server's programs run as: none but this one's own unless that is root.
struct Account
{
    uid_t uid;
    gid_t gid;

    static std::optional<Account> forServer()
    {
        if (::geteuid() != 0)
            return std::nullopt;
        const passwd* const entry = ::getpwnam(kAccount);
        require(entry != nullptr,
                vxFormat("the bench runs as root, and there is no account %s for PostgreSQL", kAccount));
        return Account{entry->pw_uid, entry->pw_gid};
    }
};

/// A private cluster in a temporary folder, reached on a Unix socket there and on no network address, with the
/// default durability (`fsync` and `synchronous_commit` on). The server stops when this ends, and when the bench dies;
/// an interruption also removes the folder.
class Cluster
{
public:
    explicit Cluster(size_t connections)
        : m_connections(connections), m_account(Account::forServer()), m_interruptions(m_folder.path())
    {
        if (m_account)
            require(::chown(m_folder.path().c_str(), m_account->uid, m_account->gid) == 0,
                    "cannot give the cluster's folder to " + std::string(kAccount));

        // ZEL orders text by its bytes, and so does the C locale.
        run({"initdb", "--pgdata", data(), "--username", kUser, "--auth", "trust", "--locale", "C", "--encoding",
             "UTF8"});
        start();
    }

    ~Cluster()
    {
        vxGuard("stopping PostgreSQL", [this] { stop(); });
    }

    std::string connectionText() const { return vxFormat("host=%s user=%s dbname=postgres", m_folder.path(), kUser); }

    /// Returns once the server accepts connections.
    void start()
    {
        launch({"postgres", "-D", data(), "-k", m_folder.path(), "-c", "listen_addresses=", "-c",
                vxFormat("max_connections=%u", m_connections)});
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        while (!ready())
        {
            if (::waitpid(m_server, nullptr, WNOHANG) != 0)
            {
                m_server = 0;
                g_leftovers.process = 0;
                throw std::runtime_error("PostgreSQL ended as it started:\n" + log());
            }
            if (std::chrono::steady_clock::now() > deadline)
            {
                ::kill(m_server, SIGQUIT);
                await();
                throw std::runtime_error("PostgreSQL did not start:\n" + log());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    /// A fast shutdown, as `pg_ctl stop` makes it: the sessions are ended and a checkpoint written.
    void stop()
    {
        if (m_server <= 0)
            return;
        ::kill(m_server, SIGINT);
        require(await() == 0, "PostgreSQL did not stop cleanly:\n" + log());
    }

    /// The server's processes: the postmaster and every process that it has started.
    std::vector<pid_t> processes() const
    {
        std::vector<pid_t> found{m_server};
        for (const auto& entry : std::filesystem::directory_iterator("/proc"))
        {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != name.npos)
                continue;
            std::string stat;
            try
            {
                stat = vxFileRead(entry.path() / "stat");
            }
            catch (const std::exception&)
            {
                continue; // it has ended meanwhile
            }
            // "PID (NAME) STATE PPID ...", and a name may hold spaces and parentheses.
            int parent = 0;
            if (std::sscanf(stat.c_str() + stat.rfind(')') + 1, " %*c %d", &parent) == 1 && parent == m_server)
                found.push_back(std::stoi(name));
        }
        return found;
    }

private:
    std::string data() const { return m_folder / "data"; }
    std::string logPath() const { return m_folder / "server.log"; }
    std::string log() const { return std::filesystem::exists(logPath()) ? vxFileRead(logPath()) : std::string(); }

    /// The server writes "ready" as the status line of its pid file once it accepts connections.
    bool ready() const
    {
        std::string pidFile;
        try
        {
            pidFile = vxFileRead(data() + "/postmaster.pid");
        }
        catch (const std::exception&)
        {
            return false;
        }
        return pidFile.find("\nready") != pidFile.npos;
    }

    void run(const std::vector<std::string>& arguments)
    {
        launch(arguments);
        require(await() == 0, arguments.front() + " failed:\n" + log());
    }

    void launch(const std::vector<std::string>& arguments)
    {
        // By its whole path, where the programs look for each other.
        const std::string program = std::string(kPrograms) + "/" + arguments.front();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto argument = arguments.begin() + 1; argument != arguments.end(); ++argument)
            argv.push_back(const_cast<char*>(argument->c_str()));
        argv.push_back(nullptr);

        const int output = ::open(logPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        require(output >= 0, "cannot write " + logPath());
        const pid_t bench = ::getpid();
        m_server = ::fork();
        if (m_server == 0)
            becomeServer(program, argv.data(), output, bench);
        ::close(output);
        require(m_server > 0, "cannot start " + program);
        g_leftovers.process = m_server;
    }

    [[noreturn]] void becomeServer(const std::string& program, char* const* argv, int output, pid_t bench) const
    {
        // A session of its own, so that a terminal's interruption reaches the bench, which stops it in order.
        ::setsid();
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        if (m_account &&
            (::setgroups(0, nullptr) != 0 || ::setgid(m_account->gid) != 0 || ::setuid(m_account->uid) != 0))
            ::_exit(126);
        // After the change of account, which clears it.
        ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
        if (::getppid() != bench || ::chdir(m_folder.path().c_str()) != 0)
            ::_exit(126);
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }

    /// Answers the exit status, or -1 when the process did not exit.
    int await()
    {
        int status = 0;
        ::waitpid(std::exchange(m_server, 0), &status, 0);
        g_leftovers.process = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    size_t m_connections;
    std::optional<Account> m_account;
    TempFolder m_folder;
    Interruptions m_interruptions;
    pid_t m_server = 0;
};

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Connection connect(const Cluster& cluster)
{
    Connection connection(PQconnectdb(cluster.connectionText().c_str()), PQfinish);
    require(PQstatus(connection.get()) == CONNECTION_OK,
            "cannot connect to PostgreSQL: " + std::string(PQerrorMessage(connection.get())));
    return connection;
}

Result check(PGconn* connection, PGresult* result)
{
    Result owned(result, PQclear);
    const ExecStatusType status = PQresultStatus(result);
    require(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN,
            "PostgreSQL refused: " + std::string(PQerrorMessage(connection)));
    return owned;
}

void execute(PGconn* connection, const std::string& sql)
{
    check(connection, PQexec(connection, sql.c_str()));
}

/// Takes the next notification, waiting for it.
void awaitNotification(PGconn* connection)
{
    while (true)
    {
        require(PQconsumeInput(connection) == 1, PQerrorMessage(connection));
        if (PGnotify* const notification = PQnotifies(connection))
        {
            PQfreemem(notification);
            return;
        }
        pollfd socket{PQsocket(connection), POLLIN, 0};
        require(::poll(&socket, 1, 10'000) == 1, "a listener heard nothing");
    }
}

// The table, and the indexes that the load either keeps or adds after it: one on each column, as the daemon keeps a
// term for each field and for each item of the tags, and a foreign key, since the daemon keeps a host from being
// deleted while another refers to it. The bench's work reads every column that the daemon's replies carry.
constexpr char kTable[] = "CREATE TABLE hosts (uid text NOT NULL, name text NOT NULL, address text, site text, "
                          "comments text, rank integer, parent text, tags text[] NOT NULL)";
constexpr char kIndexes[] = R"(
    ALTER TABLE hosts ADD PRIMARY KEY (uid);
    ALTER TABLE hosts ADD FOREIGN KEY (parent) REFERENCES hosts (uid);
    CREATE UNIQUE INDEX hosts_by_name ON hosts (name);
    CREATE INDEX hosts_by_address ON hosts (address);
    CREATE INDEX hosts_by_site ON hosts (site);
    CREATE INDEX hosts_by_comments ON hosts (comments);
    CREATE INDEX hosts_by_rank ON hosts (rank);
    CREATE INDEX hosts_by_parent ON hosts (parent);
    CREATE INDEX hosts_by_tags ON hosts USING gin (tags);)";
constexpr char kGetObject[] = "SELECT uid, name, address, site, comments, rank, parent, tags FROM hosts WHERE uid = $1";

constexpr struct
{
    const char *name, *sql;
} kStatements[] = {
    {"get", kGetObject},
    {"site", "SELECT uid, name, address, rank FROM hosts WHERE site = $1 ORDER BY name"},
    {"count", "SELECT count(*) FROM hosts WHERE site = $1"},
    // The deferred join: the offset is counted in the index of names alone, and only the page's rows are read.
    {"page", "SELECT h.uid, h.name, h.address FROM hosts h "
             "JOIN (SELECT name FROM hosts ORDER BY name LIMIT 20 OFFSET $1) page USING (name) ORDER BY h.name"},
    {"update", "UPDATE hosts SET rank = $1 WHERE uid = $2"},
};

/// What libpq's user does with a result: every value read.
size_t readAll(const PGresult* result)
{
    size_t size = 0;
    for (int row = 0; row < PQntuples(result); ++row)
        for (int column = 0; column < PQnfields(result); ++column)
        {
            benchmark::DoNotOptimize(PQgetvalue(result, row, column));
            size += static_cast<size_t>(PQgetlength(result, row, column));
        }
    return size;
}

// Each changed row goes to the channel of its site, as a live query of that site would hear it.
constexpr char kTellSite[] = R"(
    CREATE FUNCTION tell_site() RETURNS trigger LANGUAGE plpgsql AS $$
    BEGIN
        PERFORM pg_notify('hosts_' || NEW.site, row_to_json(NEW)::text);
        RETURN NULL;
    END $$;
    CREATE TRIGGER tell_site AFTER UPDATE ON hosts FOR EACH ROW EXECUTE FUNCTION tell_site();)";
constexpr char kStopTelling[] = "DROP TRIGGER tell_site ON hosts; DROP FUNCTION tell_site();";

class Postgres final : public Peer
{
public:
    explicit Postgres(size_t connections) : m_cluster(connections), m_connection(connect(m_cluster))
    {
        // The client's environment can change a session's settings (PGOPTIONS), and the comparison holds only for
        // durable commits.
        for (const char* setting : {"fsync", "synchronous_commit"})
        {
            const Result shown =
                check(m_connection.get(), PQexec(m_connection.get(), vxFormat("SHOW %s", setting).c_str()));
            require(std::string_view(PQgetvalue(shown.get(), 0, 0)) == "on",
                    vxFormat("PostgreSQL runs with %s off", setting));
        }
        execute(m_connection.get(), kTable);
    }

    void load(const Hosts& hosts) override
    {
        execute(m_connection.get(), kIndexes);
        copyAll(hosts);
    }

    void loadThenIndex(const Hosts& hosts) override
    {
        copyAll(hosts);
        execute(m_connection.get(), kIndexes);
    }

    void clear() override { execute(m_connection.get(), vxFormat("DROP TABLE hosts; %s", kTable)); }

    void settle() override
    {
        // So that the planner knows the table, and autovacuum does not visit it mid-run.
        execute(m_connection.get(), "VACUUM ANALYZE hosts");
        prepare();
    }

    void getObject(const Host& host) override
    {
        require(PQntuples(run("get", {host.uid}).get()) == 1, "PostgreSQL lost a host");
    }

    void readSite(const std::string& site) override { run("site", {site}); }
    void countSite(const std::string& site) override { run("count", {site}); }
    void readPage(size_t offset) override { run("page", {std::to_string(offset)}); }

    size_t select(const Query& query, const std::vector<std::string>& values) override
    {
        auto [statement, isNew] = m_queries.try_emplace(query.sql, vxFormat("query%u", m_queries.size()));
        if (isNew)
            check(m_connection.get(),
                  PQprepare(m_connection.get(), statement->second.c_str(), query.sql.c_str(), 0, nullptr));
        return static_cast<size_t>(PQntuples(run(statement->second.c_str(), values).get()));
    }

    void setRank(const Host& host, int rank) override { run("update", {std::to_string(rank), host.uid}); }

    Seconds saveToWatchers(int iterations, const Host& host, size_t watcherCount) override
    {
        execute(m_connection.get(), kTellSite);
        std::list<Connection> watchers;
        while (watchers.size() < watcherCount)
        {
            PGconn* const watcher = watchers.emplace_back(connect(m_cluster)).get();
            const std::string channel = "hosts_" + host.site;
            char* const quoted = PQescapeIdentifier(watcher, channel.c_str(), channel.size());
            execute(watcher, "LISTEN " + std::string(quoted));
            PQfreemem(quoted);
        }

        const Seconds time = measure(iterations, [&] {
            setRank(host, ++m_lastRank);
            for (const auto& watcher : watchers)
                awaitNotification(watcher.get());
        });
        watchers.clear();
        execute(m_connection.get(), kStopTelling);
        return time;
    }

    Seconds restart(const Host& host) override
    {
        const Seconds time = measure(1, [&] {
            m_connection.reset();
            m_cluster.stop();
            m_cluster.start();
            m_connection = connect(m_cluster);
            const char* const uid = host.uid.c_str();
            check(m_connection.get(),
                  PQexecParams(m_connection.get(), kGetObject, 1, nullptr, &uid, nullptr, nullptr, 0));
        });
        m_queries.clear();
        prepare();
        return time;
    }

    double memoryMiB() const override
    {
        double sum = 0;
        for (const pid_t process : m_cluster.processes())
            sum += pssMiB(process);
        return sum;
    }

private:
    void copyAll(const Hosts& hosts)
    {
        for (size_t i = 0; i < hosts.size();)
        {
            std::string rows;
            for (const size_t end = std::min(i + Hosts::kPerRequest, hosts.size()); i < end; ++i)
            {
                const Host& host = hosts.all()[i];
                // The tags hold neither commas, braces, quotes nor spaces, so the array needs no quoting.
                std::string tags;
                for (const auto& tag : host.tags)
                    tags += (tags.empty() ? "" : ",") + tag;
                rows += vxFormat("%s\t%s\t%s\t%s\t%s\t%d\t%s\t{%s}\n", host.uid, host.name, host.address, host.site,
                                 host.comments, host.rank, host.parent.empty() ? "\\N" : host.parent, tags);
            }
            copy(rows);
        }
    }

    void copy(const std::string& rows)
    {
        PGconn* const connection = m_connection.get();
        check(connection, PQexec(connection, "COPY hosts FROM STDIN"));
        require(PQputCopyData(connection, rows.data(), static_cast<int>(rows.size())) == 1 &&
                    PQputCopyEnd(connection, nullptr) == 1,
                PQerrorMessage(connection));
        check(connection, PQgetResult(connection));
        require(PQgetResult(connection) == nullptr, "COPY answered twice");
    }

    void prepare()
    {
        for (const auto& [name, sql] : kStatements)
            check(m_connection.get(), PQprepare(m_connection.get(), name, sql, 0, nullptr));
    }

    Result run(const char* statement, const std::vector<std::string>& values)
    {
        std::vector<const char*> texts;
        for (const auto& value : values)
            texts.push_back(value.c_str());
        PGconn* const connection = m_connection.get();
        PGresult* const result =
            PQexecPrepared(connection, statement, static_cast<int>(texts.size()), texts.data(), nullptr, nullptr, 0);
        Result owned = check(connection, result);
        benchmark::DoNotOptimize(readAll(result));
        return owned;
    }

    Cluster m_cluster;
    Connection m_connection;
    /// The statement prepared for each query's text.
    std::map<std::string, std::string> m_queries;
    int m_lastRank = 1000;
};

} // namespace

std::unique_ptr<Peer> startPostgres(size_t connections, std::string& missing)
{
    const std::string server = std::string(kPrograms) + "/postgres";
    if (::access(server.c_str(), X_OK) != 0)
    {
        missing = server + " is not installed";
        return nullptr;
    }
    return std::make_unique<Postgres>(connections);
}

#endif
