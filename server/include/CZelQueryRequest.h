#pragma once

#include "CZelVirtualObjectInfo.h"
#include "IZelLiveQueryEntity.h"
#include "framework/RecordSets.h"

class CCommandBody;
class CZelBaseReqHandler;
struct CZelFailure;
struct IZelLiveQueryNotifMsgSender;

// The modifiers of a query.
inline constexpr char g_szQUERY_MODIFIER_TYPE[] = "query_modifier_type";
inline constexpr char g_szQUERY_FILTER[] = "query_filter";
inline constexpr char g_szQUERY_SORT_CLAUSE[] = "query_sort_clause";
inline constexpr char g_szQUERY_FIELD_NAMES[] = "query_field_names";
inline constexpr char g_szQUERY_LIMIT[] = "query_limit";
inline constexpr char g_szQUERY_OFFSET[] = "query_offset";
inline constexpr char g_szQUERY_GROUP_COUNT[] = "query_group_count";

// The types of variant. The definition of a variant has its type as its auxiliary text.
inline constexpr char g_szVARIANT_COUNT[] = "count";
inline constexpr char g_szVARIANT_PAGE[] = "page";
inline constexpr char g_szVARIANT_GROUP_INFO[] = "group-info";
inline constexpr char g_szVARIANT_DISTINCT_VALUES[] = "distinct-vals";

inline constexpr char g_szPAGED_QUERY_ID[] = "paged_query_id";

/// Whom a run of a query serves. The pointers may be null and are not held.
struct CZelQueryCaller
{
    CZelBaseReqHandler* requestHandler = nullptr;
    /// Carries the later changes of a live query, which must have one.
    IZelLiveQueryNotifMsgSender* sender = nullptr;
    bool isLive = false;
    /// The id of the paged query to which the rows belong; empty for any other query.
    vxzel::CZelString liveId;
};

/// What to run, written where it is run: `{.queryId = "hosts_by_site", .variables = {{"site", "north"}}}`.
struct CZelQueryRequest
{
    /// The id of a configured query.
    vxzel::CZelString queryId;
    /// ZELQL. When it is given it is run in place of the id's text.
    std::string queryText;
    std::vector<vxzel::tVariable> variables;
    /// When there are any, a variant of the query is run: its count, a page, its groups or its distinct values.
    vxzel::CZelParamsHolder modifiers;
    /// Otherwise the objects of `SELECT * AS class` are locked.
    bool isReadOnly = true;
    bool isPaged = false;
    /// The rows are only sent: the outcome's container keeps their forms alone
    /// (CZelVectObjectContainer::keepFormsOnly), and a live query that the request makes takes its rows in only once
    /// they are sent (CZelQueryOutcome::liveRows).
    bool isSentOnly = false;
    CZelQueryCaller caller;

    /// Reads the members that the query and get-page commands share. Malformed modifiers throw.
    vxStatus readFrom(const CCommandBody& a_oBody, CZelFailure& a_oFailure);
};

struct CZelQueryOutcome
{
    /// The rows, with the name of their class or dynamic schema.
    vxzel::CZelVectObjectContainerSP container;
    /// The id of the live or paged query; empty when it is neither.
    vxzel::CZelString liveId;
    /// The query handler will answer the request itself, and the container is empty.
    bool isAsync = false;
    /// The live query that a request whose rows are only sent has made, with no rows yet, and the rows that it is to
    /// take in once the reply has gone. Its tables of rows then fill the room that the reply's rows leave, and not
    /// the gaps between them, which would keep those pages after the reply.
    IZelLiveQueryEntitySP liveQuery;
    std::vector<CZelVirtualObjectInfoSP> liveRows;
    /// In place of liveRows, for rows that were made as the reply was written: their information is made of these.
    CZelVirtualObjectInfoRecordsSP liveRecords;

    /// Gives the live query its rows, once.
    void takeInLiveRows();
};

struct CZelPageOutcome : CZelQueryOutcome
{
    vxzel::CZelString serverPageId;
    /// The index of the page's first row.
    std::uint32_t pageStart = 0;
};
