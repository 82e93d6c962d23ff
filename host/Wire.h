#pragma once

#include "base/RecordSet.h"

#include <cstring>
#include <stdexcept>

/// Record sets as JSON, and the lines that the daemon exchanges with its clients.
namespace wire
{

inline constexpr size_t kMaxLineBytes = 16 << 20;
inline constexpr size_t kMaxDepth = 64;

struct SyntaxError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/// Any JSON value as a record set. A number or a boolean is its text, and a member that is null is left out.
/// Throws SyntaxError.
CkrsetSP parse(std::string_view json);

/// Where JSON is written: a string that is appended to, and that a subclass may exchange for a new one whenever it is
/// full. A plain output grows its string; the output queue goes on in a chunk of its own, and so never moves what a
/// long reply has written. The bytes gather in a small buffer of the output's own, which flush() empties into the
/// strings; the writers below flush at their end.
class Output
{
public:
    explicit Output(std::string& bytes) : m_bytes(&bytes) {}
    virtual ~Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void put(char byte)
    {
        // A byte at a time into a string of its own would pay for the string's checks and its final NUL each time.
        if (m_used == sizeof m_buffer)
            flush();
        m_buffer[m_used++] = byte;
    }
    void append(std::string_view bytes)
    {
        // Inline, since most texts of a reply are short and fit: a reply of 10,000 rows takes 0.9% fewer instructions.
        if (bytes.size() > sizeof m_buffer - m_used)
            return appendAfterFlush(bytes);
        std::memcpy(m_buffer + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
    }
    /// Where `size` bytes can be written straight into the buffer, or null when it has less room; `advance` then takes
    /// those that were written.
    char* room(size_t size) { return size <= sizeof m_buffer - m_used ? m_buffer + m_used : nullptr; }
    void advance(size_t size) { m_used += size; }
    void flush();

protected:
    /// The string to go on in once `full` has no room left: a new one, or `full` with more room, or `full` as it is
    /// when it is to grow as it takes the bytes.
    virtual std::string& next(std::string& full) { return full; }

private:
    void appendAfterFlush(std::string_view bytes);
    void store(std::string_view bytes);

    std::string* m_bytes;
    size_t m_used = 0;
    char m_buffer[4096];
};

/// Appends the set's JSON, in one line. Bytes that are not UTF-8 are replaced.
void write(const krset& set, Output& out);
void write(const krset& set, std::string& out);

struct Request
{
    /// The digits of the client's id; empty when none could be read.
    std::string id;
    /// "subject", and "body" when there is one. Empty for a line that is not a request.
    CkrsetSP command;
    /// Why it is not.
    std::string error;
};

Request parseRequest(std::string_view line);

struct Reply
{
    /// Empty is written as null.
    std::string_view id;
    bool isFinal = true;
    vxStatus status = vxS_OK;
    /// Its members follow the status. May be null.
    const krset* content = nullptr;
    std::string_view error;
};

/// Appends the reply's line, with its line end.
void write(const Reply& reply, Output& out);
void write(const Reply& reply, std::string& out);

} // namespace wire
