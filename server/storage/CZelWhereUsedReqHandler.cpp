#include "CZelWhereUsedReqHandler.h"

#include "StorageCommands.h"
#include "db/Database.h"
#include "framework/Containers.h"

using vxzel::CZelException;
using vxzel::EZelExceptionCode;

namespace
{

constexpr auto kHandleRequest = "CZelWhereUsedReqHandler::innerHandleRequest";
constexpr char kResultClass[] = "where_used_result";

/// The way from a UID to the records of its referrals. A step that fails is traced under `a_szName`, and throws.
class CReferralWalk
{
public:
    CReferralWalk(const char* a_szName, const std::string& a_sDbName) : m_szName(a_szName), m_sDbName(a_sDbName)
    {
        if (const vxStatus l_iStatus = NOVIGetDb(m_sDbName, m_spDatabase); vxFailed(l_iStatus))
            _fail(_invalidDatabase(), "%s --> NOVIGetDb failed for '%s'  [%d]", m_sDbName, l_iStatus);
    }

    INOVISharedResult find(const std::string& a_sUid, const CkrsetSP& a_spClientSet, bool a_bPrivate) const
    {
        INOVISharedObjSP l_spTarget;
        if (vxFailed(_openTables(a_bPrivate)->GetObjectByUid(a_sUid, l_spTarget, a_spClientSet)))
            _fail(CZelException(EZelExceptionCode::NotFound, "Invalid object", {}, "Uid Not In DB"),
                  "%s--> failed to extract object using uid [%s]", a_sUid);

        CSrvRefObj l_oReference;
        if (vxFailed(l_oReference.Init(*l_spTarget)))
            _fail(CZelException(EZelExceptionCode::NotFound, "Invalid uid", a_sUid, "Failed to init Ref Obj"),
                  "%s--> Failed to init ref obj [Uid '%s'] ", a_sUid);
        CkrsetSP l_spReferenceSet;
        if (vxFailed(l_oReference.Serialize(l_spReferenceSet)))
            _fail(CZelException(kUnspecified, "Serialization failed", a_sUid, "Failed to serialize obj set"),
                  "%s--> Failed to serialize obj set [Uid '%s'] ", a_sUid);

        INOVISharedResult l_vRecords;
        const vxStatus l_iStatus = NOVISrvObj_GetReferrals(*m_spDatabase, a_spClientSet, *l_spReferenceSet, l_vRecords);
        if (vxFailed(l_iStatus))
            _fail(CZelException(kUnspecified, "Get Referrals failed", a_sUid,
                                "failed to extract reffereal from private DB"),
                  "%s--> failed to extract reffereal from private DB [%s] [%d]", a_sUid, l_iStatus);
        return l_vRecords;
    }

    std::string referrerOf(const INOVISharedObj& a_oRecord) const
    {
        const auto l_oValue = _readField(a_oRecord, g_szNOVI_REFERRAL_OBJECT, "refferal_obj");
        if (!std::holds_alternative<novix::CRef>(l_oValue))
            _fail(CZelException(kUnspecified, "Incorrect Refferals", {}, "Incorrect Refferals"),
                  "%s--> Incorrect Refferal_obj type");
        return l_oValue.ToString();
    }

    bool isWeak(const INOVISharedObj& a_oRecord) const
    {
        return _readField(a_oRecord, g_szNOVI_REFERRAL_TYPE, "type").ToString() == g_szNOVI_REFERRAL_MEMBER;
    }

    bool isLast(const INOVISharedObj& a_oRecord) const
    {
        return _readField(a_oRecord, g_szNOVI_LAST_ELEMENT, "last element").As<std::uint32_t>() != 0;
    }

    /// What a client is told of one of the walk's exceptions.
    static CZelFailure toFailure(const CZelException& a_oException)
    {
        if (a_oException.getErrorCode() == kNoDatabase)
            return {ResultCode::InvalidDatabase, g_szINVALID_DB_ERROR, {}, a_oException.getDebugMessage()};
        return {ResultCode::MissingUid, {}, a_oException.getDetails(), a_oException.getDebugMessage()};
    }

private:
    static constexpr auto kUnspecified = EZelExceptionCode::Unspecified;
    static constexpr auto kNoDatabase = EZelExceptionCode::UpdateFailed;

    static CZelException _invalidDatabase() { return CZelException(kNoDatabase, "Invalid DB", {}, g_szNO_DB_MANAGER); }

    template <class... Arguments>
    [[noreturn]] void _fail(CZelException a_oException, const char* a_szFormat, const Arguments&... a_arguments) const
    {
        ZEL_TRACE(1, a_szFormat, m_szName, vxFormatArgument(a_arguments)...);
        throw a_oException;
    }

