/*
 * Files queries with the notification manager so that clients can follow them, runs single pages
 * of paged queries, and tests whether a changed object belongs to a query. Filing ends in
 * _register, which adds the rows to a known paged query as a page or else starts a live query.
 * executePagedQuery first makes sure that a new live caller has a paged query, then _runPage runs
 * the page and looks up the id under which it was filed. Entries are found by sender, database
 * name and live id together, so these must stay the same between the steps.
 */
#include "CZelQueryManager.h"

#include "CZelUtils.h"
#include "IZelServerConfigManager.h"
#include "IZelServerNotificationManager.h"
#include "IZelTransactionManager.h"
#include "base/ScopeExit.h"
#include "base/Trace.h"

// A caller that is not live gets its own id back and nothing is filed. Otherwise the query is
// filed under the database of the current transaction.
vxzel::CZelString CZelQueryManager::_addLiveQuery(const IZelQueryDefinitionSP& a_spDefinition,
                                                  const CZelQueryCaller& a_oCaller, const CInfos& a_vInfos)
{
    ZEL_TRACE_SCOPE("CZelQueryManager::_addLiveQuery");
    if (!a_oCaller.isLive)
        return a_oCaller.liveId;
    return _register(a_spDefinition, a_oCaller, m_spTransactionManager->getTransaction()->getDbName(), a_vInfos);
}

// The information is taken by value because it may be moved into the outcome, to be handed to the
// live query later.
void CZelQueryManager::_addLiveRows(const IZelQueryDefinitionSP& a_spDefinition, const CZelQueryRequest& a_oRequest,
                                    CInfos a_vInfos, CZelQueryOutcome& a_oOutcome)
{
    const CZelQueryCaller& l_oCaller = a_oRequest.caller;
    // Rows can wait only when the query is live and its reply is merely sent. In the other cases
    // _addLiveQuery files them at once, or does nothing for a caller that is not live.
    if (!l_oCaller.isLive || !a_oRequest.isSentOnly)
    {
        a_oOutcome.liveId = _addLiveQuery(a_spDefinition, l_oCaller, a_vInfos);
        return;
    }
    a_oOutcome.liveId = _register(a_spDefinition, l_oCaller, m_spTransactionManager->getTransaction()->getDbName(),
                                  a_vInfos, &a_oOutcome.liveQuery);
    // liveQuery is filled only when _register starts a new live query. If the id belonged to a
    // paged query, the page has already taken the information, and keeping it here would hand it
    // over twice.
    if (a_oOutcome.liveQuery)
        a_oOutcome.liveRows = std::move(a_vInfos);
}

// Takes the database name from its caller and so needs no current transaction, unlike
// _addLiveQuery.
vxzel::CZelString CZelQueryManager::addLiveQuery(const IZelQueryDefinitionSP& a_spDefinition,
                                                 const CZelQueryCaller& a_oCaller, const std::string& a_sDbName,
                                                 const CInfos& a_vInfos)
{
    ZEL_TRACE_SCOPE("CZelQueryManager::addLiveQuery2");
    return a_oCaller.isLive ? _register(a_spDefinition, a_oCaller, a_sDbName, a_vInfos) : a_oCaller.liveId;
}

