/*
 * Picks the server-side handler for a query, creates and configures it, and runs the query through
 * it. Each run goes through _getNovixQueryHandler, where chooseHandler names a class id,
 * createHandler makes the instance, and the caller's data is set before init. Plain table queries
 * get their variables embedded in the query text first, while other queries hand the variables to
 * the handler as they are. When no handler can be made, _failWithoutHandler works out which
 * message fits. The table names stored by initTablesNames are what chooseHandler tests, so they
 * affect the choice.
 */
#include "CZelQueryManager.h"

#include "CZelUtils.h"
#include "IZelServerConfigManager.h"
#include "base/Registry.h"
#include "base/Trace.h"

using vxzelserver::CZelUtils;

namespace
{

// The table kinds are tested first, then post-processing, then the plain table query, and the
// definition's own handler id is the fallback. An earlier match hides the later ones, so moving a
// test changes which handler existing queries get.
std::string_view chooseHandler(const IZelQueryDefinition& a_oDefinition)
{
    // The order is a priority. The loop goes through kinds and not tables, so a query that names
    // an external table first and an HXM table second still gets the HXM handler.
    static constexpr std::pair<bool (*)(std::string_view), const char*> kByTableKind[] = {
        {CZelUtils::IsHxmTable, g_szHXM_QUERY_HANDLER},
        {CZelUtils::IsCachedWebTable, g_szCACHED_WEB_QUERY_HANDLER},
        {CZelUtils::IsWebTable, g_szWEB_QUERY_HANDLER},
        {CZelUtils::IsExternalTable, g_szEXTERNAL_QUERY_HANDLER}};

    for (const auto& [l_fIsOfKind, l_szHandlerId] : kByTableKind)
        if (std::ranges::any_of(a_oDefinition.getTablesNames(), l_fIsOfKind))
            return l_szHandlerId;
    // Must stay ahead of the table query test: a table query that needs post-processing would
    // otherwise get the plain table handler. _runHandler makes the same distinction when it
    // chooses its path.
    if (a_oDefinition.needsPostProcessing())
        return g_szPOST_PROCESSING_QUERY_HANDLER;
    if (a_oDefinition.isTableQuery())
        return g_szTABLE_QUERY_HANDLER;
    return a_oDefinition.getQueryHandlerId();
}

vxStatus createHandler(std::string_view a_sClassId, IZelNovixCodeQueryHandlerSP& a_spHandler)
{
    tag_vxGUID l_oClassId;
    // An id that does not parse ends here with the parser's status, and no instance is attempted.
    if (const vxStatus l_iStatus = vxIIDFromString(a_sClassId, l_oClassId); vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "_getNovixQueryHandler::GetQueryHandler -->invalid classid %s", a_sClassId);
        return l_iStatus;
    }

    const vxStatus l_iStatus = vxCreateInstance(l_oClassId, a_spHandler);
    if (vxFailed(l_iStatus))
        ZEL_TRACE(3, "CZelQueryManager::GetNovixQueryHandler --> Failed to extract query handler [%s]\n", a_sClassId);
    return l_iStatus;
}

} // namespace

vxStatus CZelQueryManager::_getNovixQueryHandler(const IZelQueryDefinition& a_oDefinition,
                                                 const CZelQueryCaller& a_oCaller,
                                                 IZelNovixCodeQueryHandlerSP& a_spHandler, CZelFailure& a_oFailure)
{
    ZEL_TRACE_SCOPE("CZelQueryManager::_getNovixQueryHandler");
    // A malformed class id and a failed creation look alike to the caller: both set
    // NoQueryHandler, and only the returned status and the trace tell them apart. The handler is
    // configured only after this check.
    if (const vxStatus l_iStatus = createHandler(chooseHandler(a_oDefinition), a_spHandler); vxFailed(l_iStatus))
    {
        a_oFailure.code = ResultCode::NoQueryHandler;
        return l_iStatus;
    }

    // init comes last, so that it runs with the request handler, the manager and the live state
    // already in place.
    a_spHandler->setRequestHandler(a_oCaller.requestHandler);
    a_spHandler->setQueryManager(this);
    a_spHandler->setLive(a_oCaller.isLive);
    a_spHandler->setLiveId(a_oCaller.liveId);
    a_spHandler->init(m_spFramework);
    return vxS_OK;
}

