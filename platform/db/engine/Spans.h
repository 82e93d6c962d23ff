#pragma once

#include "db/engine/Path.h"

#include <optional>
#include <vector>

namespace novix::engine
{

/// A run of keys, in the order that both Key and SQL give them, between two ends that may each be left out. Numbers
/// come before texts, and texts before the numbers too large for 64 signed bits, which SQL holds as blobs: so the
/// numbers of a field lie in two runs.
struct Span
{
    Key low;
    Key high;
    bool includesLow = true;
    bool includesHigh = true;
};

using Spans = std::vector<Span>;

/// The runs that all the keys of one kind fill.
Spans spansOf(ValueKind kind);

/// The keys that lie in both; none when one of them is empty.
Spans intersect(const Spans& first, const Spans& second);

/// The keys after `low`, or from it on, among those of `spans`.
Spans above(const Spans& spans, const Key& low, bool includesLow);
Spans below(const Spans& spans, const Key& high, bool includesHigh);

/// The texts that begin with `prefix`.
Span prefixedBy(const std::string& prefix);

} // namespace novix::engine
