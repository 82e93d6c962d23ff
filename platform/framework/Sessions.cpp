/*
 * Reads facts about a client's session from its record set and starts database transactions,
 * reporting a database exception as a status.
 */
#include "framework/Sessions.h"

#include "base/MemberNames.h"
#include "db/Database.h"

namespace vxzelutils
{

const std::string& getClientSetSessionId(const CkrsetSP& clientSet)
{
    // A reference is returned, so the empty id for a null client set must outlive the call.
    static const std::string kNone;
    return clientSet ? krobj_gettext(*clientSet, g_szNOVI_SESSION_ID) : kNone;
}

bool isGsoapSession(const CkrsetSP& clientSet)
{
    return clientSet && obj_true(*clientSet, g_szNOVI_GSOAP_CONNECTION);
}

bool isPrivateDB(const CkrsetSP& changeSet)
{
    return NOVIIsPrivateView(changeSet);
}

vxStatus InitNovixTransaction(const CNovixServerAdapterSP& adapter, novix::CTransaction& transaction, ResultCode& code,
                              vxzel::CZelString& errorText)
{
    try
    {
        transaction.Init(adapter.get());
        return vxS_OK;
    }
    catch (const novix::CNovixException& exception)
    {
        // Both outputs are written only on this path; after success they keep their former
        // contents.
        code = ResultCode::DatabaseException;
        errorText = exception.ToString();
        return vxE_FAIL;
    }
}

} // namespace vxzelutils
