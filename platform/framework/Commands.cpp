/*
 * Finds the subject text of a command by searching a constant table of number and text pairs.
 */
#include "framework/Commands.h"

const char* vxzel::zelGetCmndName(EZelCommand command)
{
    using enum EZelCommand;
    // The table is local, yet the answer outlives the call, because `subject` points to a string
    // literal.
    constexpr struct
    {
        EZelCommand command;
        const char* subject;
    } kSubjects[] = {
        {GetObject, "get_object"},
        {GetSchema, "get_schema"},
        {LockObject, "lock_object"},
        {UnlockObject, "unlock_object"},
        {UpdateObjects, "update_objects"},
        {DeleteObjects, "delete_objects"},
        {Query, "query"},
        {ConvertObject, "convert_object"},
        {Dereference, "dereference"},
        {StopLiveEntity, "stop_live_entity"},
        {WhereUsed, "where_used"},
        {CreateObject, "create_object"},
        {OpenObjectChannel, "open_object_channel"},
        {GetPage, "get_page"},
        {DropPage, "drop_page"},
        {PluginCommand, "plugin_command"},
        {CreateRulebase, "create_rulebase"},
        {GetRulebase, "get_rulebase"},
        {DeleteRulebase, "delete_rulebase"},
        {AddChild, "add_child"},
        {DeleteChild, "delete_child"},
        {MoveEntity, "move_entity"},
        {OpenEventChannel, "open_event_channel"},
        {Unsubscribe, "unsubscribe"},
        {SharedSection, "shared_section"},
        {KickObjectLockers, "kick_object_lockers"},
        {KickTableLockers, "kick_table_lockers"},
        {SaveSession, "save_session"},
        {RollbackSession, "rollback_session"},
    };

    // The table is searched, not indexed, since the command numbers have gaps: StopLiveEntity is
    // 0x0B but stands at index 9.
    for (const auto& entry : kSubjects)
        if (entry.command == command)
            return entry.subject;
    // A command without a row gives an empty text, not null, and no error.
    return "";
}
