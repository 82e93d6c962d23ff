#include "CZelReqHandlerFactory.h"

#include "CZel2NoviConvReqHandler.h"
#include "CZelAddChildEntityReqHandler.h"
#include "CZelCreateObjReqHandler.h"
#include "CZelCreateRulebaseReqHandler.h"
#include "CZelDeleteChildEntityReqHandler.h"
#include "CZelDeleteObjReqHandler.h"
#include "CZelDeleteRulebaseReqHandler.h"
#include "CZelDereferenceReqHandler.h"
#include "CZelDropPageReqHandler.h"
#include "CZelGetObjReqHandler.h"
#include "CZelGetPageReqHandler.h"
#include "CZelGetRulebaseReqHandler.h"
#include "CZelGetSchemaReqHandler.h"
#include "CZelKickLockingSessionsReqHandler.h"
#include "CZelKickTableLockingSessionsReqHandler.h"
#include "CZelLockObjReqHandler.h"
#include "CZelMoveEntityReqHandler.h"
#include "CZelOpenNewNotificationChannelReqHandler.h"
#include "CZelOpenNotifChannelReqHandler.h"
#include "CZelQueryReqHandler.h"
#include "CZelReqHandler.h"
#include "CZelRollBackSessionReqHandler.h"
#include "CZelSaveSessionReqHandler.h"
#include "CZelSharedSectionReqHandler.h"
#include "CZelStopLiveEntityReqHandler.h"
#include "CZelUnlockObjReqHandler.h"
#include "CZelUnsubscribeFromNotificationsReqHandler.h"
#include "CZelUpdateObjReqHandler.h"
#include "CZelWhereUsedReqHandler.h"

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
    _registerHandler<CZelOpenNotifChannelReqHandler>(OpenObjectChannel);
    _registerHandler<CZelOpenNotifChannelReqHandler>(OpenEventChannel);

    _registerHandler<CZelGetObjReqHandler>(GetObject);
    _registerHandler<CZelUpdateObjReqHandler>(UpdateObjects);
    _registerHandler<CZelDeleteObjReqHandler>(DeleteObjects);
    _registerHandler<CZelLockObjReqHandler>(LockObject);
    _registerHandler<CZelUnlockObjReqHandler>(UnlockObject);

    _registerHandler<CZelQueryReqHandler>(Query);

    _registerHandler<CZel2NoviConvReqHandler>(ConvertObject);
    _registerHandler<CZelDereferenceReqHandler>(Dereference);

    _registerHandler<CZelGetSchemaReqHandler>(GetSchema);

    _registerHandler<CZelStopLiveEntityReqHandler>(StopLiveEntity);

    _registerHandler<CZelWhereUsedReqHandler>(WhereUsed);
    _registerHandler<CZelCreateObjReqHandler>(CreateObject);
    _registerHandler<CZelKickLockingSessionsReqHandler>(KickObjectLockers);
    _registerHandler<CZelSaveSessionReqHandler>(SaveSession);
    _registerHandler<CZelRollBackSessionReqHandler>(RollbackSession);
    _registerHandler<CZelKickTableLockingSessionsReqHandler>(KickTableLockers);

    _registerHandler<CZelGetPageReqHandler>(GetPage);
    _registerHandler<CZelDropPageReqHandler>(DropPage);

    _registerHandler<CZelCreateRulebaseReqHandler>(CreateRulebase);
    _registerHandler<CZelGetRulebaseReqHandler>(GetRulebase);
    _registerHandler<CZelAddChildEntityReqHandler>(AddChild);
    _registerHandler<CZelDeleteChildEntityReqHandler>(DeleteChild);
    _registerHandler<CZelDeleteRulebaseReqHandler>(DeleteRulebase);
    _registerHandler<CZelMoveEntityReqHandler>(MoveEntity);
    _registerHandler<CZelSharedSectionReqHandler>(SharedSection);

    _registerHandler<CZelOpenNewNotificationChannelReqHandler>(OpenEventChannel);
    _registerHandler<CZelUnsubscribeFromNotificationsReqHandler>(Unsubscribe);

    _registerHandler<vxzel::CZelReqHandler>(PluginCommand);
}
