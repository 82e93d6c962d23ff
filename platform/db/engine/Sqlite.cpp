/*
 * Wraps SQLite for one database file. A Connection prepares a statement or takes it from its
 * cache, the Statement binds parameters from left to right and steps through the rows, and
 * failures pass through Connection::check, which turns them into exceptions. SQL can call back
 * into C++ objects that are bound as pointers; what such a call throws waits in the connection
 * until check throws it again. Once check has seen damage to the file, transact refuses to start
 * and closing leaves the log alone. The handle is opened without a mutex, so two threads must not
 * use one connection at the same time.
 */
#include "db/engine/Sqlite.h"

#include "base/ScopeExit.h"
#include "db/engine/Failure.h"
#include "db/engine/GatheringVfs.h"

#include <cstring>
#include <endian.h>
#include <sqlite3.h>

namespace novix::engine
{

namespace
{

constexpr size_t kMaxCachedStatements = 200;
// SQLite hands a bound pointer back only under the type name it was bound with, and compares the
// names when it is read. Binding and reading must therefore share these constants, which also have
// to outlive the statements.
constexpr char kRowFunctionType[] = "RowFunction";
constexpr char kIdSetType[] = "IdSet";

/// SQLite takes a null pointer for NULL, not for an empty text.
const char* dataOf(std::string_view text)
{
    return text.empty() ? "" : text.data();
}

// Has to encode a key just as bindNext(const Key&) does, because SQL compares the two. A key
// without a value sets no result, which SQLite takes for NULL.
void setResult(sqlite3_context* context, const Key& key)
{
    if (const auto* number = std::get_if<std::int64_t>(&key))
        sqlite3_result_int64(context, *number);
    else if (const auto* text = std::get_if<std::string>(&key))
        sqlite3_result_text64(context, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    else if (const auto* large = std::get_if<std::uint64_t>(&key))
    {
        const std::uint64_t bytes = htobe64(*large);
        sqlite3_result_blob(context, &bytes, sizeof bytes, SQLITE_TRANSIENT);
    }
}

void callContains(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* ids = static_cast<const IdSet*>(sqlite3_value_pointer(arguments[0], kIdSetType));
    sqlite3_result_int(context, ids->contains(sqlite3_value_int64(arguments[1])));
}

// The option is a negative one, so switching the checkpoint on passes 0.
void setCheckpointOnClose(sqlite3* handle, bool isOn)
{
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, isOn ? 0 : 1, nullptr);
}

std::function<int()> g_callFault;

int faultOfCall()
{
    return g_callFault ? g_callFault() : SQLITE_OK;
}

} // namespace

void setCallFault(std::function<int()> fault)
{
    g_callFault = std::move(fault);
}

Statement::Statement(Connection& connection, std::shared_ptr<sqlite3_stmt> handle)
    : m_connection(&connection), m_handle(std::move(handle))
{}

// A statement that was moved from has no handle. The reset lets a cached statement run again, and
// clearing the bindings drops pointers to borrowed values and makes every parameter NULL for the
// next run.
Statement::~Statement()
{
    if (!m_handle)
        return;
    sqlite3_reset(m_handle.get());
    sqlite3_clear_bindings(m_handle.get());
}

bool Statement::step()
{
    int result = faultOfCall();
    if (result == SQLITE_OK)
        result = sqlite3_step(m_handle.get());
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        m_connection->check(result);
    return result == SQLITE_ROW;
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_handle.get(), column);
}

std::string_view Statement::bytes(int column) const
{
    // The data is asked for before its size, because SQLite may convert the value on the first
    // call and so change its length.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_handle.get(), column));
    return {data, static_cast<size_t>(sqlite3_column_bytes(m_handle.get(), column))};
}

Key Statement::key(int column) const
{
    switch (sqlite3_column_type(m_handle.get(), column))
    {
    case SQLITE_INTEGER:
        return integer(column);
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB:
        // Only a blob of exactly eight bytes is read as a large number; one of any other size
        // comes back as text. The bytes are copied out because the blob need not be aligned.
        if (const auto big = bytes(column); big.size() == sizeof(std::uint64_t))
        {
            std::uint64_t number;
            std::memcpy(&number, big.data(), sizeof number);
            return be64toh(number);
        }
        [[fallthrough]];
    default:
        return std::string(bytes(column));
    }
}

