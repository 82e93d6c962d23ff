#pragma once

#include "CZelQueryDefinition.h"
#include "CZelQueryManager.h"
#include "CZelUnionQueryDefinition.h"
#include "CZelUtils.h"
#include "ZelqlParser.h"
#include "framework/QueryFactory.h"

#include <stdexcept>

/// Makes the definitions that the query manager makes.
struct DefinitionFactory : vxzelserver::IZelQueryDefinitionFactory
{
    IZelQueryDefinitionSP createQueryDefinition() const override { return vxMake<CZelQueryDefinition>(); }

    IZelQueryDefinitionSP createUnionQueryDefinition(const IZelQueryDefinitionSP& left,
                                                     const IZelQueryDefinitionSP& right) const override
    {
        return vxMake<vxzelserver::CZelUnionQueryDefinition>(left, right);
    }
};

/// The definition of a text that must parse.
inline IZelQueryDefinitionSP parse(const std::string& text)
{
    IZelQueryDefinitionSP query;
    if (std::string error; !parseZelqlQuery(text, DefinitionFactory(), query, error))
        throw std::invalid_argument(text + ": " + error);
    return query;
}

inline const vxzelserver::CZelUnionQueryDefinition& asUnion(const IZelQueryDefinition& query)
{
    return dynamic_cast<const vxzelserver::CZelUnionQueryDefinition&>(query);
}

/// The SELECTs of a parsed query, from left to right.
inline std::vector<IZelQueryDefinitionSP> selectsOf(IZelQueryDefinitionSP query)
{
    std::vector<IZelQueryDefinitionSP> selects;
    for (; query->isUnion(); query = asUnion(*query).getRightQuery())
        selects.push_back(asUnion(*query).getLeftQuery());
    selects.push_back(query);
    return selects;
}

/// The query as the query manager describes it to the query factory.
inline vxzel::CZELQueryFactoryState stateOf(const IZelQueryDefinitionSP& query)
{
    return CZelQueryManager::createQueryFactoryState(query);
}
