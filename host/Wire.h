#pragma once

#include "base/RecordSet.h"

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

/// Appends the set's JSON, in one line. Bytes that are not UTF-8 are replaced.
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
void write(const Reply& reply, std::string& out);

} // namespace wire
