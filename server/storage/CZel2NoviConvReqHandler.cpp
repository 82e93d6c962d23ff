#include "CZel2NoviConvReqHandler.h"

#include "StorageCommands.h"
#include "db/Database.h"
#include "framework/Conversion.h"
#include "framework/RecordSets.h"
#include "framework/Sessions.h"

namespace
{

constexpr auto kName = "CZel2NoviConvReqHandler::innerHandleRequest";
constexpr auto kTraceFailure = "%s --> FAILURE: %s";
constexpr char kOriginal[] = "orig_object";
constexpr char kTable[] = "object_table";

vxStatus initServerObject(CSrvObj& a_oTarget, const COMISchemaClassMgr& a_oClasses, const CCommandBody& a_oBody,
                          bool a_bOwned)
{
    const auto l_spOriginal = a_oBody.set(kOriginal);
    if (!l_spOriginal)
        return a_oTarget.Init(a_oClasses, a_oBody.text(g_szOBJECT_TYPE));
    return a_bOwned ? a_oTarget.Init(a_oClasses, *l_spOriginal)
                    : a_oTarget.Init(a_oClasses, *l_spOriginal, a_oBody.text(kTable));
}

} // namespace

vxStatus CZel2NoviConvReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE(3, "%s-->Enter", kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sClassName = l_oBody.text(g_szOBJECT_TYPE);
    if (l_sClassName.empty())
        return refuse(ResultCode::MissingObjectType, g_szTRACE_NO_OBJECT_TYPE, kName);
    const auto& l_sOwned = l_oBody.text("is_owned_object");
    if (l_sOwned.empty())
        return sendFailure({.code = ResultCode::MissingObjectType, .debugText = "No Owned Property"});
    const bool l_bOwned = l_sOwned[0] != '0';
    ZEL_TRACE(4, "%s --> Object is %s", kName, l_bOwned ? "Owned" : "Top Level");

    const bool l_bHasOriginal = static_cast<bool>(l_oBody.set(kOriginal));
    const auto l_spObjectSet = l_oBody.set(g_szOBJECT);
    if (!l_spObjectSet)
        return refuse(ResultCode::MissingObject, g_szTRACE_NO_OBJECT, kName);
    if (!l_bOwned && l_bHasOriginal && l_oBody.text(kTable).empty())
        return refuse(ResultCode::MissingObjectType, "%s --> Failed to extract object table name", kName);
    vxzel::CZelString l_sXml;
    if (vxzel::CZelString l_sWhy; !vxzel::set2xml(*l_spObjectSet, l_sXml, l_sWhy))
        return refuse({.code = ResultCode::SetToXmlFailed, .debugText = l_sWhy}, g_szTRACE_NO_XML, kName);

    vxzel::IZelObjectSP l_spObject;
    try
    {
        l_spObject = m_spZelClient->createObjectFromXml(l_sXml, l_sClassName);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        return refuse(ResultCode::ObjectNotBuilt, kTraceFailure, kName, l_oException.getFullDataAsString());
    }
    vxzelutils::printZelObject(g_szZEL_TOPIC, 4, vxFormat("%s-->", kName), *l_spObject);

    return l_bOwned || l_bHasOriginal ? _convertOntoServerObject(*l_spObject, l_oBody, l_bOwned)
                                      : _convertAsNew(*l_spObject);
}

template <class Build>
vxStatus CZel2NoviConvReqHandler::_buildAndSend(const CNovixServerAdapterSP& a_spAdapter, Build a_fBuild)
{
    novix::CTransaction l_oTransaction;
    CZelFailure l_oFailure;
    if (vxFailed(vxzelutils::InitNovixTransaction(a_spAdapter, l_oTransaction, l_oFailure.code, l_oFailure.debugText)))
        return refuse(l_oFailure, g_szTRACE_NO_TRANSACTION, kName);

    novix::CObj l_oConverted;
    try
    {
        l_oConverted = a_fBuild(l_oTransaction);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        return sendFailure({.code = ResultCode::FrameworkException, .debugText = l_oException.getFullDataAsString()});
    }
    catch (const novix::CNovixException& l_oException)
    {
        return sendFailure({.code = ResultCode::DatabaseException, .debugText = l_oException.ToString()});
    }
    return _sendObjectSet(l_oConverted);
}

vxStatus CZel2NoviConvReqHandler::_convertAsNew(const vxzel::IZelObject& a_oObject)
{
    const auto l_spAdapter = getNovixDbAdapter();
    if (!l_spAdapter)
        return refuseWithoutAdapter(kName);
    return _buildAndSend(l_spAdapter, [&](novix::CTransaction& a_oTransaction) {
        try
        {
            return vxzel::Vxzel2Novix(a_oTransaction, a_oObject);
        }
        catch (const vxzel::CZelException& l_oException)
        {
            ZEL_TRACE(1, kTraceFailure, kName, l_oException.getFullDataAsString());
            throw;
        }
    });
}

vxStatus CZel2NoviConvReqHandler::_convertOntoServerObject(const vxzel::IZelObject& a_oObject,
                                                           const CCommandBody& a_oBody, bool a_bOwned)
{
    CSrvDbMgrSP l_spDatabase;
    if (vxFailed(NOVIGetDb(getDbName(), l_spDatabase)))
        return refuse(ResultCode::InvalidDatabase, "%s--> NOVIGetDb failed for '%s'", kName, getDbName());

    const auto l_spServerObject = vxMake<CSrvObj>();
    if (vxFailed(initServerObject(*l_spServerObject, l_spDatabase->GetClassManager(), a_oBody, a_bOwned)))
    {
        constexpr auto kText = "%s--> Failed to initialize object of class '%s'%s";
        const auto* const l_szSource = a_oBody.set(kOriginal) ? " [with input set]" : "";
        VX_TRACE(g_szNOVI_TDERROR, 1, kText, kName, g_szNOVI_CLASS_INSTALL_STATUS, l_szSource);
        return sendFailure({.code = ResultCode::ObjectNotBuilt,
                            .debugText = vxFormat(kText, kName, a_oBody.text(g_szOBJECT_TYPE), l_szSource)});
    }

    CNovixServerAdapterSP l_spAdapter;
    if (vxFailed(CNovixServerAdapter::Create(l_spAdapter, *l_spDatabase, getClientSet())))
        return refuse(ResultCode::InvalidDatabase, "%s --> Adaptor creation failed for '%s'", kName, getDbName());

    return _buildAndSend(l_spAdapter, [&](novix::CTransaction& a_oTransaction) {
        novix::CObj l_oTarget;
        a_oTransaction.WrapNoviObject(l_oTarget, l_spServerObject);
        if (a_oObject.getClassName() == a_oObject.getClassInfo()->getPrimaryClassName())
            vxzel::UpdateNovixFields(l_oTarget, a_oObject);
        else
            vxzel::UpdateFromVxzelToNovix(l_oTarget, a_oObject);
        return l_oTarget;
    });
}

vxStatus CZel2NoviConvReqHandler::_sendObjectSet(const novix::CObj& a_oConverted)
{
    CkrsetSP l_spObjectSet;
    try
    {
        l_spObjectSet = a_oConverted.GetObjectSet();
    }
    catch (const novix::CNovixException& l_oException)
    {
        return refuse(CZelFailure{.code = ResultCode::ObjectSetNotTaken, .debugText = l_oException.ToString()},
                      "%s--> Failed to extract object set: %s", kName, l_oException.what());
    }
    return sendZelResult(CZelObjectReply{.object = l_spObjectSet, .messageType = g_szMESSAGE_TYPE_RESULT});
}
