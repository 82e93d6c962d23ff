#pragma once

#include "CZelReqHandlerImpl.h"
#include "framework/Object.h"

/// Answers the database object that a framework object stands for, and stores nothing.
class CZel2NoviConvReqHandler final : public CZelReqHandlerImpl<CZel2NoviConvReqHandler>
{
public:
    static constexpr char kClass[] = "CZel2NoviConvReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

private:
    // Each sends the final reply.
    vxStatus _convertAsNew(const vxzel::IZelObject& a_oObject);
    vxStatus _convertOntoServerObject(const vxzel::IZelObject& a_oObject, const CCommandBody& a_oBody, bool a_bOwned);
    template <class Build>
    vxStatus _buildAndSend(const CNovixServerAdapterSP& a_spAdapter, Build a_fBuild);
    vxStatus _sendObjectSet(const novix::CObj& a_oConverted);
};