// With a_pLater, a new live query is filed with no rows and its entity is handed back, so the
// caller must supply the information afterwards. A page ignores a_pLater and takes its rows
// immediately.
vxzel::CZelString CZelQueryManager::_register(const IZelQueryDefinitionSP& a_spDefinition,
                                              const CZelQueryCaller& a_oCaller, const std::string& a_sDbName,
                                              const CInfos& a_vInfos, IZelLiveQueryEntitySP* a_pLater)
{
    // A copy, so an id that the notification manager assigns is returned while the caller's data
    // stays unchanged.
    vxzel::CZelString l_sLiveId = a_oCaller.liveId;
    if (const auto l_spPagedQuery = m_spNotificationManager->getPagedQuery(a_oCaller.sender, a_sDbName, l_sLiveId))
    {
        // Must agree with the start that _runPage wrote as the offset, since it later asks for the
        // page by that start. A page with offset 40 is filed at 40, and a definition without an
        // offset at 0.
        const auto l_uOffset =
            static_cast<std::uint32_t>(a_spDefinition->hasOffset() ? a_spDefinition->getOffset() : 0);
        // Not returned from here; _runPage fetches the page id again through getPageIdFromIndex.
        vxzel::CZelString l_sPageId;
        l_spPagedQuery->addLivePageEntity(a_vInfos, l_uOffset, l_sPageId, a_spDefinition->isUnion());
    }
    else if (a_pLater)
        *a_pLater = m_spNotificationManager->addLiveQuery(a_spDefinition, {}, a_oCaller.sender, a_sDbName, l_sLiveId);
    else
        m_spNotificationManager->addLiveQuery(a_spDefinition, a_vInfos, a_oCaller.sender, a_sDbName, l_sLiveId);
    return l_sLiveId;
}

vxStatus CZelQueryManager::executePagedQuery(CZelQueryRequest a_oRequest, std::uint32_t a_uIndex,
                                             CZelPageOutcome& a_oOutcome, CZelFailure& a_oFailure)
{
    // Read once before the run, so that filing, lookup and removal all use the same name whatever
    // happens to the current transaction meanwhile.
    const std::string l_sDbName = m_spTransactionManager->getTransaction()->getDbName();
    CZelQueryCaller& l_oCaller = a_oRequest.caller;
    // Only a live caller without an id starts a new paged query. One with an id asks for a further
    // page of an existing query, which must survive if this page fails.
    if (!l_oCaller.liveId.empty() || !l_oCaller.isLive)
        return _runPage(a_oRequest, l_sDbName, a_uIndex, a_oOutcome, a_oFailure);

    // The query is parsed only later, so the paged query has no definition.
    m_spNotificationManager->addPagedQuery({}, l_oCaller.sender, l_sDbName, l_oCaller.liveId);
    // A failure does not tell the client the new id, so nobody could ever stop the query.
    ScopeExit l_oClose(
        [&] { m_spNotificationManager->removePagedQuery(l_oCaller.liveId, l_oCaller.sender, l_sDbName); });
    VX_RETURN_IF_FAILED(_runPage(a_oRequest, l_sDbName, a_uIndex, a_oOutcome, a_oFailure));
    // Reached for an asynchronous run too, because _runPage reports that as success, and the paged
    // query must then stay filed.
    l_oClose.dismiss();
    return vxS_OK;
}

// Changes the request it is given, which is why executePagedQuery takes its own copy.
vxStatus CZelQueryManager::_runPage(CZelQueryRequest& a_oRequest, const std::string& a_sDbName, std::uint32_t a_uIndex,
                                    CZelPageOutcome& a_oOutcome, CZelFailure& a_oFailure)
{
    constexpr auto kName = "CZelQueryManager::executePagedQuery";
    const CZelQueryCaller& l_oCaller = a_oRequest.caller;
    const auto l_spPagedQuery = m_spNotificationManager->getPagedQuery(l_oCaller.sender, a_sDbName, l_oCaller.liveId);
    if (!l_spPagedQuery)
        vxzel::errorMsgWithThrow(kName, vxzel::EZelExceptionCode::PagedQueryFailed,
                                 vxFormat("Unable to locate live paged query entity for server id: %s DB name: %s",
                                          l_oCaller.liveId, a_sDbName),
                                 "Internal data inconsistency!");

    std::uint32_t l_uStart = vxzel::AT_END_POS;
    std::uint32_t l_uSize = vxzel::AT_END_POS;
    l_spPagedQuery->getPageDimensionsFromIndex(a_uIndex, l_uStart, l_uSize);

    // The text must be fetched before the id is cleared below, since the id is what finds it. From
    // then on the request runs by its text alone.
    if (a_oRequest.queryText.empty())
        a_oRequest.queryText = m_spConfigManager->getQueryString(a_oRequest.queryId);
    a_oRequest.queryId.clear();
    // The page becomes ordinary modifiers: a start of 40 and a size of 20 give an offset of "40"
    // and a limit of "20".
    a_oRequest.modifiers.addParam(g_szQUERY_LIMIT, std::to_string(l_uSize));
    a_oRequest.modifiers.addParam(g_szQUERY_OFFSET, std::to_string(l_uStart));
    a_oRequest.isPaged = true;
    // A page that is not live is not filed and so fails below, which must leave no locks behind.
    a_oRequest.isReadOnly |= !l_oCaller.isLive;

    VX_RETURN_IF_FAILED(executeQuery(a_oRequest, a_oOutcome, a_oFailure));
    // The page has no rows yet, so its start and id stay unset and the lookup below is skipped.
    if (a_oOutcome.isAsync)
    {
        ZEL_TRACE(1, "%s: returning from async query", kName);
        return vxS_OK;
    }

    a_oOutcome.pageStart = l_uStart;
    // This lookup also checks that the run filed its page; success of executeQuery alone is not
    // enough.
    if (l_spPagedQuery->getPageIdFromIndex(l_uStart, a_oOutcome.serverPageId))
        return vxS_OK;
    a_oFailure.userText = "Internal consistency error";
    a_oFailure.debugText = "Query failed somehow since getPageIdFromIndex was unable to locate the resulting page";
    return vxE_FAIL;
}