    CTavTableMgrSP _openTables(bool a_bPrivate) const
    {
        CTavTableMgrSP l_spTables;
        const vxStatus l_iStatus = a_bPrivate ? m_spDatabase->GetPrivateTableManager(l_spTables)
                                              : m_spDatabase->GetTableManager({}, l_spTables);
        if (vxFailed(l_iStatus))
            _fail(_invalidDatabase(), "%s--> Get %s Table Manager failed for '%s'  [%d]",
                  a_bPrivate ? "private" : "public", m_sDbName, l_iStatus);
        return l_spTables;
    }

    novix::CFieldValue _readField(const INOVISharedObj& a_oRecord, const char* a_szField, const char* a_szLabel) const
    {
        novix::CFieldValue l_oValue;
        if (vxFailed(a_oRecord.GetField(a_szField, l_oValue)))
        {
            const auto l_sText = vxFormat("failed to extract %s field", a_szLabel);
            _fail(CZelException(kUnspecified, "Get Referral failed", {}, l_sText), "%s--> %s", l_sText);
        }
        return l_oValue;
    }

    const char* m_szName;
    const std::string& m_sDbName;
    CSrvDbMgrSP m_spDatabase;
};

} // namespace

vxStatus CZelWhereUsedReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE(3, "%s-->Enter", kHandleRequest);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sUid = l_oBody.text(g_szNOVI_REFUID);
    if (l_sUid.empty())
        return refuse(ResultCode::MissingUid, g_szTRACE_NO_UID, kHandleRequest);

    std::vector<CReferral> l_vReferrals;
    try
    {
        const CReferralWalk l_oWalk(kHandleRequest, getDbName());
        if (!getNovixDbAdapter())
            return refuseWithoutAdapter(kHandleRequest);
        for (const auto& l_spRecord : l_oWalk.find(l_sUid, getClientSet(), isPrivateDB()))
            l_vReferrals.push_back(
                {l_oWalk.referrerOf(*l_spRecord), l_oWalk.isWeak(*l_spRecord), l_oWalk.isLast(*l_spRecord)});
    }
    catch (const CZelException& l_oException)
    {
        return sendFailure(CReferralWalk::toFailure(l_oException));
    }
    return _sendReferrals(l_vReferrals);
}

vxStatus CZelWhereUsedReqHandler::_sendReferrals(const std::vector<CReferral>& a_vReferrals)
{
    vxzel::CZelVectObjectContainer l_oContainer(m_spZelClient, kResultClass);
    try
    {
        for (const auto& l_oReferral : a_vReferrals)
        {
            const auto l_spResult = l_oContainer.insertObjectAt(vxzel::AT_END_POS);
            const auto l_spReference = vxzel::vxzelCreateRef();
            l_spReference->setUid(l_oReferral.uid);
            l_spResult->setFieldValue("referral_obj_uid", l_spReference);
            l_spResult->setFieldValue("type", l_oReferral.isWeak ? "weak" : "strong");
            l_spResult->setFieldValue("last", vxzel::CZelFieldValue(l_oReferral.isLast));
        }
    }
    catch (const CZelException& l_oException)
    {
        const auto& l_sText = l_oException.getFullDataAsString();
        return refuse({ResultCode::GeneralError, g_szUNSPECIFIED_ERROR, {}, l_sText}, g_szTRACE_EXCEPTION,
                      kHandleRequest, l_sText);
    }

    CkrsetSP l_spSchemas;
    VX_RETURN_IF_FAILED(setObjScheme(kResultClass, l_spSchemas));
    return sendZelResult(
        CZelResultReply{.object = l_oContainer.toKrset(), .schema = l_spSchemas, .messageType = kResultClass});
}

std::vector<vxzel::CZelString> CZelWhereUsedReqHandler::whereUsed(const vxzel::CZelString& a_sUid,
                                                                  const vxzel::CZelString& a_sDbName,
                                                                  const CkrsetSP& a_spClientSet, bool a_bPrivate)
{
    constexpr auto kName = "CZelWhereUsedReqHandler::whereUsed";
    ZEL_TRACE(3, "%s-->Enter", kName);

    const CReferralWalk l_oWalk(kName, a_sDbName);
    std::vector<vxzel::CZelString> l_vUids;
    for (const auto& l_spRecord : l_oWalk.find(a_sUid, a_spClientSet, a_bPrivate))
        l_vUids.push_back(l_oWalk.referrerOf(*l_spRecord));
    return l_vUids;
}
