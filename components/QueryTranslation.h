#pragma once

#include "CZelFailure.h"
#include "IZelQueryDefinition.h"
#include "db/Transaction.h"
#include "framework/QueryFactory.h"

inline constexpr std::string_view kNumberOfGroups = vxzel::CZELQueryFactory::kNumberOfGroups;

/// What a definition asks of the database, with one selection for each of its SELECTs, whose variables must be filled
/// in. The selection of a code query has no table. Rows that are only shown (CZelQueryRun::isShownOnly) are read for
/// the fields that their columns read alone, where that is known.
novix::CQuery toDatabaseQuery(const IZelQueryDefinition& definition, const std::vector<IZelQueryDefinitionSP>& selects,
                              bool isShownOnly);

/// The top-level fields that the reply reads from each row that `select`, an operand of `definition` or the definition
/// itself, gives; nothing where it reads the rows whole.
std::optional<std::vector<std::string>> fieldsShown(const IZelQueryDefinition& definition,
                                                    const IZelQueryDefinition& select);

std::uint32_t offsetOf(const IZelQueryDefinition& definition);

/// A query that the database refuses fails with QueryFailed and the database's reason.
vxStatus askDatabase(novix::CTransaction& transaction, const novix::CQuery& query, novix::CQueryResult& result,
                     CZelFailure& failure);