// A table query without HXM tables is tested directly in the database by its embedded condition.
// The rest is left to the query's handler, which alone receives the change set.
bool CZelQueryManager::complyWithQuery(const IZelQueryDefinitionSP& a_spDefinition, const std::string& a_sUid,
                                       CZelBaseReqHandler* a_pRequestHandler, const CkrsetSP& a_spChangeSet)
{
    constexpr auto kName = "CZelQueryManager::complyWithQuery";
    ZEL_TRACE_SCOPE(kName);
    // Answering false would have a live query miss the change without a word.
    if (!m_spTransactionManager->hasTransaction())
        vxzel::errorMsgWithThrow(kName, vxzel::EZelExceptionCode::IllegalState,
                                 "No default transaction to test the object in");
    // Holds the transaction for as long as the reference taken from it below is in use.
    const vxzelserver::IZelTransactionSP l_spTransaction = m_spTransactionManager->getTransaction();

    const bool l_bHasHxmTable =
        std::ranges::any_of(a_spDefinition->getTablesNames(), vxzelserver::CZelUtils::IsHxmTable);
    ZEL_TRACE(3, "%s--> containsHxmTable is %d", kName, static_cast<int>(l_bHasHxmTable));

    if (a_spDefinition->isTableQuery() && !l_bHasHxmTable)
    {
        novix::CTransaction& l_oTransaction = l_spTransaction->getNovixTransaction();
        // The table name is looked up only for the trace, so the lookup is skipped at lower trace
        // levels.
        if (TdCheckLevelF(3))
        {
            std::string l_sTable;
            std::string l_sName;
            transactionGetNameByUid(l_oTransaction, l_sTable, l_sName, a_sUid);
            ZEL_TRACE(3, "%s--> object with id [%s] is in table [%s]", kName, a_sUid, l_sTable);
        }
        const auto& l_sTable = a_spDefinition->getTableName();
        // An empty table name answers false without asking the database, and a status other than
        // vxS_OK also counts as no match.
        return !l_sTable.empty() &&
               l_oTransaction.ComplyWithQuery(a_sUid, a_spDefinition->getEmbeddedCondition(),
                                              a_spDefinition->getEmbeddedConditionForm(), l_sTable) == vxS_OK;
    }

    IZelNovixCodeQueryHandlerSP l_spHandler;
    if (CZelFailure l_oIgnored; vxFailed(
            _getNovixQueryHandler(*a_spDefinition, {.requestHandler = a_pRequestHandler}, l_spHandler, l_oIgnored)))
    {
        ZEL_TRACE(1, "%s --> failed to get NovixQueryHandler", kName);
        return false;
    }
    return l_spHandler->complyWithQuery(a_spDefinition, *this, a_sUid, a_spChangeSet);
}
