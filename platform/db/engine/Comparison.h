#pragma once

#include "db/Query.h"
#include "db/engine/Condition.h"
#include "db/engine/Path.h"
#include "db/engine/Pattern.h"
#include "db/engine/Spans.h"

#include <array>

namespace novix::engine
{

/// The right side of one comparison, read as each kind of value that its left side may have.
class Criterion
{
public:
    /// Throws NOVI_E_INVALID for a value that is of none of those kinds.
    Criterion(const Condition& comparison, EConditionForm form, std::bitset<kKindCount> kinds);

    bool isMetBy(const CFieldValue& value) const;

    /// Whether only the values that keys() lists meet it.
    bool isEquality() const;
    std::vector<Key> keys() const;

    /// The runs of keys that hold every value that meets it, or with `negated` that fails it; nothing for an equality,
    /// or where no run but all of them would: a pattern on numbers alone tests their texts, which keys do not order.
    /// With `isShortened`, the keys are those of the index, which keeps only the beginning of a long text.
    std::optional<Spans> spans(bool isShortened, bool negated = false) const;

    /// Whether the keys of spans() are those of the values that meet it alone: a prefix of texts alone, which keys
    /// that are shortened keep whole.
    bool isSpannedExactly(bool isShortened) const;

private:
    bool addValue(std::string_view text, std::bitset<kKindCount> kinds);

    Condition::Kind m_operator;
    std::bitset<kKindCount> m_kinds;
    std::optional<Pattern> m_pattern;
    /// For each kind, sorted.
    std::array<std::vector<Key>, kKindCount> m_keys;
};

/// As a function of a row: 1 when any value at the path meets the criterion, else 0.
struct Comparison final : RowFunction
{
    Comparison(Path left, Criterion right) : path(std::move(left)), criterion(std::move(right)) {}

    Key apply(std::string_view column, Owner owner) const override;

    Path path;
    Criterion criterion;
};

/// The number that is the whole of `text`.
std::optional<CFieldValue> readNumber(std::string_view text);

} // namespace novix::engine
