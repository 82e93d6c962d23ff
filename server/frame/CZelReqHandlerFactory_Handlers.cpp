#include "CZelReqHandlerFactory.h"

#include "CZelGetSchemaReqHandler.h"
#include "CZelReqHandler.h"

// JOINS HERE (storage): includes

// JOINS HERE (query): includes

// JOINS HERE (notify): includes

// JOINS HERE (rulebase): includes

using namespace vxzelserver;

template <class Handler>
void CZelReqHandlerFactory::_registerHandler(vxzel::EZelCommand a_eCommand)
{
    m_vPrototypes.push_back(vxMake<Handler>(m_spFramework));
    m_moCommand2Prototype[vxzel::zelGetCmndName(a_eCommand)] = m_vPrototypes.back().get();
}

/// Of two handlers for one command, the later one serves it.
void CZelReqHandlerFactory::_registerHandlers()
{
    using enum vxzel::EZelCommand;
    // JOINS HERE (notify): _registerHandler<CZelOpenNotifChannelReqHandler>(OpenObjectChannel);
    // JOINS HERE (notify): _registerHandler<CZelOpenNotifChannelReqHandler>(OpenEventChannel);

    // JOINS HERE (storage): _registerHandler<CZelGetObjReqHandler>(GetObject);
    // JOINS HERE (storage): _registerHandler<CZelUpdateObjReqHandler>(UpdateObjects);
    // JOINS HERE (storage): _registerHandler<CZelDeleteObjReqHandler>(DeleteObjects);
    // JOINS HERE (storage): _registerHandler<CZelLockObjReqHandler>(LockObject);
    // JOINS HERE (storage): _registerHandler<CZelUnlockObjReqHandler>(UnlockObject);

    // JOINS HERE (query): _registerHandler<CZelQueryReqHandler>(Query);

    // JOINS HERE (storage): _registerHandler<CZel2NoviConvReqHandler>(ConvertObject);
    // JOINS HERE (storage): _registerHandler<CZelDereferenceReqHandler>(Dereference);

    _registerHandler<CZelGetSchemaReqHandler>(GetSchema);

    // JOINS HERE (notify): _registerHandler<CZelStopLiveEntityReqHandler>(StopLiveEntity);

    // JOINS HERE (storage): _registerHandler<CZelWhereUsedReqHandler>(WhereUsed);
    // JOINS HERE (storage): _registerHandler<CZelCreateObjReqHandler>(CreateObject);
    // JOINS HERE (storage): _registerHandler<CZelKickLockingSessionsReqHandler>(KickObjectLockers);
    // JOINS HERE (storage): _registerHandler<CZelSaveSessionReqHandler>(SaveSession);
    // JOINS HERE (storage): _registerHandler<CZelRollBackSessionReqHandler>(RollbackSession);
    // JOINS HERE (storage): _registerHandler<CZelKickTableLockingSessionsReqHandler>(KickTableLockers);

    // JOINS HERE (query): _registerHandler<CZelGetPageReqHandler>(GetPage);
    // JOINS HERE (query): _registerHandler<CZelDropPageReqHandler>(DropPage);

    // JOINS HERE (rulebase): _registerHandler<CZelCreateRulebaseReqHandler>(CreateRulebase);
    // JOINS HERE (rulebase): _registerHandler<CZelGetRulebaseReqHandler>(GetRulebase);
    // JOINS HERE (rulebase): _registerHandler<CZelAddChildEntityReqHandler>(AddChild);
    // JOINS HERE (rulebase): _registerHandler<CZelDeleteChildEntityReqHandler>(DeleteChild);
    // JOINS HERE (rulebase): _registerHandler<CZelDeleteRulebaseReqHandler>(DeleteRulebase);
    // JOINS HERE (rulebase): _registerHandler<CZelMoveEntityReqHandler>(MoveEntity);
    // JOINS HERE (rulebase): _registerHandler<CZelSharedSectionReqHandler>(SharedSection);

    // JOINS HERE (notify): _registerHandler<CZelOpenNewNotificationChannelReqHandler>(OpenEventChannel);
    // JOINS HERE (notify): _registerHandler<CZelUnsubscribeFromNotificationsReqHandler>(Unsubscribe);

    _registerHandler<vxzel::CZelReqHandler>(PluginCommand);
}
