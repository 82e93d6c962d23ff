#pragma once

#include "CZelReqHandlerImpl.h"

struct CZelFetchedObject;

/// Reads one object, by UID or by name and table, and makes it live when asked. It never locks.
class CZelGetObjReqHandler final : public CZelReqHandlerImpl<CZelGetObjReqHandler>
{
public:
    static constexpr char kClass[] = "CZelGetObjReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

private:
    vxStatus _sendObject(const CZelFetchedObject& a_oFetched, bool a_bLockAsked);
};
