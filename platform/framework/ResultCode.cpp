/*
 * Turns the result code of a reply into a sentence for the user. The number may stand for a
 * ResultCode or for an exception code, so the text of the exception code is fetched first and the
 * table then replaces it where it has an entry. If a number has a meaning in both enumerations,
 * the table therefore wins.
 */
#include "framework/ResultCode.h"

#include "framework/Exception.h"

namespace
{

using enum ResultCode;

// Every ResultCode but Success has one entry here. The compiler does not enforce this: a new code
// without an entry would get whatever text EZelExceptionCode2String gives for its number. The
// order of the entries has no effect on the result.
constexpr struct
{
    ResultCode code;
    // Points to a string literal, which lives as long as the program, so the table owns no memory.
    const char* message;
} kMessages[] = {
    {StorageNotInitialized, "The object storage is not initialized."},
    {ObjectNotRead, "The object does not exist, or could not be read."},
    {NoObjectHandler, "No handler component serves the class of this object."},
    {ObjectNotDeserialized, "The object does not fit its class."},
    {ObjectLocked, "The object is locked by another session."},
    {ObjectNotStored, "The object could not be stored."},
    {ObjectNotDeleted, "The object could not be deleted."},
    {TableNotWritable, "This connection may not write to the table."},
    {QueryFailed, "The database could not run the query."},
    {NoQueryHandler, "No handler component can run this query."},
    {IllegalQueryVariables, "The input variables of the query are not a set of named texts."},
    {MissingPageId, "The paged query id or the page id is missing."},
    {QueryNotParsed, "The query is not valid ZELQL."},
    {MissingQuery, "Neither a query id nor a query text was given."},
    {SessionNotSaved, "The session could not be saved."},
    {SessionNotRolledBack, "The session could not be rolled back."},
    {MissingBody, "The command body, or a member that it needs, is missing."},
    {MissingUid, "The UID is missing, or names no object."},
    {MissingDatabaseName, "The database name is missing."},
    {InvalidDatabase, "The database could not be opened."},
    {IllegalLockValue, "The lock or unlock value is missing or is not a digit."},
    {MissingObject, "The object, or a member that the command needs, is missing or illegal."},
    {MissingObjectType, "The object type, or a parameter that the command needs, is missing."},
    {GeneralError, "General Error: Unspecified Error"},
    {MissingObjectKey, "Neither a UID nor a name with its table was given."},
    {IllegalLiveValue, "The live value is missing or is not a digit."},
    {IllegalDereferenceValue, "The dereference value is missing or is not a digit."},
    {MissingClassName, "The virtual object class name is missing."},
    {MissingMD5OrLiveId, "The MD5 of the object, or the live id, is missing."},
    {MissingPluginCommand, "The plug-in command, or its argument object, is missing."},
    {LiveRegistrationFailed, "The object could not be made live."},
    {LiveEntityError, "General Error: Live Entity Error."},
    {PermissionDenied, "General Error: Invalid Permission for Task."},
    {MissingTableName, "The table name is missing."},
    {MissingPageIndex, "Neither a row index nor a UID was given for the page."},
    {WrongArgumentType, "The argument is not of the type that the plug-in command takes."},
    {UnknownPluginCommand, "No plug-in command of that name is defined."},
    {NoCommandHandler, "The handler component of the plug-in command could not be created."},
    {CommandNotStarted, "The command has no body, or names a database or an operation that does not exist."},
    {XmlToSetFailed, "The XML text could not be converted to a record set."},
    {SetToXmlFailed, "The object is not a record set that XML can carry."},
    {DatabaseException, "The database refused the operation."},
    {FrameworkException, "The framework could not complete the operation."},
    {ObjectNotBuilt, "The object could not be built from what was sent."},
    {ObjectSetNotTaken, "The database object could not be turned into a record set."},
};

} // namespace

bool vxzelutils::ResultCode2UserMessage(ResultCode code, vxzel::CZelString& message)
{
    // `message` keeps what the caller had in it, so it tells something about the code after a true
    // result alone.
    if (code == Success)
        return false;
    // The fallback. For 2007 the loop below overwrites it with "General Error: Unspecified Error";
    // for a number that is in no entry it stays.
    message = vxzel::EZelExceptionCode2String(static_cast<vxzel::EZelExceptionCode>(code));
    // The loop runs on after a match. As no code stands twice in the table, at most one entry
    // assigns the message.
    for (const auto& entry : kMessages)
        if (entry.code == code)
            message = entry.message;
    // True means that the code is not Success, not that the table knew it.
    return true;
}
