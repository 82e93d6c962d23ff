#pragma once

#include "db/Query.h"
#include "db/engine/View.h"

namespace novix::engine
{

CQueryResult select(const View& view, const CQuery& query);

/// Whether a query with that condition would select the object; never when `table`, if given, is not its table.
/// Throws NOVI_E_NOT_FOUND.
bool complies(const View& view, std::string_view uid, std::string_view condition, EConditionForm form,
              std::string_view table = {});

} // namespace novix::engine
