#pragma once

#include "IZelQueryDefinition.h"
#include "db/Query.h"
#include "framework/QueryFactory.h"

inline constexpr std::string_view kNumberOfGroups = vxzel::CZELQueryFactory::kNumberOfGroups;

/// What a definition asks of the database, with one selection for each of its SELECTs, whose variables must be filled
/// in. The selection of a code query has no table.
novix::CQuery toDatabaseQuery(const IZelQueryDefinition& definition, const std::vector<IZelQueryDefinitionSP>& selects);
