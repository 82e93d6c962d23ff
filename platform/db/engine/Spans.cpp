#include "db/engine/Spans.h"

#include <limits>

namespace novix::engine
{

namespace
{

constexpr std::int64_t kLeastNumber = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kGreatestNumber = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kGreatestLargeNumber = std::numeric_limits<std::uint64_t>::max();
// The blob of eight zero bytes sorts after every text and before every large number, whose first byte is at least 0x80.
const Key kAfterTexts = std::uint64_t{0};

/// Whether the span holds no key at all.
bool isEmpty(const Span& span)
{
    return span.high < span.low || (span.high == span.low && !(span.includesLow && span.includesHigh));
}

} // namespace

Spans spansOf(ValueKind kind)
{
    switch (kind)
    {
    case kText:
        return {{std::string(), kAfterTexts, true, false}};
    case kNumber:
        return {{kLeastNumber, kGreatestNumber}, {std::uint64_t{kGreatestNumber} + 1, kGreatestLargeNumber}};
    default:
        return {{std::int64_t{0}, std::int64_t{1}}};
    }
}

Spans intersect(const Spans& first, const Spans& second)
{
    Spans both;
    for (const auto& one : first)
        for (const auto& other : second)
        {
            Span span = one;
            if (other.low > span.low || (other.low == span.low && !other.includesLow))
            {
                span.low = other.low;
                span.includesLow = other.includesLow;
            }
            if (other.high < span.high || (other.high == span.high && !other.includesHigh))
            {
                span.high = other.high;
                span.includesHigh = other.includesHigh;
            }
            if (!isEmpty(span))
                both.push_back(std::move(span));
        }
    return both;
}

Spans above(const Spans& spans, const Key& low, bool includesLow)
{
    return intersect(spans, {{low, kGreatestLargeNumber, includesLow, true}});
}

Spans below(const Spans& spans, const Key& high, bool includesHigh)
{
    return intersect(spans, {{kLeastNumber, high, true, includesHigh}});
}

Span prefixedBy(const std::string& prefix)
{
    // The first text after all that begin with the prefix drops its trailing 0xFF bytes and raises the last other one.
    std::string end = prefix;
    while (!end.empty() && static_cast<unsigned char>(end.back()) == 0xFF)
        end.pop_back();
    if (end.empty())
        return {prefix, kAfterTexts, true, false};
    end.back() = static_cast<char>(static_cast<unsigned char>(end.back()) + 1);
    return {prefix, std::move(end), true, false};
}

} // namespace novix::engine
