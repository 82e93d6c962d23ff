#include "CZelBaseReqHandler.h"

#include "IZelServerConfigManager.h"
#include "IZelTransactionManager.h"
#include "framework/RecordSets.h"

namespace
{

constexpr auto kSend = "CZelBaseReqHandler::sendZelResult";

/// A member of a reply's body, with the line that traces its writing; `%s` there is its text.
struct CMember
{
    const char* name;
    const char* trace;
};

constexpr CMember kResultCode{"result_code", "ResultCode = %s"};
constexpr CMember kGivenErrorText{"err_string", "Result Description = %s"};
constexpr CMember kStandardErrorText{"err_string", "ErrorString = %s"};
constexpr CMember kDetails{"details", "Details = %s"};
constexpr CMember kDebugText{"dbg_msg", "Dbg Message = %s"};
constexpr CMember kObjectType{g_szOBJECT_TYPE, "Obj Type is inserted"};
constexpr CMember kMD5{g_szMD5, "MD5 is inserted"};
constexpr CMember kObject{g_szOBJECT, "OBJ is inserted"};
constexpr CMember kSchema{"Schema", "OBJ is inserted"};
constexpr CMember kMessageType{"message_type", "Msg Type inserted"};
constexpr CMember kLiveId{g_szLIVE_ID, "Live ID inserted"};
constexpr CMember kFieldPath{"field_path", "Field Path inserted"};
constexpr CMember kMainUidOfObject{"main_uid", "Main Object Uid Inserted"};
constexpr CMember kMainUidOfMessage{"main_uid", "UID inserted"};
constexpr CMember kLock{g_szLOCK, "Lcoked Inserted"};
constexpr CMember kPageStart{"page_start", "page start index inserted"};
constexpr CMember kServerPageId{g_szSERVER_PAGE_ID, "server page id inserted [%s]"};
constexpr CMember kCount{"count", "count inserted [%s]"};

/// Writes the members that are given, in the order of the calls.
class CBodyWriter
{
public:
    CBodyWriter() { m_spBody->reserve(8); }

    CBodyWriter& set(const CMember& a_oMember, const CkrsetSP& a_spValue)
    {
        if (a_spValue)
        {
            ZEL_TRACE(4, "%s --> %s", kSend, vxFormat(a_oMember.trace, a_spValue->name()));
            m_spBody->append(a_oMember.name, a_spValue);
        }
        return *this;
    }

    CBodyWriter& text(const CMember& a_oMember, const CZelReplyText& a_sText)
    {
        return a_sText ? set(a_oMember, krobj_newtext(std::string(*a_sText))) : *this;
    }

    CBodyWriter& code(ResultCode a_eCode)
    {
        return text(kResultCode, std::to_string(static_cast<std::uint32_t>(a_eCode)));
    }

    CBodyWriter& failureTexts(const CZelFailure& a_oFailure)
    {
        if (!a_oFailure.userText.empty())
            text(kGivenErrorText, a_oFailure.userText);
        else if (vxzel::CZelString l_sMessage; vxzelutils::ResultCode2UserMessage(a_oFailure.code, l_sMessage))
            text(kStandardErrorText, l_sMessage);
        if (!a_oFailure.details.empty())
            text(kDetails, a_oFailure.details);
        if (!a_oFailure.debugText.empty())
            text(kDebugText, a_oFailure.debugText);
        return *this;
    }

    const CkrsetSP& body() const { return m_spBody; }

private:
    CkrsetSP m_spBody = krobj_new();
};

} // namespace

vxStatus CZelBaseReqHandler::sendZelResult(const CZelFailure& a_oOutcome,
                                           const vxzel::IZelResultContainerSP& a_spContainer, bool a_bFinal)
{
    ZEL_TRACE(4, "%s --> Enter", kSend);
    auto l_spReply = _beginReply();
    CBodyWriter l_oWriter;
    l_oWriter.code(a_oOutcome.code);
    if (a_oOutcome.code != ResultCode::Success)
        l_oWriter.failureTexts(a_oOutcome);
    if (a_spContainer)
        l_oWriter.body()->append("result_container", a_spContainer->toKrset());
    return _sendReply(std::move(l_spReply), l_oWriter.body(), a_oOutcome.code, a_bFinal);
}

vxStatus CZelBaseReqHandler::sendZelResult(const CZelObjectReply& a_oReply)
{
    ZEL_TRACE(4, "%s --> Enter", kSend);
    auto l_spReply = _beginReply();
    CBodyWriter l_oWriter;
    l_oWriter.code(a_oReply.code)
        .text(kObjectType, a_oReply.objectType)
        .text(kMD5, a_oReply.md5)
        .set(kObject, a_oReply.object)
        .text(kMessageType, a_oReply.messageType)
        .text(kLiveId, a_oReply.liveId)
        .text(kFieldPath, a_oReply.fieldPath)
        .text(kMainUidOfObject, a_oReply.mainUid)
        .text(kLock, a_oReply.lock);
    return _sendReply(std::move(l_spReply), l_oWriter.body(), a_oReply.code, a_oReply.isFinal);
}

