/*
 * Turns a query request, given as text or as the ID of a configured query, into a parsed
 * definition and runs it. executeQuery() is the boundary where exceptions become failure records,
 * while _runRequest() resets the outcome, defines the query, looks for a handler and runs the
 * query. Two caches, one by ID and one by text, store and hand out clones, because later steps
 * alter a definition for one request. Modifiers lead to a new text, which is parsed again and gets
 * its table names anew. init() has to succeed first, as it fetches the services that the other
 * steps use.
 */
#include "CZelQueryManager.h"

#include "CZelQueryDefinition.h"
#include "CZelUnionQueryDefinition.h"
#include "IZelObjectStorageManager.h"
#include "IZelServerConfigManager.h"
#include "IZelServerNotificationManager.h"
#include "IZelTransactionManager.h"
#include "ZelqlParser.h"
#include "base/Trace.h"

#include <cstdlib>

namespace
{

constexpr auto kName = "CZelQueryManager::executeQuery";

template <class Service>
bool takeService(IZelFramework& a_oFramework, vxStatus (IZelFramework::*a_pGetter)(vxatlCComPtr<Service>&),
                 vxatlCComPtr<Service>& a_spService, const char* a_szWhat)
{
    if (!vxFailed((a_oFramework.*a_pGetter)(a_spService)))
        return true;
    ZEL_TRACE(1, "CZelQueryManager::init: ERROR: Failed to extract %s", a_szWhat);
    return false;
}

// Appends to the debug text, so what the failure record already holds stays in front. The failing
// status is returned so that a caller can record the error and leave in one statement.
vxStatus failToParse(CZelFailure& a_oFailure, const std::string& a_sDebugText)
{
    a_oFailure.code = ResultCode::QueryNotParsed;
    a_oFailure.debugText += a_sDebugText;
    ZEL_TRACE(1, "%s\n", a_oFailure.debugText);
    return vxE_FAIL;
}

// Each operand of a union has columns of its own, so the work is done per simple query. The
// translated columns are set back before the comparison, which reads them from the select itself.
// A mismatch is raised through errorMsgWithThrow, so callers have no status to test.
void translateAliases(const vxzelserver::IZelServerConfigManager& a_oConfig,
                      const IZelQueryDefinitionSP& a_spDefinition)
{
    for (const IZelQueryDefinitionSP& l_spSelect : CZelQueryManager::getSimpleQueries(a_spDefinition))
    {
        auto l_vResultSet = l_spSelect->getResultSet();
        a_oConfig.translateAliases(l_vResultSet);
        l_spSelect->setResultSet(std::move(l_vResultSet));

        // The parser compared a union's columns while an alias still counted as one text.
        if (std::string l_sMessage; !checkUnionCompatibility(*a_spDefinition, *l_spSelect, l_sMessage))
            vxzel::errorMsgWithThrow(kName, vxzel::EZelExceptionCode::IllegalResultSet, "Illegal Result Set",
                                     l_sMessage);
    }
}

/// A field that a variant names without a type is a text column, which a boolean or a reference cannot fill.
void typeNamedFields(const novix::CTransaction& a_oTransaction, IZelQueryDefinition& a_oSelect)
{
    using enum novix::EFieldValueType;
    auto l_vColumns = a_oSelect.getResultSet();
    for (CZelResultSetElement& l_oColumn : l_vColumns)
    {
        // Only single-valued text columns are looked up in the database. Containers, the count
        // column and columns that already have another type stay as they are.
        if (l_oColumn.getExpectedNovixType() != String || l_oColumn.isContainer() ||
            l_oColumn.getZelFlatName() == CZelQueryManager::g_sCOUNT)
            continue;
        const auto l_eType = a_oTransaction.GetFieldType(a_oSelect.getTableName(), l_oColumn.getPath());
        if (l_eType == Bool || l_eType == Reference)
            l_oColumn = CZelResultSetElement(l_oColumn.getPath(), l_oColumn.getZelFlatName().c_str(),
                                             l_eType == Bool ? "bool" : "ref");
    }
    a_oSelect.setResultSet(std::move(l_vColumns));
}

std::uint32_t getPageOffset(const CZelQueryRequest& a_oRequest)
{
    if (!a_oRequest.isPaged)
        return IZelNovixCodeQueryHandler::kNoOffset;
    // Base 0 lets the prefix choose the base: "10" gives 10, "0x10" gives 16 and "010" gives 8.
    // Text that does not start with a number gives 0, while kNoOffset is returned only for
    // requests that are not paged.
    return static_cast<std::uint32_t>(
        std::strtoul(a_oRequest.modifiers.getParam(g_szQUERY_OFFSET).c_str(), nullptr, 0));
}

} // namespace

