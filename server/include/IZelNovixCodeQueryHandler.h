#pragma once

#include "IZelFramework.h"
#include "IZelQueryExecution.h"
#include "framework/FeaturesCache.h"

// The class ids of the query handlers that the tables and the form of a query choose.
inline constexpr char g_szHXM_QUERY_HANDLER[] = "{47CB955B-20B9-4AE5-9752-568AAC29F85C}";
inline constexpr char g_szCACHED_WEB_QUERY_HANDLER[] = "{01284F3B-EBE3-42D4-BDA4-8E14FE7BF144}";
inline constexpr char g_szWEB_QUERY_HANDLER[] = "{D54035BF-49C3-462a-B250-5F9872C30530}";
inline constexpr char g_szEXTERNAL_QUERY_HANDLER[] = "{60C68957-C334-4A2C-A839-EF5BC539BB19}";
inline constexpr char g_szPOST_PROCESSING_QUERY_HANDLER[] = "{8E00E482-D69B-492f-9C22-DA2A91E02E2E}";
inline constexpr char g_szTABLE_QUERY_HANDLER[] = "{7264FBE6-BB25-43d5-904D-BEEFE0B559AA}";

// The variables in which the handler of a plain table query gets its condition and its table.
inline constexpr char g_szQUERY_STRING[] = "query_string";
inline constexpr char g_szQUERY_TABLE_NAME[] = "query_table_name";

/// What a query handler is given to run.
struct CZelQueryRun
{
    const IZelQueryDefinitionSP& definition;
    vxzelserver::IZelQueryExecution& execution;
    const std::vector<vxzel::tVariable>& variables;
    const vxzelutils::CFeaturesCache& features;
    /// Whether the rows go only into the reply, each read by its result set: the handler may then have the database
    /// decode only the fields that those columns read (novix::CSelection::fields).
    bool isShownOnly = false;
};

/// A component that runs queries. One is made for each use, and is given its request handler, query manager, live flag
/// and live id, and then `init`. What it writes into a failure reaches the client.
struct IZelNovixCodeQueryHandler : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{C3DE8CEA-731B-44AA-962E-EE8DD54960B5}");

    /// The offset of a query that is not paged.
    static constexpr std::uint32_t kNoOffset = 0xFFFFFFFF;

    enum class EResultKind
    {
        /// `runQuery` gives database objects, which the query manager converts.
        Rows = 0,
        /// `fetchObjects` gives framework objects.
        Objects = 1
    };

    virtual vxStatus init(const IZelFrameworkSP& a_spFramework) = 0;

    virtual vxStatus fetchObjects(const CZelQueryRun& a_oRun, const vxzel::CZelString& a_sClassName,
                                  std::vector<vxzel::IZelObjectSP>& a_vObjects, IZelLiveQueryNotifMsgSender* a_pSender,
                                  CZelFailure& a_oFailure) = 0;
    virtual vxStatus runQuery(const CZelQueryRun& a_oRun, novix::CQueryResult& a_oResult, CZelFailure& a_oFailure) = 0;
    virtual EResultKind getResultKind() const = 0;

    /// The database of the fetched objects; false when it is that of the default transaction.
    virtual bool getDatabaseName(std::string& a_sDbName) const = 0;

    virtual bool complyWithQuery(const IZelQueryDefinitionSP& a_spDefinition,
                                 vxzelserver::IZelQueryExecution& a_oExecution, const std::string& a_sUid,
                                 const CkrsetSP& a_spChangeSet) = 0;

    /// Tells a code query's definition which tables it reads.
    virtual vxStatus initTablesNames(const IZelQueryDefinitionSP& a_spDefinition,
                                     vxzelserver::IZelQueryExecution& a_oExecution, CZelFailure& a_oFailure) = 0;

    /// Asked after the run. True when the component holds the request handler and will send the reply itself.
    virtual bool isAsync() const = 0;

    /// The request handler may be null.
    virtual void setRequestHandler(CZelBaseReqHandler* a_pRequestHandler) = 0;
    virtual void setQueryManager(IZelQueryManager* a_pQueryManager) = 0;
    virtual void setLive(bool a_bLive) = 0;
    virtual void setLiveId(const vxzel::CZelString& a_sLiveId) = 0;
    virtual void setQueryId(const vxzel::CZelString& a_sQueryId) = 0;
    virtual void setPaging(bool a_bPaged, std::uint32_t a_uOffset) = 0;
};

using IZelNovixCodeQueryHandlerSP = vxatlCComPtr<IZelNovixCodeQueryHandler>;

/// A query handler of the framework's clients. The server can tell that one exists, but cannot run it.
struct IZelCodeQueryHandler : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{B513E42D-8E02-459C-9302-C426B2FF9BD5}");
};

using IZelCodeQueryHandlerSP = vxatlCComPtr<IZelCodeQueryHandler>;
