#pragma once

#include "IZelQueryManager.h"
#include "db/Query.h"

namespace vxzelserver
{

/// What the query manager does for a query handler: it runs nested queries and makes objects.
struct IZelQueryExecution : vxIUnknown
{
    /// Runs a definition through its own handler, and adds its rows to `a_oResult`.
    virtual vxStatus executeQuery(const IZelQueryDefinitionSP& a_spDefinition,
                                  const std::vector<vxzel::tVariable>& a_vVariables, const CZelQueryCaller& a_oCaller,
                                  novix::CQueryResult& a_oResult, bool& a_bAsync, CZelFailure& a_oFailure) = 0;

    virtual bool complyWithQuery(const IZelQueryDefinitionSP& a_spDefinition, const std::string& a_sUid,
                                 CZelBaseReqHandler* a_pRequestHandler, const CkrsetSP& a_spChangeSet) = 0;

    /// Tells the definition which tables it reads.
    virtual vxStatus initTablesNames(const IZelQueryDefinitionSP& a_spDefinition, CZelFailure& a_oFailure) = 0;

    virtual vxzel::IZelObjectSP createZelObject(const vxzel::CZelString& a_sClassName) = 0;
};

} // namespace vxzelserver
