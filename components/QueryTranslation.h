#pragma once

#include "IZelQueryDefinition.h"
#include "db/Query.h"
#include "framework/QueryFactory.h"

inline constexpr std::string_view kNumberOfGroups = vxzel::CZELQueryFactory::kNumberOfGroups;

/// What a definition asks of the database, with one selection for each of its SELECTs, whose variables must be filled
/// in. The selection of a code query has no table.
///
/// A name after ORDER BY or GROUP BY is a column's, or else a field's. A union is ordered by the columns of its first
/// SELECT, which stand for those at the same position in the others.
novix::CQuery toDatabaseQuery(const IZelQueryDefinition& definition, const std::vector<IZelQueryDefinitionSP>& selects);