// For a code query, vxS_OK does not prove that there is a handler. After a failed creation
// a_oFailure.code still holds NoQueryHandler, so callers must look at a_spHandler before using it.
vxStatus CZelQueryManager::_getOnlyNovixQueryHandler(const IZelQueryDefinition& a_oDefinition,
                                                     const CZelQueryCaller& a_oCaller,
                                                     IZelNovixCodeQueryHandlerSP& a_spHandler, CZelFailure& a_oFailure)
{
    const vxStatus l_iStatus = _getNovixQueryHandler(a_oDefinition, a_oCaller, a_spHandler, a_oFailure);
    // A code query goes on without one, so that its run can tell what is missing.
    return a_oDefinition.isTableQuery() ? l_iStatus : vxS_OK;
}

// Here the query's own id is read as the class id, unlike in chooseHandler, which falls back on
// the definition's handler id.
vxStatus CZelQueryManager::_getZelQueryHandler(const IZelQueryDefinition& a_oDefinition,
                                               IZelCodeQueryHandlerSP& a_spHandler)
{
    ZEL_TRACE(4, "CZelQueryManager::_getZelQueryHandler --> Enter");
    const vxzel::CZelString& l_sId = a_oDefinition.getQueryId();
    tag_vxGUID l_oClassId;
    vxStatus l_iStatus = vxIIDFromString(l_sId, l_oClassId);
    if (vxFailed(l_iStatus))
        ZEL_TRACE(1, "_getZelQueryHandler::GetQueryHandler -->invalid classid %s", l_sId);
    else if (l_iStatus = vxCreateInstance(l_oClassId, a_spHandler); vxFailed(l_iStatus))
        ZEL_TRACE(3, "CZelQueryManager::_getZelQueryHandler --> Failed to create query handler [%s]\n", l_sId);
    return l_iStatus;
}

// Returns vxE_FAIL in both cases and sets only the debug text, so the NoQueryHandler code set by
// _getNovixQueryHandler stays in a_oFailure.
vxStatus CZelQueryManager::_failWithoutHandler(const IZelQueryDefinition& a_oDefinition, CZelFailure& a_oFailure)
{
    // Created only as a probe, to learn whether the query exists for clients; it is released on
    // return and never run.
    IZelCodeQueryHandlerSP l_spClientHandler;
    const bool l_bForClients = !vxFailed(_getZelQueryHandler(a_oDefinition, l_spClientHandler));
    if (!l_bForClients)
        ZEL_TRACE(1, "CZelQueryManager::executeQuery --> Failed to get a query handler");
    a_oFailure.debugText = l_bForClients ? "ZEL Query Handler does not exist" : "Query Handler does not exist";
    return vxE_FAIL;
}

vxStatus CZelQueryManager::initTablesNames(const IZelQueryDefinitionSP& a_spDefinition, CZelFailure& a_oFailure)
{
    ZEL_TRACE_SCOPE("CZelQueryManager::initTablesNames");
    if (a_spDefinition->isTableQuery())
    {
        // A table query reads one table, so its name is known without creating a handler. Other
        // queries must ask their handler, which is made for an empty caller because nothing is run
        // here.
        a_spDefinition->setTablesNames({a_spDefinition->getTableName()});
        return vxS_OK;
    }

    IZelNovixCodeQueryHandlerSP l_spHandler;
    if (vxFailed(_getNovixQueryHandler(*a_spDefinition, {}, l_spHandler, a_oFailure)))
        return _failWithoutHandler(*a_spDefinition, a_oFailure);
    VX_RETURN_IF_FAILED(l_spHandler->initTablesNames(a_spDefinition, *this, a_oFailure));
    return vxS_OK;
}

