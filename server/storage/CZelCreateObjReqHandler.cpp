#include "CZelCreateObjReqHandler.h"

#include "IZelObjectStorageManager.h"
#include "StorageCommands.h"
#include "vxzel_internal_utils.h"

namespace
{

constexpr auto kName = "CZelCreateObjReqHandler::innerHandleRequest";

} // namespace

vxStatus CZelCreateObjReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE(3, "%s-->Enter", kName);
    const CCommandBody l_oBody(a_spRequest);
    if (!l_oBody.hasText(g_szVIRTUAL_OBJECT_CLASS_NAME))
        return refuse(ResultCode::MissingClassName, g_szTRACE_NO_CLASS_NAME, kName);

    try
    {
        const auto& l_oClient = *smartPointerCast<vxzel::CZelClient>(m_spZelClient);
        return _answerForTable(l_oClient.getClassInfo(l_oBody.text(g_szVIRTUAL_OBJECT_CLASS_NAME))->getTableName());
    }
    catch (const vxzel::CZelException& l_oException)
    {
        return refuse(CZelFailure::general(l_oException.getFullDataAsString()), "%s", l_oException.what());
    }
}

vxStatus CZelCreateObjReqHandler::_answerForTable(const vxzel::CZelString& a_sTable)
{
    if (a_sTable.empty())
    {
        ZEL_TRACE(4, "%s --> empty table name. Assuming object is not required to be saved to DB!", kName);
        return sendSuccess();
    }

    vxzel::CZelString l_sLockOwner;
    if (vxFailed(m_spObjectStorageManager->isTableGlobalLocked(getDbName(), a_sTable, l_sLockOwner)))
        return sendFailure({ResultCode::InvalidDatabase, g_szINVALID_DB_ERROR, {}, g_szNO_DB_MANAGER});
    if (!l_sLockOwner.empty())
        return sendFailure({ResultCode::ObjectLocked, "Table is locked", l_sLockOwner,
                            vxFormat("Table %s is Locked (Global Lock)", a_sTable)});
    return sendSuccess();
}
