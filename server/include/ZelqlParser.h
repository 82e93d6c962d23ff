#pragma once

#include "IZelQueryDefinitionFactory.h"

// The three text processors of the query language (docs/zelql.md). Each takes any bytes, and either replaces its
// result and answers true, or leaves the result alone and answers false with its messages, joined by "; ", in
// `a_sError`. They keep no state between calls.

/// Parses a query whose macros are already resolved.
bool parseZelqlQuery(std::string_view a_sQuery, const vxzelserver::IZelQueryDefinitionFactory& a_oFactory,
                     IZelQueryDefinitionSP& a_spDefinition, std::string& a_sError);

/// Parses a select list on its own, such as `name, owner\name AS owner_name, members:array<ref>`.
bool parseResultSetExpression(std::string_view a_sExpression, std::vector<CZelResultSetElement>& a_vResultSet,
                              std::string& a_sError);

/// Replaces each `#(feature|...)[fragment]` by its fragment when one of the features is enabled, else by nothing, and
/// drops the semicolons outside quotes.
bool preprocessMacros(std::string_view a_sText, std::string& a_sProcessed, std::string& a_sError);

/// Whether two queries select the same class, or columns of the same types; if not, `a_sMessage` says how they differ.
bool checkUnionCompatibility(const IZelQueryDefinition& a_oLeft, const IZelQueryDefinition& a_oRight,
                             std::string& a_sMessage);