CZelQueryManager::CZelQueryManager(IZelFrameworkSP a_spFramework) : m_spFramework(std::move(a_spFramework))
{
    ZEL_TRACE(3, "CZelQueryManager::CZelQueryManager-->c'tor");
}

CZelQueryManager::CZelQueryManager()
{
    ZEL_TRACE(3, "CZelQueryManager::CZelQueryManager-->c'tor (Should be used)");
}

CZelQueryManager::~CZelQueryManager()
{
    ZEL_TRACE(3, "CZelQueryManager::CZelQueryManager-->d'tor");
}

// The framework is dereferenced at once, so it must be set before the call. && stops at the first
// failure: if the notification manager cannot be had, the client and the configuration manager are
// set already, but the storage and transaction managers are not asked for.
vxStatus CZelQueryManager::init()
{
    IZelFramework& l_oFramework = *m_spFramework;
    const bool l_bReady =
        takeService(l_oFramework, &IZelFramework::getZelClient, m_spZelClient, "ZEL Client") &&
        takeService(l_oFramework, &IZelFramework::getServerConfigManager, m_spConfigManager,
                    "server configuration manager") &&
        takeService(l_oFramework, &IZelFramework::getNotificationManager, m_spNotificationManager,
                    "server notification manager") &&
        takeService(l_oFramework, &IZelFramework::getObjectStorageManager, m_spObjectStorageManager,
                    "object storage manager") &&
        takeService(l_oFramework, &IZelFramework::getTransactionManager, m_spTransactionManager, "transaction manager");
    return l_bReady ? vxS_OK : vxE_FAIL;
}

// A step that fails without throwing passes its status on as it is, with a_oFailure as that step
// left it. A caught exception replaces the whole failure record, including a code or debug text
// set before the throw. The outcome is not rolled back, so it must not be read as a result after a
// failing status.
vxStatus CZelQueryManager::executeQuery(const CZelQueryRequest& a_oRequest, CZelQueryOutcome& a_oOutcome,
                                        CZelFailure& a_oFailure)
{
    ZEL_TRACE_SCOPE(kName);
    ZEL_TRACE(3, "%s --> Enter", kName);
    try
    {
        return _runRequest(a_oRequest, a_oOutcome, a_oFailure);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        ZEL_TRACE(1, "%s --> Caught Exception: %s\n", kName, l_oException.getFullDataAsString());
        a_oFailure = CZelFailure::from(l_oException);
    }
    catch (...)
    {
        vxReportCurrentException(kName);
        a_oFailure = CZelFailure::general(vxFormat("%s --> Caught UNSPECIFIED Exception !!!\n", kName));
        ZEL_TRACE(1, "%s", a_oFailure.debugText);
    }
    return vxE_FAIL;
}

vxStatus CZelQueryManager::_runRequest(const CZelQueryRequest& a_oRequest, CZelQueryOutcome& a_oOutcome,
                                       CZelFailure& a_oFailure)
{
    // Assigning the whole outcome drops whatever an earlier use left in it. The container is
    // switched to forms only, if at all, before a row can enter it.
    a_oOutcome = {.container = vxMake<vxzel::CZelVectObjectContainer>(m_spZelClient),
                  .liveId = a_oRequest.caller.liveId};
    // A live query's rows too: each stored row goes once its form is made, and the forms take the room of the stored
    // rows. Since the live query takes its rows in only once the reply has gone (CZelQueryOutcome::liveRows), nothing
    // that it keeps lies between the forms.
    if (a_oRequest.isSentOnly)
        a_oOutcome.container->keepFormsOnly();
    if (a_oRequest.queryText.empty() && a_oRequest.queryId.empty())
    {
        ZEL_TRACE(1, "%s --> No QueryID & No Query Stringn\n", kName);
        a_oFailure.code = ResultCode::MissingQuery;
        return vxE_FAIL;
    }

    IZelQueryDefinitionSP l_spDefinition;
    // If the request has both a text and an ID, the text decides what is run. The ID is still
    // given to the handler below.
    VX_RETURN_IF_FAILED(a_oRequest.queryText.empty() ? _defineById(a_oRequest, l_spDefinition, a_oFailure)
                                                     : _defineByText(a_oRequest, l_spDefinition, a_oFailure));
    if (l_spDefinition->isCodeQuery())
        for (const IZelQueryDefinitionSP& l_spSelect : getSimpleQueries(l_spDefinition))
            if (l_spSelect->isCodeQuery())
                l_spSelect->setInputVariables(a_oRequest.variables);

    IZelNovixCodeQueryHandlerSP l_spHandler;
    if (const vxStatus l_iStatus =
            _getOnlyNovixQueryHandler(*l_spDefinition, a_oRequest.caller, l_spHandler, a_oFailure);
        vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "%s --> could not get novix handler", kName);
        return l_iStatus;
    }
    // Having no handler is not an error here, as the query then takes the row path below. A
    // handler that yields objects finishes the request in this block. With another result kind,
    // control falls through to _runHandler(), which is given the definition and not this handler.
    if (l_spHandler)
    {
        l_spHandler->setPaging(a_oRequest.isPaged, getPageOffset(a_oRequest));
        l_spHandler->setQueryId(a_oRequest.queryId);
        if (l_spHandler->getResultKind() == IZelNovixCodeQueryHandler::EResultKind::Objects)
            return _executeQuery(l_spDefinition, *l_spHandler, a_oRequest, a_oOutcome, a_oFailure);
    }

    novix::CQueryResult l_oRows;
    // Read by their result set alone, the rows of the reply need only the fields that it reads.
    if (vxFailed(_runHandler(l_spDefinition, a_oRequest.variables, a_oRequest.caller, l_oRows, a_oOutcome.isAsync,
                             a_oFailure, true)))
        return vxE_FAIL;
    _handleNovixCodeHandlerResult(l_spDefinition, l_oRows, a_oRequest, a_oOutcome);
    return vxS_OK;
}

