#include "CZelQueryRequest.h"

#include "CCommandBody.h"
#include "CZelFailure.h"
#include "CZelUtils.h"
#include "IZelNovixCodeQueryHandler.h"

namespace
{

constexpr char g_szQUERY_ID[] = "query_id";
constexpr char g_szQUERY_VARIABLES[] = "query_variables";
constexpr char g_szQUERY_MODIFIERS[] = "query_mod";
constexpr char g_szQUERY_READ_ONLY[] = "query_read_only";
constexpr char g_szLIVE_QUERY[] = "live_query";

bool readFlag(const std::string& a_sText, bool a_bDefault)
{
    if (a_sText.empty())
        return a_bDefault;
    // As a number "true" is 0, which would lock the rows of a client that asks only to read them.
    return a_sText == "true" || vxzelserver::CZelUtils::getLeadingNumber(a_sText) != 0;
}

} // namespace

vxStatus CZelQueryRequest::readFrom(const CCommandBody& a_oBody, CZelFailure& a_oFailure)
{
    queryId = a_oBody.text(g_szQUERY_ID);
    queryText = a_oBody.text(g_szQUERY_STRING);

    const CkrsetSP l_spVariables = a_oBody.set(g_szQUERY_VARIABLES);
    if (l_spVariables && !vxzel::convertSet2VariablesVect(*l_spVariables, variables))
    {
        a_oFailure = {.code = ResultCode::IllegalQueryVariables, .debugText = "Failed to deserialize Variable Vector"};
        return vxE_FAIL;
    }

    if (const CkrsetSP l_spModifiers = a_oBody.set(g_szQUERY_MODIFIERS))
        modifiers.fromKrset(*l_spModifiers);
    isReadOnly = readFlag(a_oBody.text(g_szQUERY_READ_ONLY), true);
    caller.isLive = readFlag(a_oBody.text(g_szLIVE_QUERY), false);
    return vxS_OK;
}

void CZelQueryOutcome::takeInLiveRows()
{
    const IZelLiveQueryEntitySP l_spQuery = std::exchange(liveQuery, nullptr);
    if (const auto l_spRecords = std::exchange(liveRecords, nullptr))
        liveRows = l_spRecords->take();
    for (const CZelVirtualObjectInfoSP& l_spRow : std::exchange(liveRows, {}))
        l_spQuery->addLiveObjectEntity(l_spRow);
}
