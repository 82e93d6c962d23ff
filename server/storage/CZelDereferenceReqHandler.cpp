#include "CZelDereferenceReqHandler.h"

#include "CZelResultSetElement.h"
#include "IZelQueryManager.h"
#include "IZelServerConfigManager.h"
#include "IZelServerNotificationManager.h"
#include "IZelSessionsChannelsManager.h"
#include "IZelTransaction.h"
#include "StorageCommands.h"
#include "framework/Sessions.h"
#include "vxzel_internal_utils.h"

namespace
{

constexpr auto kName = "CZelDereferenceReqHandler::innerHandleRequest";
constexpr char kLive[] = "live_dereference";
constexpr char kRequests[] = "deref_list";

} // namespace

vxStatus CZelDereferenceReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE(3, "%s-->Enter", kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto l_spAdapter = getNovixDbAdapter();
    if (!l_spAdapter)
        return refuseWithoutAdapter(kName);
    novix::CTransaction l_oTransaction;
    CZelFailure l_oFailure;
    if (vxFailed(vxzelutils::InitNovixTransaction(l_spAdapter, l_oTransaction, l_oFailure.code, l_oFailure.debugText)))
        return refuse(l_oFailure, g_szTRACE_NO_TRANSACTION, kName);

    if (l_oBody.text(kLive).empty())
        return refuse(ResultCode::IllegalLiveValue, "%s --> Failed to extract live dereference property from command",
                      kName);
    const auto l_iLive = l_oBody.leadingDigit(kLive);
    if (!l_iLive)
        return refuse(ResultCode::IllegalLiveValue, "%s --> Illegal value for live dereference property", kName);

    const auto l_spList = l_oBody.set(kRequests);
    if (!l_spList)
    {
        l_oFailure = {.code = ResultCode::MissingBody,
                      .debugText = vxFormat("Missing Parameter in command %s", kRequests)};
        return refuse(l_oFailure, "%s --> ERROR: %s", kName, l_oFailure.debugText);
    }
    const vxzel::CZelDereferenceRequestMgr l_oRequests(*l_spList);

    try
    {
        return _dereferenceAll(l_oRequests, l_oTransaction, l_iLive == 1);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        l_oFailure = {ResultCode::GeneralError, g_szUNSPECIFIED_ERROR, {}, l_oException.getFullDataAsString()};
        return refuse(l_oFailure, g_szTRACE_EXCEPTION, kName, l_oFailure.debugText);
    }
}

vxStatus CZelDereferenceReqHandler::_dereferenceAll(const vxzel::CZelDereferenceRequestMgr& a_oRequests,
                                                    novix::CTransaction& a_oTransaction, bool a_bLive)
{
    vxzel::CZelMapObjectContainer l_oAnswer;
    CkrsetSP l_spSchemas;
    CLiveTable l_moBuilt;
    for (const auto& l_oRequest : a_oRequests)
    {
        ZEL_TRACE(3, "%s --> Dereference Entry %s", kName, l_oRequest.toString());
        const auto& l_sText = l_oRequest.getResultSet();
        const auto l_vResultSet = _parseResultSet(l_sText);
        const auto l_spContainer =
            vxMake<vxzel::CZelVectObjectContainer>(m_spZelClient, m_spQueryManager->buildSchema(l_vResultSet));
        VX_RETURN_IF_FAILED(setObjScheme(l_spContainer->getObjectType(), l_spSchemas));

        CZelFailure l_oFailure;
        if (vxFailed(_dereferenceSingleField(l_oRequest, *l_spContainer, l_vResultSet, l_moBuilt[l_sText],
                                             a_oTransaction, l_oFailure)))
            return sendFailure(l_oFailure);
        l_oAnswer.addContainer(l_sText, l_spContainer);
    }

    if (a_bLive)
        _registerLiveObjects(l_moBuilt, a_oTransaction.GetDbAdapter()->GetDbName());
    return sendZelResult(
        CZelResultReply{.object = l_oAnswer.toKrset(), .schema = l_spSchemas, .messageType = g_szMESSAGE_TYPE_RESULT});
}

CZelDereferenceReqHandler::CResultSet CZelDereferenceReqHandler::_parseResultSet(const vxzel::CZelString& a_sText) const
{
    CResultSet l_vResultSet;
    if (a_sText.empty())
        l_vResultSet = m_spServerConfigManager->getDefaultResultSet();
    else
        m_spServerConfigManager->parseResultSetWithDefaults(a_sText, l_vResultSet);

    if (l_vResultSet.empty())
        throw vxzel::CZelException(vxzel::EZelExceptionCode::ResultSetSyntax, {}, "EMPTY RESULT-SET DEFINITION");
    return l_vResultSet;
}

vxStatus CZelDereferenceReqHandler::_dereferenceSingleField(const vxzel::CZelDereferenceRequest& a_oRequest,
                                                            vxzel::CZelVectObjectContainer& a_oContainer,
                                                            const CResultSet& a_vResultSet,
                                                            std::vector<CBuiltObject>& a_vBuilt,
                                                            novix::CTransaction& a_oTransaction,
                                                            CZelFailure& a_oFailure)
{
    constexpr auto kStep = "CZelDereferenceReqHandler::_dereferenceSingleField";
    const auto& l_sDbName = a_oTransaction.GetDbAdapter()->GetDbName();
    const auto& l_sClassName = a_oContainer.getObjectType();
    CZelObjectCache l_oCache;
    try
    {
        for (const auto& l_sUid : a_oRequest.getUidContainer())
        {
            novix::CObj l_oStored;
            transactionGetObjectByUid(a_oTransaction, l_oStored, l_sUid);
            CBuiltObject l_oBuilt{m_spZelClient->createBlankObject(l_sClassName),
                                  vxMake<CZelVirtualObjectInfo>(l_sDbName, l_sClassName)};
            m_spQueryManager->extractDynamicSchemeBasedObject(l_oStored, a_vResultSet, *l_oBuilt.object, *l_oBuilt.info,
                                                              l_oCache);
            a_oContainer.addObject(l_oBuilt.object);
            a_vBuilt.push_back(std::move(l_oBuilt));
        }
        return vxS_OK;
    }
    catch (const novix::CNovixException& l_oException)
    {
        a_oFailure = {.code = ResultCode::MissingUid, .debugText = l_oException.ToString()};
        if (l_oException.GetCode() == novix::NOVI_E_NOT_FOUND)
        {
            ZEL_TRACE(1, "%s --> Object not found in NOVI", kStep);
            a_oFailure.debugText = vxFormat("%sObject not found in NOVI", kStep);
        }
    }
    catch (const vxzel::CZelException& l_oException)
    {
        ZEL_TRACE(1, "%s --> Object could not be created [%s]", kStep, l_oException.getFullDataAsString());
        a_oFailure = {.code = ResultCode::GeneralError, .debugText = l_oException.getFullDataAsString()};
    }
    return vxE_FAIL;
}

void CZelDereferenceReqHandler::_registerLiveObjects(const CLiveTable& a_moLiveTable, const std::string& a_sDbName)
{
    const auto l_spChannel = m_spSessionsChannelsManager->getLiveObjectNotifChannel(getClientSet());
    for (const auto& [l_sText, l_vBuilt] : a_moLiveTable)
        for (const auto& [l_spObject, l_spInfo] : l_vBuilt)
        {
            vxzel::CZelString l_sLiveID;
            m_spNotificationManager->addLiveObject(l_spInfo, l_spChannel, a_sDbName, l_sLiveID);
            smartPointerCast<vxzel::CZelObject>(l_spObject)->setLiveId(std::move(l_sLiveID));
        }
}
