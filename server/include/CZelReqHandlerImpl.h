#pragma once

#include "CZelBaseReqHandler.h"

/// Gives a request handler its reference count, `clone`, and the traces of its construction and destruction:
///
///     class CZelLockObjReqHandler final : public CZelReqHandlerImpl<CZelLockObjReqHandler>
///     {
///     public:
///         static constexpr char kClass[] = "CZelLockObjReqHandler";
///         using CZelReqHandlerImpl::CZelReqHandlerImpl;
///
///         vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;
///     };
///
/// A handler whose traces read otherwise declares its own static `traceCreated` or `traceDestroyed`.
template <class Handler, class... Interfaces>
class CZelReqHandlerImpl : public vxatlCComObjectRootEx<CZelBaseReqHandler, Interfaces...>
{
public:
    explicit CZelReqHandlerImpl(IZelFrameworkSP a_spFramework)
        : vxatlCComObjectRootEx<CZelBaseReqHandler, Interfaces...>(std::move(a_spFramework))
    {
        Handler::traceCreated();
    }

    ~CZelReqHandlerImpl() override { Handler::traceDestroyed(); }

    CZelBaseReqHandlerSP clone() const override { return vxMake<Handler>(this->m_spFramework); }

    static void traceCreated() { ZEL_TRACE(3, "%s::%s-->Enter", Handler::kClass, Handler::kClass); }
    static void traceDestroyed() { ZEL_TRACE(3, "%s::~%s-->Enter", Handler::kClass, Handler::kClass); }
};
