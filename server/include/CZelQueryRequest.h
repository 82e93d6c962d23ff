#pragma once

#include "framework/RecordSets.h"

#include <optional>

class CZelBaseReqHandler;
struct IZelLiveQueryNotifMsgSender;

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
    CZelQueryCaller caller;
};

struct CZelQueryOutcome
{
    /// The rows, with the name of their class or dynamic schema.
    vxzel::CZelVectObjectContainerSP container;
    /// The id of the live or paged query; empty when it is neither.
    vxzel::CZelString liveId;
    /// The query handler will answer the request itself, and the container is empty.
    bool isAsync = false;
};

struct CZelPageOutcome : CZelQueryOutcome
{
    vxzel::CZelString serverPageId;
    /// The index of the page's first row.
    std::uint32_t pageStart = 0;
};
