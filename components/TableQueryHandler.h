#pragma once

#include "CZelQueryHandlerBase.h"

/// Runs a query that only filters one table. The query manager has already filled in its variables.
class CZelTableQueryHandler : public CZelQueryHandlerBase
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid(g_szTABLE_QUERY_HANDLER);

    vxStatus runQuery(const CZelQueryRun& run, novix::CQueryResult& result, CZelFailure& failure) override;
};
