/*
 * Numbers the commands and declares the lookup of their subjects. The values are written out and
 * have gaps, such as 0x08 before 0x0B, so an added command shifts no other; it also needs a row in
 * the table of zelGetCmndName.
 */
#pragma once

namespace vxzel
{

enum class EZelCommand
{
    GetObject = 0x00,
    GetSchema = 0x01,
    LockObject = 0x02,
    UnlockObject = 0x03,
    UpdateObjects = 0x04,
    DeleteObjects = 0x05,
    Query = 0x06,
    ConvertObject = 0x07,
    Dereference = 0x08,
    StopLiveEntity = 0x0B,
    WhereUsed = 0x0C,
    CreateObject = 0x0D,
    OpenObjectChannel = 0x0E,
    GetPage = 0x11,
    DropPage = 0x12,
    PluginCommand = 0x13,
    CreateRulebase = 0x14,
    GetRulebase = 0x15,
    DeleteRulebase = 0x16,
    AddChild = 0x17,
    DeleteChild = 0x18,
    MoveEntity = 0x19,
    OpenEventChannel = 0x1A,
    Unsubscribe = 0x1B,
    SharedSection = 0x1C,
    KickObjectLockers = 0x1D,
    KickTableLockers = 0x1E,
    SaveSession = 0x1F,
    RollbackSession = 0x20
};

/// The subject under which clients send the command.
const char* zelGetCmndName(EZelCommand command);

} // namespace vxzel
