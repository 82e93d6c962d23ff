#pragma once

#include "framework/Types.h"

/// The "result_code" of a reply. A reply may also carry the number of a vxzel::EZelExceptionCode there.
enum class ResultCode : std::uint32_t
{
    Success = 0,
    StorageNotInitialized = 1000,
    ObjectNotRead = 1002,
    NoObjectHandler = 1003,
    ObjectNotDeserialized = 1004,
    ObjectLocked = 1005,
    ObjectNotStored = 1006,
    ObjectNotDeleted = 1007,
    TableNotWritable = 1012,
    QueryFailed = 1201,
    NoQueryHandler = 1202,
    IllegalQueryVariables = 1203,
    MissingPageId = 1204,
    QueryNotParsed = 1205,
    MissingQuery = 1206,
    SessionNotSaved = 1400,
    SessionNotRolledBack = 1401,
    MissingBody = 2000,
    MissingUid = 2001,
    MissingDatabaseName = 2002,
    InvalidDatabase = 2003,
    IllegalLockValue = 2004,
    MissingObject = 2005,
    MissingObjectType = 2006,
    GeneralError = 2007,
    MissingObjectKey = 2009,
    IllegalLiveValue = 2010,
    IllegalDereferenceValue = 2011,
    MissingClassName = 2012,
    MissingMD5OrLiveId = 2015,
    MissingPluginCommand = 2016,
    LiveRegistrationFailed = 2017,
    LiveEntityError = 2018,
    PermissionDenied = 2019,
    MissingTableName = 2020,
    MissingPageIndex = 2021,
    WrongArgumentType = 2022,
    UnknownPluginCommand = 2023,
    NoCommandHandler = 2024,
    CommandNotStarted = 2025,
    XmlToSetFailed = 2304,
    SetToXmlFailed = 2305,
    DatabaseException = 2309,
    FrameworkException = 2310,
    ObjectNotBuilt = 2311,
    ObjectSetNotTaken = 2314
};

namespace vxzelutils
{

/// What a result code, or an exception code in its place, means to a user; false for success.
bool ResultCode2UserMessage(ResultCode code, vxzel::CZelString& message);

} // namespace vxzelutils
