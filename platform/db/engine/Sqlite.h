#pragma once

#include "db/engine/Types.h"

#include <exception>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace novix::engine
{

struct Blob
{
    std::string_view bytes;
};

/// What SQL computes as `apply(?, column, owner)`, where the parameter is bound to one of these.
struct RowFunction
{
    virtual Key apply(std::string_view column, Owner owner) const = 0;

protected:
    ~RowFunction() = default;
};

/// The text of a statement under construction, and the values of its parameters. No value ever enters the text.
class Sql
{
public:
    /// An IdSet is the first argument of `contains(?, id)`.
    using Parameter = std::variant<Key, const RowFunction*, const IdSet*>;

    /// `text` has one question mark for each parameter.
    template <class... Parameters>
    Sql& add(std::string_view text, Parameters&&... parameters)
    {
        m_text += text;
        (m_parameters.emplace_back(std::forward<Parameters>(parameters)), ...);
        return *this;
    }

    const std::string& text() const { return m_text; }
    const std::vector<Parameter>& parameters() const { return m_parameters; }

private:
    std::string m_text;
    std::vector<Parameter> m_parameters;
};

class Connection;

/// Asked before every step, preparation and script of every connection. An answer other than SQLITE_OK is taken for
/// the result of that call, which is not made, so that a test can fail any one call. None is set by default.
void setCallFault(std::function<int()> fault);

/// One run of a prepared statement. What a column gives lives until the next step.
class Statement
{
public:
    Statement(Statement&&) noexcept = default;
    ~Statement();

    /// Binds the next parameters.
    template <class... Values>
    void bind(const Values&... values)
    {
        (bindNext(values), ...);
    }

    /// The texts and blobs that are bound from now on are not copied: they must outlive this run.
    void borrowValues() { m_isBorrowing = true; }

    /// Whether there is another row.
    bool step();
    std::int64_t integer(int column) const;
    std::string_view bytes(int column) const;
    /// The value of a column as bindNext(const Key&) binds it.
    Key key(int column) const;

private:
    friend class Connection;
    Statement(Connection& connection, std::shared_ptr<sqlite3_stmt> handle);

    void bindNext(std::int64_t value);
    void bindNext(std::string_view text);
    void bindNext(const std::string& text) { bindNext(std::string_view(text)); }
    void bindNext(Blob blob);
    void bindNext(const Key& key);
    void bindNext(const RowFunction* function);
    void bindNext(const IdSet* ids);

    Connection* m_connection;
    std::shared_ptr<sqlite3_stmt> m_handle;
    int m_bound = 0;
    bool m_isBorrowing = false;
};

/// An SQLite connection with a bounded cache of prepared statements. Failures are NOVI_E_STORAGE.
class Connection
{
public:
    /// Statements no longer than this stay prepared between runs: a longer text is most likely a query that its
    /// client wrote, and seldom runs twice.
    static constexpr size_t kLongestCached = 2000;

    /// Never creates a file.
    explicit Connection(std::string path);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    template <class... Parameters>
    Statement query(std::string_view sql, const Parameters&... parameters)
    {
        Statement statement = prepare(sql, false);
        (statement.bind(parameters), ...);
        return statement;
    }

    /// A statement that is too deep or too large for SQLite is NOVI_E_BAD_CONDITION.
    Statement query(const Sql& sql);

    template <class... Parameters>
    void execute(std::string_view sql, const Parameters&... parameters)
    {
        // The parameters outlive the statement, which is done with them at the end of this.
        Statement statement = prepare(sql, false);
        statement.borrowValues();
        (statement.bind(parameters), ...);
        statement.step();
    }

    /// The first column of the first row, or 0.
    template <class... Parameters>
    std::int64_t integer(std::string_view sql, const Parameters&... parameters)
    {
        auto statement = query(sql, parameters...);
        return statement.step() ? statement.integer(0) : 0;
    }

    void executeScript(const std::string& sql);

    /// Makes all that `work` writes to the file durable, or none of it.
    void transact(const std::function<void()>& work);

    /// Ends the open transaction, if any, without its writes. Answers false when it stays open.
    bool rollBack() noexcept;

    /// A number that stays the same for as long as what the connection reads does: none (-1) while a transaction is
    /// open, whose writes may yet be undone, or once the connection is closed.
    std::int64_t settledState() const;

    /// Whether what the connection reads is still what it read in the settled state `state`, even inside a
    /// transaction, which has then written nothing yet.
    bool isUnchangedSince(std::int64_t state) const;

    /// Whether a transaction is open that has written to the file, and may yet be undone.
    bool isWritingFile() const;

    /// Runs `work`, whose failures are those of the drafts database, not of the file.
    void inDrafts(const std::function<void()>& work);

    /// Until this is called, and again once damage has been seen, closing does not write to the file.
    void trustFile();

    /// Once a commit leaves the log of the file at least this long, copies it into the file. A failure is traced and
    /// leaves the log as it is, to be copied after a later commit: the commit stands.
    void checkpointEvery(int pages);

    /// Copies the log into the file, as closing does, but says when it fails; the log then stays, and closing leaves
    /// it for the next opening to replay.
    void checkpoint();

    /// The content that a file of this database would have.
    std::string serialize();

    /// Every later operation fails.
    void close() noexcept;
    bool isOpen() const { return m_handle != nullptr; }

private:
    friend class Statement;

    static void callRowFunction(sqlite3_context* context, int, sqlite3_value** arguments);
    static int checkpointAfterCommit(void* connection, sqlite3*, const char* schema, int pages);

    void overwriteFailedCommit();
    Statement prepare(std::string_view sql, bool isGenerated);
    void check(int result);
    std::string subject() const;

    std::string m_path;
    sqlite3* m_handle = nullptr;
    TextMap<std::shared_ptr<sqlite3_stmt>> m_statements;
    /// What a RowFunction threw, on its way through SQLite.
    std::exception_ptr m_thrown;
    bool m_isDamaged = false;
    bool m_isInDrafts = false;
    int m_pagesPerCheckpoint = 0;
};

} // namespace novix::engine
