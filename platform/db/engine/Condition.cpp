/*
 * Builds the syntax tree of a condition and bounds its size. join() and negate() keep the tree
 * flat and pass parts through adopt(), which derives the depth from them, while OperatorCount
 * fails a scan at its 901st junction or 10,001st prefix.
 */
#include "db/engine/Condition.h"

#include "db/engine/Failure.h"

#include <algorithm>

namespace novix::engine
{

namespace
{

// SQLite parses with a stack of 100 entries, and takes expressions of a height of 1,000.
constexpr int kMaxDepth = 48;
// One chain of ANDs is a single node here, but SQLite nests it a level for each operator, so the
// depth limit alone would not bound it.
constexpr int kMaxJunctions = 900;
constexpr int kMaxPrefixes = 10000;

void adopt(Condition& parent, Condition part)
{
    parent.depth = std::max(parent.depth, part.depth + 1);
    if (parent.depth > kMaxDepth)
        fail(NOVI_E_BAD_CONDITION, "The condition is nested deeper than %d", kMaxDepth);
    parent.parts.push_back(std::move(part));
}

} // namespace

// Merges chains of the same kind: `a AND b` joined with `c AND d` gives one And with four parts
// and depth 1, in the order written.
Condition Condition::join(Kind kind, Condition first, Condition second)
{
    Condition chain{kind};
    if (first.kind == kind)
        chain = std::move(first);
    else
        adopt(chain, std::move(first));

    if (second.kind != kind)
        adopt(chain, std::move(second));
    else
        for (auto& part : second.parts)
            adopt(chain, std::move(part));
    return chain;
}

Condition Condition::negate(Condition part)
{
    // `NOT NOT a` becomes `a`, so repeated NOTs add no depth.
    if (part.kind == Kind::Not)
        return std::move(part.parts.front());
    Condition negation{Kind::Not};
    adopt(negation, std::move(part));
    return negation;
}

void OperatorCount::addJunction()
{
    if (++m_junctions > kMaxJunctions)
        fail(NOVI_E_BAD_CONDITION, "The condition has more than %d ANDs and ORs", kMaxJunctions);
}

void OperatorCount::addPrefix()
{
    if (++m_prefixes > kMaxPrefixes)
        fail(NOVI_E_BAD_CONDITION, "The condition has more than %d NOTs and parentheses", kMaxPrefixes);
}

} // namespace novix::engine