vxStatus CZelQueryManager::executeQuery(const IZelQueryDefinitionSP& a_spDefinition, const CVariables& a_vVariables,
                                        const CZelQueryCaller& a_oCaller, novix::CQueryResult& a_oResult,
                                        bool& a_bAsync, CZelFailure& a_oFailure)
{
    return _runHandler(a_spDefinition, a_vVariables, a_oCaller, a_oResult, a_bAsync, a_oFailure, false);
}

// The two paths also fail differently. A plain table query returns the status of the handler's
// creation unchanged, while the other path turns it into vxE_FAIL with a debug text.
vxStatus CZelQueryManager::_runHandler(const IZelQueryDefinitionSP& a_spDefinition, const CVariables& a_vVariables,
                                       const CZelQueryCaller& a_oCaller, novix::CQueryResult& a_oResult, bool& a_bAsync,
                                       CZelFailure& a_oFailure, bool a_bShownOnly)
{
    ZEL_TRACE(3, "CZelQueryManager::executeQuery --> Enter");
    const auto& l_oFeatures = m_spConfigManager->getFeaturesCache();
    IZelNovixCodeQueryHandlerSP l_spHandler;

    if (a_spDefinition->isTableQuery() && !a_spDefinition->needsPostProcessing())
    {
        // Embedding comes before the handler is created, so unusable input throws before any
        // instance is made.
        const CVariables l_vQuery = _setNoviQueryAsInputVariables(a_vVariables, *a_spDefinition);
        VX_RETURN_IF_FAILED(_getNovixQueryHandler(*a_spDefinition, a_oCaller, l_spHandler, a_oFailure));
        VX_RETURN_IF_FAILED(
            l_spHandler->runQuery({a_spDefinition, *this, l_vQuery, l_oFeatures, a_bShownOnly}, a_oResult, a_oFailure));
        return vxS_OK;
    }

    if (vxFailed(_getNovixQueryHandler(*a_spDefinition, a_oCaller, l_spHandler, a_oFailure)))
        return _failWithoutHandler(*a_spDefinition, a_oFailure);
    VX_RETURN_IF_FAILED(
        l_spHandler->runQuery({a_spDefinition, *this, a_vVariables, l_oFeatures, a_bShownOnly}, a_oResult, a_oFailure));
    // Written only on this path and after a successful run; a plain table query leaves the value
    // that the caller put in a_bAsync.
    a_bAsync = l_spHandler->isAsync();
    return vxS_OK;
}

// The result replaces the caller's variables: five of them still give two entries, the finished
// query text and the table name, because the five values are already embedded in the text.
CZelQueryManager::CVariables CZelQueryManager::_setNoviQueryAsInputVariables(const CVariables& a_vVariables,
                                                                             IZelQueryDefinition& a_oDefinition)
{
    return {{g_szQUERY_STRING, embedInputVariables(a_oDefinition, a_vVariables, a_oDefinition.needsPostProcessing())},
            {g_szQUERY_TABLE_NAME, a_oDefinition.getTableName()}};
}

// Reports bad input by throwing IllegalQueryInput and not by a status, so a caller that checks
// only vxStatus values must still expect an exception.
vxzel::CZelString CZelQueryManager::embedInputVariables(IZelQueryDefinition& a_oSelect, const CVariables& a_vVariables,
                                                        bool a_bPostProcessing)
{
    vxzel::CZelString l_sCondition;
    if (!a_oSelect.embedInputVariables(l_sCondition, a_vVariables, a_bPostProcessing))
    {
        const std::string l_sText =
            vxFormat("CZelQueryManager::_setNoviQueryAsInputVariables --> Failed to extract novi query [%s]",
                     a_oSelect.getQueryId());
        ZEL_TRACE(3, "%s", l_sText);
        throw vxzel::CZelException(vxzel::EZelExceptionCode::IllegalQueryInput, "INPUT Variable ERROR", {}, l_sText);
    }
    ZEL_TRACE(3, "Running novi query: %s", l_sCondition);
    return l_sCondition;
}