vxStatus CZelBaseReqHandler::sendZelResult(const CZelResultReply& a_oReply)
{
    ZEL_TRACE(4, "%s --> Enter", kSend);
    auto l_spReply = _beginReply();
    CBodyWriter l_oWriter;
    l_oWriter.set(kObject, a_oReply.object)
        .set(kSchema, a_oReply.schema)
        .text(kMessageType, a_oReply.messageType)
        .text(kLiveId, a_oReply.liveId)
        .text(kPageStart, a_oReply.pageStart)
        .text(kServerPageId, a_oReply.serverPageId)
        .text(kCount, a_oReply.count);
    const vxStatus l_iStatus =
        _sendReply(std::move(l_spReply), l_oWriter.body(), ResultCode::Success, a_oReply.isFinal);
    // Marked only once sent, for a handler may fail between adding a schema and sending its result.
    if (a_oReply.schema && !vxFailed(l_iStatus))
        for (const auto& l_oSchema : a_oReply.schema->members())
            if (!m_spServerConfigManager->isSchemaOnClient(m_clientSet, l_oSchema.name))
                m_spServerConfigManager->setSchemaOnClient(m_clientSet, l_oSchema.name);
    return l_iStatus;
}

vxStatus CZelBaseReqHandler::sendZelResult(const CZelMessageReply& a_oReply)
{
    auto l_spReply = _beginReply();
    CBodyWriter l_oWriter;
    l_oWriter.text(kMessageType, a_oReply.messageType)
        .text(kMainUidOfMessage, a_oReply.mainUid)
        .text(kLiveId, a_oReply.liveId)
        .text(kFieldPath, a_oReply.fieldPath);
    return _sendReply(std::move(l_spReply), l_oWriter.body(), ResultCode::Success, a_oReply.isFinal);
}

vxStatus CZelBaseReqHandler::sendSuccess(const vxzel::IZelResultContainerSP& a_spContainer)
{
    return sendZelResult(CZelFailure(), a_spContainer);
}

vxStatus CZelBaseReqHandler::sendFailure(CZelFailure a_oFailure)
{
    if (a_oFailure.code == ResultCode::Success)
        a_oFailure.code = ResultCode::GeneralError;
    return sendZelResult(a_oFailure);
}

CkrsetSP CZelBaseReqHandler::_beginReply() const
{
    const std::string& l_sSubject = krobj_gettext(*m_requestSet, g_szNOVI_CMD_SUBJECT);
    ZEL_TRACE(4, "%s --> Subject = %s", kSend, l_sSubject);
    auto l_spReply = krobj_new();
    l_spReply->reserve(2);
    krobj_put(*l_spReply, g_szNOVI_CMD_OPERATION, l_sSubject);
    return l_spReply;
}

vxStatus CZelBaseReqHandler::_sendReply(CkrsetSP a_spReply, CkrsetSP a_spBody, ResultCode a_eCode, bool a_bFinal)
{
    a_spReply->append(g_szNOVI_CMD_BODY, std::move(a_spBody));
    if (a_bFinal && m_bRunning)
        m_spTransactionManager->dropTransaction();
    return SendReplySet(a_eCode == ResultCode::Success ? vxS_OK : vxE_FAIL, a_spReply, a_bFinal);
}

vxStatus CZelBaseReqHandler::setObjScheme(const vxzel::CZelString& a_sSchemaName, CkrsetSP& a_spSchemas)
{
    constexpr auto kName = "CZelBaseReqHandler::setObjScheme";
    try
    {
        if (m_spServerConfigManager->isSchemaOnClient(m_clientSet, a_sSchemaName))
        {
            ZEL_TRACE(4, "%s --> Obj schema %s is already on client", kName, a_sSchemaName);
            return vxS_OK;
        }

        std::string l_sSchema;
        m_spServerConfigManager->getDynamicSchema(a_sSchemaName, l_sSchema);
        if (CkrsetSP l_spSchema; vxzel::xml2set(l_sSchema, l_spSchema))
        {
            if (!a_spSchemas)
                a_spSchemas = krobj_new();
            a_spSchemas->append(a_sSchemaName, std::move(l_spSchema));
            return vxS_OK;
        }
        refuse(ResultCode::XmlToSetFailed, "%s --> Failed to convert from XML to set!!!", kName);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        ZEL_TRACE(4, "%s --> Caught ZEL Exception while extracting XML [%s]", kName,
                  l_oException.getFullDataAsString());
        sendFailure({ResultCode::FrameworkException});
    }
    return vxE_FAIL;
}