// A cache entry has its ID and table names set, but neither modifiers nor the configured extra
// tables. Those are applied to the request's own definition, so a request with a count modifier
// and one without it can start from the same entry. A failed parse or table setup returns before
// anything is stored, so the next request tries again.
vxStatus CZelQueryManager::_defineById(const CZelQueryRequest& a_oRequest, IZelQueryDefinitionSP& a_spDefinition,
                                       CZelFailure& a_oFailure)
{
    const vxzel::CZelString& l_sId = a_oRequest.queryId;
    const vxzel::CZelString& l_sText = m_spConfigManager->getQueryString(l_sId);
    if (const auto l_itCached = m_moQueryCache.find(l_sId); l_itCached != m_moQueryCache.end())
        a_spDefinition = l_itCached->second->clone();
    else if (std::string l_sError; !_parse(l_sText, a_spDefinition, l_sError))
    {
        ZEL_TRACE(1, "%s --> Failed to parse static query: %s\n", kName, l_sError);
        ZEL_TRACE(1, "%s --> ERROR: QueryID=%s\n", kName, l_sId);
        ZEL_TRACE(1, "%s --> ERROR: QueryString=%s\n", kName, a_oRequest.queryText);
        a_oFailure.code = ResultCode::QueryNotParsed;
        return vxE_FAIL;
    }
    else
    {
        VX_RETURN_IF_FAILED(initTablesNames(a_spDefinition, a_oFailure));
        a_spDefinition->setQueryId(l_sId);
        m_moQueryCache.emplace(l_sId, a_spDefinition->clone());
    }

    if (!a_oRequest.modifiers.empty())
        if (const auto l_sVariant = applyQueryModifiers(a_spDefinition, a_oRequest.modifiers); !l_sVariant.empty())
            VX_RETURN_IF_FAILED(_defineVariant(l_sVariant, a_oRequest.modifiers, a_spDefinition, a_oFailure));

    // This has to follow the variant step: _defineVariant() puts a newly parsed definition in
    // place of the old one, and tables added earlier would be lost with it.
    for (const vxzel::CZelString& l_sTable : m_spConfigManager->getQueryTables(l_sId))
        a_spDefinition->addTableName(l_sTable);
    return vxS_OK;
}

// Unlike queries cached by ID, parsed texts are cached before their table names are set. Both
// successful ways out therefore go through initTablesNames(), either directly or at the end of
// _defineVariant().
vxStatus CZelQueryManager::_defineByText(const CZelQueryRequest& a_oRequest, IZelQueryDefinitionSP& a_spDefinition,
                                         CZelFailure& a_oFailure)
{
    if (std::string l_sError; !_parseOnce(a_oRequest.queryText, a_spDefinition, l_sError))
        return failToParse(a_oFailure, vxFormat("%s --> Failed to parse query [%s ]", kName, l_sError));
    if (a_oRequest.modifiers.empty())
        return initTablesNames(a_spDefinition, a_oFailure);
    return _defineVariant(applyQueryModifiers(a_spDefinition, a_oRequest.modifiers), a_oRequest.modifiers,
                          a_spDefinition, a_oFailure);
}

