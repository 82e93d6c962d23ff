#pragma once

#include "CZelQueryHandlerBase.h"
#include "CZelUnionQueryDefinition.h"

/// Runs one SELECT or a union of them, with its order, groups, count and limit. While every SELECT reads a table, that
/// is one query of the database. The rows of a code query come from its own handler, and are arranged in memory.
class CZelCompoundQueryHandler : public CZelQueryHandlerBase
{
public:
    vxStatus runQuery(const CZelQueryRun& run, novix::CQueryResult& result, CZelFailure& failure) override;

    /// Whether the object satisfies any of the SELECTs; order and limit play no part.
    bool complyWithQuery(const IZelQueryDefinitionSP& definition, vxzelserver::IZelQueryExecution& execution,
                         const std::string& uid, const CkrsetSP& changeSet) override;

    vxStatus initTablesNames(const IZelQueryDefinitionSP& definition, vxzelserver::IZelQueryExecution& execution,
                             CZelFailure& failure) override;

private:
    vxStatus runInMemory(const CZelQueryRun& run, const std::vector<IZelQueryDefinitionSP>& selects,
                         const novix::CQuery& query, novix::CQueryResult& result, CZelFailure& failure);
    vxStatus runCodeQuery(const CZelQueryRun& run, const IZelQueryDefinition& select, novix::CQueryResult& rows,
                          CZelFailure& failure);
};

/// Is chosen for every query that sorts, groups, counts, limits or matches a pattern, be it a union or not.
class CZelPostProcessingQueryHandler : public CZelCompoundQueryHandler
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid(g_szPOST_PROCESSING_QUERY_HANDLER);
};

/// Is chosen for the other unions.
class CZelUnionQueryHandler : public CZelCompoundQueryHandler
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid(vxzelserver::CZelUnionQueryDefinition::kQueryHandlerId);
};
