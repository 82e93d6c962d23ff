#include "CZelGetSchemaReqHandler.h"

#include "IZelServerConfigManager.h"
#include "base/Md5.h"
#include "framework/RecordSets.h"

namespace
{

constexpr auto kName = "CZelGetSchemaReqHandler::innerHandleRequest";

} // namespace

vxStatus CZelGetSchemaReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE(3, "%s-->Enter", kName);
    const CCommandBody l_oBody(a_spRequest);
    const auto l_sServerMD5 = m_spServerConfigManager->getSchemaMD5();

    const auto& l_sClientMD5 = l_oBody.text(g_szMD5);
    if (l_sClientMD5.empty())
    {
        ZEL_TRACE(4, "%s --> Client has no schema", kName);
        return _sendSchema(l_sServerMD5);
    }

    ZEL_TRACE(4, "%s --> input MD5: %s [%d]- %s [%d]\n", kName, l_sClientMD5, l_sClientMD5.size(), l_sServerMD5,
              l_sServerMD5.size());
    if (!vx_md5_file_sig_compare(l_sClientMD5, l_sServerMD5))
        return _sendSchema(l_sServerMD5);

    ZEL_TRACE(1, "%s --> Schema on client is up to date!", kName);
    return sendSuccess();
}

vxStatus CZelGetSchemaReqHandler::_sendSchema(const std::string& a_sMD5)
{
    std::string l_sSchema;
    m_spServerConfigManager->getFullSchema(getClientSet(), l_sSchema);
    if (l_sSchema.empty())
        return sendFailure({ResultCode::GeneralError});

    CkrsetSP l_spSchema;
    if (!vxzel::xml2set(l_sSchema, l_spSchema))
        return refuse(ResultCode::XmlToSetFailed, "%s --> Failed to convert from XML to set!!!", kName);

    ZEL_TRACE(4, "%s --> Conversion to Set completed successfully \n", kName);
    ZEL_TRACE(4, "%s --> file MD5: %s\n", kName, a_sMD5);
    return sendZelResult(CZelObjectReply{
        .objectType = "Schema", .md5 = a_sMD5, .object = l_spSchema, .messageType = g_szMESSAGE_TYPE_RESULT});
}
