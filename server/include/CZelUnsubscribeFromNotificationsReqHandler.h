#pragma once

#include "CZelReqHandlerImpl.h"

namespace vxzelserver
{

/// Drops one event subscription of the session.
class CZelUnsubscribeFromNotificationsReqHandler final
    : public CZelReqHandlerImpl<CZelUnsubscribeFromNotificationsReqHandler>
{
public:
    static constexpr char kClass[] = "CZelUnsubscribeFromNotificationsReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
};

} // namespace vxzelserver
