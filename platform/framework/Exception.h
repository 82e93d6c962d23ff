#pragma once

#include "framework/Types.h"

#include <exception>
#include <string_view>

namespace vxzel
{

/// Clients see these numbers as result codes, so they never change.
enum class EZelExceptionCode : std::uint32_t
{
    Unspecified = 0,
    NotImplemented = 1,
    InvalidCast = 2,
    IndexInconsistency = 3,
    BadConfiguration = 4,
    ConversionFailed = 5,
    NotInitialized = 6,
    UnknownClass = 7,
    UnknownField = 8,
    IllegalValue = 9,
    MalformedXml = 10,
    IllegalSchema = 11,
    NotFound = 17,
    LockFailed = 18,
    IllegalIndex = 19,
    IllegalFieldConversion = 20,
    IllegalFieldType = 21,
    IllegalArgument = 27,
    DatabaseError = 40,
    IllegalLiveObjectKey = 45,
    IllegalResultSet = 46,
    MissingNameAttribute = 47,
    MissingTypeAttribute = 48,
    TemporaryFileFailed = 50,
    EntryNotFound = 51,
    OutOfMemory = 52,
    IllegalState = 53,
    IllegalClassId = 54,
    DataInconsistency = 55,
    ObjectStorageFailed = 56,
    LiveTablesInconsistency = 57,
    IllegalQueryInput = 58,
    UnsupportedCondition = 59,
    ResultSetSyntax = 60,
    ListenerRegistration = 61,
    SenderNotFound = 62,
    PagedQueryFailed = 68,
    RulebaseRefusal = 69,
    UpdateFailed = 70,
    ValidationFailed = 73
};

/// The name of a code.
CZelString EZelExceptionCode2String(EZelExceptionCode code);

/// The framework's exception: a code, and the three texts that a reply carries as "err_string", "details" and
/// "dbg_msg". It records where it was made.
class CZelException : public std::exception
{
public:
    /// `cause` is the text of a lower layer's exception that this one stands for.
    explicit CZelException(EZelExceptionCode code, CZelString userMessage = {}, CZelString details = {},
                           CZelString debugMessage = {}, std::string_view cause = {},
                           const char* source = __builtin_FILE(), int line = __builtin_LINE());

    EZelExceptionCode getErrorCode() const { return m_code; }
    CZelString getErrorCodeAsString() const { return EZelExceptionCode2String(m_code); }
    const CZelString& getUserMessage() const { return m_userMessage; }
    const CZelString& getDetails() const { return m_details; }
    const CZelString& getDebugMessage() const { return m_debugMessage; }

    /// Everything above in one line, with the cause and the source position.
    const CZelString& getFullDataAsString() const { return m_fullData; }
    const char* what() const noexcept override { return m_fullData.c_str(); }

private:
    EZelExceptionCode m_code;
    CZelString m_userMessage;
    CZelString m_details;
    CZelString m_debugMessage;
    CZelString m_fullData;
};

/// Traces an error of `context` at level 1.
void errorMsg(std::string_view context, std::string_view text);

/// Traces an error of `context` and throws it.
[[noreturn]] void errorMsgWithThrow(std::string_view context, EZelExceptionCode code, CZelString userMessage,
                                    CZelString details = {}, CZelString debugMessage = {},
                                    const char* source = __builtin_FILE(), int line = __builtin_LINE());

} // namespace vxzel