void Statement::bindNext(std::int64_t value)
{
    m_connection->check(sqlite3_bind_int64(m_handle.get(), ++m_bound, value));
}

void Statement::bindNext(std::string_view text)
{
    m_connection->check(sqlite3_bind_text64(m_handle.get(), ++m_bound, dataOf(text), text.size(),
                                            m_isBorrowing ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindNext(Blob blob)
{
    m_connection->check(sqlite3_bind_blob64(m_handle.get(), ++m_bound, dataOf(blob.bytes), blob.bytes.size(),
                                            m_isBorrowing ? SQLITE_STATIC : SQLITE_TRANSIENT));
}

// A key without a value binds nothing but still counts its place, so that the next value meets its
// own question mark. The parameter is NULL then, since the last run cleared its bindings.
void Statement::bindNext(const Key& key)
{
    if (const auto* number = std::get_if<std::int64_t>(&key))
        bindNext(*number);
    else if (const auto* text = std::get_if<std::string>(&key))
        bindNext(*text);
    else if (const auto* large = std::get_if<std::uint64_t>(&key))
    {
        // A blob sorts after every integer, and big-endian blobs sort as their numbers do.
        const std::uint64_t bytes = htobe64(*large);
        // Copied even when the statement borrows its values, because these bytes are a local
        // variable.
        m_connection->check(sqlite3_bind_blob64(m_handle.get(), ++m_bound, &bytes, sizeof bytes, SQLITE_TRANSIENT));
    }
    else
        ++m_bound;
}

// Only the address is bound, with no destructor, so the function must live until the run is over.
void Statement::bindNext(const RowFunction* function)
{
    m_connection->check(
        sqlite3_bind_pointer(m_handle.get(), ++m_bound, const_cast<RowFunction*>(function), kRowFunctionType, nullptr));
}

void Statement::bindNext(const IdSet* ids)
{
    m_connection->check(sqlite3_bind_pointer(m_handle.get(), ++m_bound, const_cast<IdSet*>(ids), kIdSetType, nullptr));
}

Connection::Connection(std::string path) : m_path(std::move(path))
{
    // Without the statistics, an allocation takes no mutex. It has no effect once SQLite is in use.
    [[maybe_unused]] static const int kConfigured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

    // The destructor does not run when a constructor throws, and SQLite mostly gives a handle even
    // when opening fails, so this guard has to close it.
    ScopeExit closeOnFailure([&] { close(); });
    check(sqlite3_open_v2(m_path.c_str(), &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, gatheringVfs()));
    setCheckpointOnClose(m_handle, false);

    // SQLITE_DIRECTONLY keeps triggers and views in the database's schema from calling these
    // functions.
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    check(sqlite3_create_function(m_handle, "apply", 3, kFlags, this, callRowFunction, nullptr, nullptr));
    check(sqlite3_create_function(m_handle, "contains", 2, kFlags, nullptr, callContains, nullptr, nullptr));
    closeOnFailure.dismiss();
}

Connection::~Connection()
{
    close();
}

void Connection::close() noexcept
{
    // The cached statements go first. sqlite3_close_v2 then lets the handle linger until
    // statements still held elsewhere are finalized, and a second close passes null, which does
    // nothing.
    m_statements.clear();
    sqlite3_close_v2(std::exchange(m_handle, nullptr));
}

Statement Connection::query(const Sql& sql)
{
    // Marked as generated, so that an SQL error is reported as a bad condition and not as a
    // storage failure.
    Statement statement = prepare(sql.text(), true);
    for (const auto& parameter : sql.parameters())
        std::visit([&](const auto& value) { statement.bind(value); }, parameter);
    return statement;
}

void Connection::executeScript(const std::string& sql)
{
    const int fault = faultOfCall();
    check(fault != SQLITE_OK ? fault : sqlite3_exec(m_handle, sql.c_str(), nullptr, nullptr, nullptr));
}

void Connection::transact(const std::function<void()>& work)
{
    if (m_isDamaged)
        fail(NOVI_E_STORAGE, "The database file %s is damaged, and is no longer written to", m_path);

    // SQLite does not nest transactions, so this fails when one is open. The guards are set up
    // only afterwards, and such a failure therefore does not roll back the outer transaction.
    execute("BEGIN");
    bool isCommitting = false;
    // Guards run in reverse order: undo rolls back first, and only then does this one write,
    // outside any transaction. It acts only when COMMIT itself failed, not when the work did.
    ScopeExit spoil([&] {
        if (isCommitting && !m_isDamaged)
            overwriteFailedCommit();
    });
    ScopeExit undo([&] { rollBack(); });
    work();
    isCommitting = true;
    execute("COMMIT");
    undo.dismiss();
    spoil.dismiss();
}

bool Connection::rollBack() noexcept
{
    // After some failures SQLite has already rolled back.
    if (m_handle && !sqlite3_get_autocommit(m_handle))
        vxGuard("rolling back a transaction", [&] { execute("ROLLBACK"); });
    // Autocommit is on exactly when no transaction is open, so the answer comes from the state
    // itself and not from how the ROLLBACK went.
    return !m_handle || sqlite3_get_autocommit(m_handle) != 0;
}

std::int64_t Connection::settledState() const
{
    // The count of changed rows only grows, and a rollback does not lower it. If it is 7 here and
    // a transaction changes two rows and is undone, it stays 9, and state 7 counts as changed.
    return m_handle && sqlite3_get_autocommit(m_handle) ? sqlite3_total_changes64(m_handle) : -1;
}

bool Connection::isUnchangedSince(std::int64_t state) const
{
    return state >= 0 && m_handle && sqlite3_total_changes64(m_handle) == state;
}

bool Connection::isWritingFile() const
{
    // Asks about the main schema alone, so writes to temporary or attached databases do not count.
    return m_handle && sqlite3_txn_state(m_handle, "main") == SQLITE_TXN_WRITE;
}

void Connection::inDrafts(const std::function<void()>& work)
{
    // Puts back the earlier value instead of false, so that a nested call does not end the outer
    // one's scope, even when the work throws.
    const ScopeExit restore([&, wasInDrafts = std::exchange(m_isInDrafts, true)] { m_isInDrafts = wasInDrafts; });
    work();
}

void Connection::overwriteFailedCommit()
{
    // When only the sync failed, the whole commit is in the log, where the recovery from a crash would find it.
    // The next write takes its place there, even one that changes nothing.
    executeScript(vxFormat("PRAGMA user_version = %d", integer("PRAGMA user_version")));
}

void Connection::trustFile()
{
    setCheckpointOnClose(m_handle, true);
}

void Connection::checkpointEvery(int pages)
{
    m_pagesPerCheckpoint = pages;
    // This replaces SQLite's automatic checkpoint, which is a hook of the same kind.
    sqlite3_wal_hook(m_handle, checkpointAfterCommit, this);
}

int Connection::checkpointAfterCommit(void* connection, sqlite3* handle, const char* schema, int pages)
{
    const auto& self = *static_cast<const Connection*>(connection);
    // The hook is told how many pages the log holds: with a limit of 1000, a commit that leaves
    // 999 copies nothing, and one that leaves 1000 does.
    if (pages < self.m_pagesPerCheckpoint || std::string_view(schema) != "main")
        return SQLITE_OK;
    // What a hook answers would be the commit's answer, and the commit is durable already.
    if (const int result = sqlite3_wal_checkpoint_v2(handle, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        result != SQLITE_OK)
        vxError("The log of the database file %s could not be copied into it, and stays until a later save copies it: "
                "%s",
                self.m_path, sqlite3_errstr(result));
    return SQLITE_OK;
}

void Connection::checkpoint()
{
    if (!m_handle || m_isDamaged)
        return;
    const int result = sqlite3_wal_checkpoint_v2(m_handle, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (result == SQLITE_OK)
        return;
    // Has to come before the check, which throws.
    setCheckpointOnClose(m_handle, false);
    check(result);
}

std::string Connection::serialize()
{
    sqlite3_int64 size = 0;
    const std::unique_ptr<unsigned char, void (*)(void*)> bytes(sqlite3_serialize(m_handle, "main", &size, 0),
                                                                sqlite3_free);
    if (!bytes)
        throw std::bad_alloc();
    return {bytes.get(), bytes.get() + size};
}

void Connection::callRowFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    try
    {
        const auto* function = static_cast<const RowFunction*>(sqlite3_value_pointer(arguments[0], kRowFunctionType));
        const auto* data = static_cast<const char*>(sqlite3_value_blob(arguments[1]));
        const std::string_view column(data, sqlite3_value_bytes(arguments[1]));
        setResult(context, function->apply(column, sqlite3_value_int64(arguments[2])));
    }
    catch (...)
    {
        // An exception must not pass through SQLite's C code. It is kept here, and the error code
        // below makes the running step fail, so that check can throw it again.
        static_cast<Connection*>(sqlite3_user_data(context))->m_thrown = std::current_exception();
        sqlite3_result_error_code(context, SQLITE_ERROR);
    }
}

Statement Connection::prepare(std::string_view sql, bool isGenerated)
{
    // A statement that is running, and so has a second holder, cannot serve a nested run.
    if (const auto found = m_statements.find(sql); found != m_statements.end() && found->second.use_count() == 1)
        return {*this, found->second};
    if (!m_handle)
        fail(NOVI_E_STORAGE, "%s is closed", subject());

    sqlite3_stmt* prepared = nullptr;
    int result = faultOfCall();
    if (result == SQLITE_OK)
        result = sqlite3_prepare_v2(m_handle, sql.data(), static_cast<int>(sql.size()), &prepared, nullptr);
    if (isGenerated && (result == SQLITE_ERROR || result == SQLITE_TOOBIG))
        fail(NOVI_E_BAD_CONDITION, "The query is too complex: %s", sqlite3_errmsg(m_handle));
    check(result);

    // The cache and the running statements share the handle, and the last holder finalizes it.
    // Emptying a full cache therefore does not disturb a run. When a busy statement already has
    // this text, the cache keeps that one and the new handle serves a single run.
    std::shared_ptr<sqlite3_stmt> handle(prepared, sqlite3_finalize);
    if (m_statements.size() == kMaxCachedStatements)
        m_statements.clear();
    if (sql.size() <= kLongestCached)
        m_statements.emplace(sql, handle);
    return {*this, std::move(handle)};
}

void Connection::check(int result)
{
    if (result == SQLITE_OK)
        return;
    // Comes first, since SQLite knows only the plain error code that callRowFunction set. The
    // exchange empties the slot, so a later failure does not throw it again.
    if (m_thrown)
        std::rethrow_exception(std::exchange(m_thrown, nullptr));
    if (result == SQLITE_BUSY && !m_isInDrafts)
        fail(NOVI_E_STORAGE, "The database file %s is in use by another process", m_path);
    // Damage in the drafts does not condemn the file, so it ends here as well. The low byte of an
    // extended code is its primary code: 522 & 0xFF is 10, SQLITE_IOERR.
    if ((result != SQLITE_CORRUPT && result != SQLITE_NOTADB) || m_isInDrafts)
    {
        // A failure that a test made is not SQLite's last error.
        const bool isLast = sqlite3_errcode(m_handle) == (result & 0xFF);
        fail(NOVI_E_STORAGE, "%s cannot be read or written: %s", subject(),
             isLast ? sqlite3_errmsg(m_handle) : sqlite3_errstr(result));
    }

    // Set before the throw, so that the guards in transact already see it and do not write to the
    // file.
    m_isDamaged = true;
    setCheckpointOnClose(m_handle, false);
    fail(NOVI_E_STORAGE, "The database file %s is damaged: %s", m_path, sqlite3_errstr(result));
}

std::string Connection::subject() const
{
    return m_isInDrafts ? "The drafts database" : "The database file " + m_path;
}

} // namespace novix::engine
