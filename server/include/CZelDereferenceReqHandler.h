#pragma once

#include "CZelReqHandlerImpl.h"
#include "CZelVirtualObjectInfo.h"
#include "framework/RecordSets.h"

/// Turns lists of UIDs into objects that hold the fields of a result set, and makes them live when asked.
class CZelDereferenceReqHandler final : public CZelReqHandlerImpl<CZelDereferenceReqHandler>
{
public:
    static constexpr char kClass[] = "CZelDereferenceReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

private:
    using CResultSet = std::vector<CZelResultSetElement>;

    struct CBuiltObject
    {
        vxzel::IZelObjectSP object;
        CZelVirtualObjectInfoSP info;
    };

    /// By result-set text. Requests with the same text share one list.
    using CLiveTable = std::map<vxzel::CZelString, std::vector<CBuiltObject>>;

    vxStatus _dereferenceAll(const vxzel::CZelDereferenceRequestMgr& a_oRequests, novix::CTransaction& a_oTransaction,
                             bool a_bLive);
    vxStatus _dereferenceSingleField(const vxzel::CZelDereferenceRequest& a_oRequest,
                                     vxzel::CZelVectObjectContainer& a_oContainer, const CResultSet& a_vResultSet,
                                     std::vector<CBuiltObject>& a_vBuilt, novix::CTransaction& a_oTransaction,
                                     CZelFailure& a_oFailure);
    void _registerLiveObjects(const CLiveTable& a_moLiveTable, const std::string& a_sDbName);
    CResultSet _parseResultSet(const vxzel::CZelString& a_sText) const;
};
