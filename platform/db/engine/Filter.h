#pragma once

#include "db/engine/Comparison.h"

#include <memory>
#include <span>

namespace novix::engine
{

/// A condition, checked against the classes of one table. It lives no longer than its view.
struct Filter
{
    enum class Kind
    {
        /// True when it has no parts.
        All,
        /// False when it has no parts.
        Any,
        Not,
        Comparison
    };

    Kind kind = Kind::All;
    std::vector<Filter> parts;
    std::unique_ptr<Comparison> comparison;

    /// An empty text selects every object.
    static Filter compile(const View& view, std::string_view table, std::string_view text, EConditionForm form);

    /// Writes the SQL that tests the row `o`. The row is taken to satisfy the comparisons `known`, which are parts of
    /// an AND, or the whole.
    void write(Sql& sql, std::span<const Comparison* const> known = {}) const;
};

} // namespace novix::engine
