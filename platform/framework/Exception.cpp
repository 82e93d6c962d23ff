#include "framework/Exception.h"

#include "base/Trace.h"

namespace vxzel
{

namespace
{

using enum EZelExceptionCode;

constexpr struct
{
    EZelExceptionCode code;
    const char* name;
} kCodeNames[] = {
    {Unspecified, "Unspecified"},
    {NotImplemented, "Not implemented"},
    {InvalidCast, "Invalid cast"},
    {IndexInconsistency, "Index inconsistency"},
    {BadConfiguration, "Bad configuration"},
    {ConversionFailed, "Conversion failed"},
    {NotInitialized, "Not initialized"},
    {UnknownClass, "Unknown class"},
    {UnknownField, "Unknown field"},
    {IllegalValue, "Illegal value"},
    {MalformedXml, "Malformed XML"},
    {IllegalSchema, "Illegal schema"},
    {NotFound, "Not found"},
    {LockFailed, "Lock failed"},
    {IllegalIndex, "Illegal index"},
    {IllegalFieldConversion, "Illegal field conversion"},
    {IllegalFieldType, "Illegal field type"},
    {IllegalArgument, "Illegal argument"},
    {DatabaseError, "Database error"},
    {IllegalLiveObjectKey, "Illegal live object key"},
    {IllegalResultSet, "Illegal result set"},
    {MissingNameAttribute, "Missing name attribute"},
    {MissingTypeAttribute, "Missing type attribute"},
    {TemporaryFileFailed, "Temporary file failed"},
    {EntryNotFound, "Entry not found"},
    {OutOfMemory, "Out of memory"},
    {IllegalState, "Illegal state"},
    {IllegalClassId, "Illegal class id"},
    {DataInconsistency, "Data inconsistency"},
    {ObjectStorageFailed, "Object storage failed"},
    {LiveTablesInconsistency, "Live tables inconsistency"},
    {IllegalQueryInput, "Illegal query input"},
    {UnsupportedCondition, "Unsupported condition"},
    {ResultSetSyntax, "Result set syntax"},
    {ListenerRegistration, "Listener registration"},
    {SenderNotFound, "Sender not found"},
    {PagedQueryFailed, "Paged query failed"},
    {RulebaseRefusal, "Rulebase refusal"},
    {UpdateFailed, "Update failed"},
    {ValidationFailed, "Validation failed"},
};

std::string_view sourceName(std::string_view path)
{
    path.remove_prefix(path.rfind('/') + 1);
    return path.substr(0, path.rfind('.'));
}

} // namespace

CZelString EZelExceptionCode2String(EZelExceptionCode code)
{
    for (const auto& entry : kCodeNames)
        if (entry.code == code)
            return entry.name;
    return vxFormat("Error %u", code);
}

CZelException::CZelException(EZelExceptionCode code, CZelString userMessage, CZelString details,
                             CZelString debugMessage, std::string_view cause, const char* source, int line)
    : m_code(code), m_userMessage(std::move(userMessage)), m_details(std::move(details)),
      m_debugMessage(std::move(debugMessage)), m_fullData(vxFormat("%s (%u)", getErrorCodeAsString(), code))
{
    // Many throwers give one text in two roles.
    for (const std::string_view text :
         std::initializer_list<std::string_view>{m_userMessage, m_details, m_debugMessage, cause})
        if (const auto piece = ": " + std::string(text); !text.empty() && !m_fullData.ends_with(piece))
            m_fullData += piece;
    m_fullData += vxFormat(" [%s:%d]", sourceName(source), line);
}

void errorMsg(std::string_view context, std::string_view text)
{
    ZEL_TRACE(1, "%s: ERROR: %s", context, text);
}

void errorMsgWithThrow(std::string_view context, EZelExceptionCode code, CZelString userMessage, CZelString details,
                       CZelString debugMessage, const char* source, int line)
{
    errorMsg(context, userMessage);
    throw CZelException(code, std::move(userMessage), std::move(details), std::move(debugMessage), {}, source, line);
}

} // namespace vxzel