// Replaces a_spDefinition by the parse of the modified text. The text goes straight to the parser
// and not through _parse(), so macros are not expanded here, and aliases are translated only for
// the variants tested below.
vxStatus CZelQueryManager::_defineVariant(const vxzel::CZelString& a_sText, const vxzel::CZelParamsHolder& a_oModifiers,
                                          IZelQueryDefinitionSP& a_spDefinition, CZelFailure& a_oFailure)
{
    // Must be taken before the parser overwrites a_spDefinition; the vector keeps the old selects
    // alive. The count variant reads their grouping and pairs old and new selects by position,
    // first with first, so the modified text must keep the number and order of the operands.
    const auto l_vSelects = getSimpleQueries(a_spDefinition);
    if (std::string l_sError; !parseZelqlQuery(a_sText, *this, a_spDefinition, l_sError))
        return failToParse(a_oFailure,
                           vxFormat("%s --> Failed to re-parse query after applying modifiers [%s ]\nModified Query:%s",
                                    kName, l_sError, a_sText));

    // Only these variants bring columns of their own. Those of the query are translated already.
    const vxzel::CZelString& l_sType = a_oModifiers.getParam(g_szQUERY_MODIFIER_TYPE);
    if (l_sType == g_szVARIANT_GROUP_INFO || l_sType == g_szVARIANT_DISTINCT_VALUES)
    {
        // Types come before aliases because translateAliases() also compares the operands of a
        // union, and that comparison has to see the final column types. Each operand looks its
        // fields up in its own table.
        for (const IZelQueryDefinitionSP& l_spSelect : getSimpleQueries(a_spDefinition))
            typeNamedFields(m_spTransactionManager->getTransaction()->getNovixTransaction(), *l_spSelect);
        translateAliases(*m_spConfigManager, a_spDefinition);
    }

    // No text can say that a value which two operands of a union share is one distinct value.
    a_spDefinition->setAuxiliaryText(l_sType);
    // Nor can a count name the columns, which it no longer selects, by which the query is grouped.
    if (auto l_itSelect = l_vSelects.begin(); l_sType == g_szVARIANT_COUNT)
        for (const IZelQueryDefinitionSP& l_spCount : getSimpleQueries(a_spDefinition))
            l_spCount->setGroupBy(getGroupPaths(**l_itSelect++));
    return initTablesNames(a_spDefinition, a_oFailure);
}

// Failure shows in two ways: macro and syntax errors return false, while union columns that do not
// match raise an exception in translateAliases(). Results may be cached only after a true return,
// as _defineById() and _parseOnce() do.
bool CZelQueryManager::_parse(const std::string& a_sText, IZelQueryDefinitionSP& a_spDefinition,
                              std::string& a_sError) const
{
    std::string l_sProcessed;
    if (!_preProcessQuery(a_sText, l_sProcessed, a_sError) ||
        !parseZelqlQuery(l_sProcessed, *this, a_spDefinition, a_sError))
        return false;
    translateAliases(*m_spConfigManager, a_spDefinition);
    return true;
}

// The key is the exact text, so two texts that differ in one blank are stored apart. A text that
// fails to parse is not stored and is parsed again next time.
bool CZelQueryManager::_parseOnce(const std::string& a_sText, IZelQueryDefinitionSP& a_spDefinition,
                                  std::string& a_sError)
{
    // A client asks the same few texts again and again, and to parse one again took 3.4% of the instructions of a
    // query of 20 rows. The bound only keeps a client that never repeats a text from filling the memory.
    constexpr size_t kMaxParsedTexts = 1024;
    if (const auto l_itParsed = m_moParsedTexts.find(a_sText); l_itParsed != m_moParsedTexts.end())
    {
        a_spDefinition = l_itParsed->second->clone();
        return true;
    }
    if (!_parse(a_sText, a_spDefinition, a_sError))
        return false;
    // Testing for equality is enough, since a call adds at most one entry. With 1024 texts stored,
    // the next new one empties the map and is then stored alone, so the size goes from 1024 to 1.
    if (m_moParsedTexts.size() == kMaxParsedTexts)
        m_moParsedTexts.clear();
    m_moParsedTexts.emplace(a_sText, a_spDefinition->clone());
    return true;
}

bool CZelQueryManager::_preProcessQuery(const std::string& a_sText, std::string& a_sProcessed, std::string& a_sError)
{
    ZEL_TRACE(3, "CZelQueryManager::_preProcessQuery -> preprocessing %s", a_sText);
    if (!preprocessMacros(a_sText, a_sProcessed, a_sError))
    {
        a_sError.insert(0, "macro preprocessing error: ");
        ZEL_TRACE(1, "CZelQueryManager::_preProcessQuery -> %s", a_sError);
        return false;
    }
    ZEL_TRACE(3, "CZelQueryManager::_preProcessQuery -> query after macro preprocessing %s", a_sProcessed);
    return true;
}

IZelQueryDefinitionSP CZelQueryManager::createQueryDefinition() const
{
    return vxMake<CZelQueryDefinition>();
}

// getSimpleQueries() casts a definition that reports itself as a union to this class, so a union
// of an unrelated class must not be returned here.
IZelQueryDefinitionSP CZelQueryManager::createUnionQueryDefinition(const IZelQueryDefinitionSP& a_spLeft,
                                                                   const IZelQueryDefinitionSP& a_spRight) const
{
    return vxMake<vxzelserver::CZelUnionQueryDefinition>(a_spLeft, a_spRight);
}
