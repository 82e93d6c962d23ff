/*
 * Reads the right side of a comparison once, into sorted keys for each kind of value or into a
 * pattern, and then tests values against it. It also offers runs of index keys in which matches
 * can lie. These may hold more than the matches, so isMetBy() has the last word unless
 * isSpannedExactly() holds.
 */
#include "db/engine/Comparison.h"

#include "db/engine/Failure.h"
#include "db/engine/Terms.h"

#include <algorithm>

namespace novix::engine
{

using Operator = Condition::Kind;

std::optional<CFieldValue> readNumber(std::string_view text)
{
    // Without a minus sign the text is read as unsigned, which leaves room for numbers above the
    // largest Int64.
    return CFieldValue::TryFromString(text.starts_with('-') ? EFieldValueType::Int64 : EFieldValueType::UInt64, text);
}

Criterion::Criterion(const Condition& comparison, EConditionForm form, std::bitset<kKindCount> kinds)
    : m_operator(comparison.kind), m_kinds(kinds)
{
    // One kind that can read the text is enough: 'abc' passes where the field may hold texts or
    // numbers, and fails where it holds numbers alone.
    const auto require = [&](std::string_view text) {
        if (!addValue(text, kinds))
            fail(NOVI_E_INVALID, "'%s' is not a value that '%s' can have", text, comparison.left.text);
    };

    // Not required to be readable: a kind that cannot read it gets no key, so none of its values
    // meet the criterion.
    if (m_operator == Operator::IsTrue)
        addValue("true", kinds);
    else if (form == EConditionForm::PostProcessing &&
             (m_operator == Operator::Equal || m_operator == Operator::EqualEscaped))
    {
        Pattern pattern(comparison.right.front().text, m_operator == Operator::EqualEscaped);
        if (pattern.hasWildcard())
            m_pattern = std::move(pattern);
        else
            require(pattern.prefix());
    }
    else
        for (const auto& value : comparison.right)
            require(value.text);

    // isMetBy() searches the keys by halves, which needs them in order.
    for (auto& keys : m_keys)
        std::sort(keys.begin(), keys.end());
}

bool Criterion::addValue(std::string_view text, std::bitset<kKindCount> kinds)
{
    bool isRead = false;
    const auto add = [&](ValueKind kind, const std::optional<CFieldValue>& value) {
        if (value)
            m_keys[kind].push_back(keyOf(*value));
        isRead |= value.has_value();
    };

    // Any text can be read as a text, so with this kind present no value is refused.
    if (kinds[kText])
        add(kText, std::string(text));
    if (kinds[kNumber])
        add(kNumber, readNumber(text));
    if (kinds[kBool])
        add(kBool, CFieldValue::TryFromString(EFieldValueType::Bool, text));
    return isRead;
}

bool Criterion::isMetBy(const CFieldValue& value) const
{
    if (m_pattern)
        return m_pattern->matches(value.ToString());

    // A value is compared only with keys of its own kind, so the text '12' and the number 12 do
    // not meet each other's key.
    const auto& keys = m_keys[kindOf(value.GetType())];
    if (isEquality())
        return std::binary_search(keys.begin(), keys.end(), keyOf(value));
    // Without a key the bound could not be read as this kind, and the value is neither less nor
    // more.
    return !keys.empty() && (m_operator == Operator::Less ? keyOf(value) < keys.front() : keyOf(value) > keys.front());
}

bool Criterion::isEquality() const
{
    return !m_pattern && m_operator != Operator::Less && m_operator != Operator::More;
}

std::vector<Key> Criterion::keys() const
{
    std::vector<Key> all;
    for (const auto& keys : m_keys)
        all.insert(all.end(), keys.begin(), keys.end());
    return all;
}

std::optional<Spans> Criterion::spans(bool isShortened, bool negated) const
{
    if (m_pattern)
    {
        // A pattern tests the text of a number, which the index does not keep in the order of texts: it reads every
        // number, which only pays where the field holds texts as well. One that begins with its wildcard holds for
        // texts all over the index.
        if (negated || !m_kinds[kText] || m_pattern->prefix().empty())
            return std::nullopt;
        // On a shortened index a long prefix is cut as its keys are, or it would find none of
        // them.
        const auto& prefix = m_pattern->prefix();
        Spans spans{prefixedBy(isShortened ? std::get<std::string>(indexedPartOf(prefix)) : prefix)};
        for (const auto kind : {kNumber, kBool})
            if (m_kinds[kind])
                std::ranges::copy(spansOf(kind), std::back_inserter(spans));
        return spans;
    }
    if (isEquality())
        return std::nullopt;

    // A value that fails the comparison is below the bound or at it, when the comparison asks for more.
    const bool asksForMore = (m_operator == Operator::More) != negated;
    Spans spans;
    for (size_t kind = 0; kind < kKindCount; ++kind)
    {
        if (!m_kinds[kind])
            continue;
        Spans ofKind = spansOf(static_cast<ValueKind>(kind));
        const auto& keys = m_keys[kind];
        // A kind without a key never meets the comparison. It is left out, or with `negated` taken
        // whole, since all its values fail.
        if (!keys.empty())
        {
            // Beyond its beginning, a long text compares with the bound as its beginning does, or is equal to it.
            const Key bound = isShortened ? indexedPartOf(keys.front()) : keys.front();
            // 'More than 5' takes the keys above 5 without 5; negated, those below 5 with 5. A
            // bound that was cut is included as well: if an index kept three characters, 'abcd'
            // would become 'abc', the key that the greater 'abce' also has.
            const bool includesBound = negated || bound != keys.front();
            ofKind = asksForMore ? above(ofKind, bound, includesBound) : below(ofKind, bound, includesBound);
        }
        else if (!negated)
            continue;
        spans.insert(spans.end(), ofKind.begin(), ofKind.end());
    }
    return spans;
}

bool Criterion::isSpannedExactly(bool isShortened) const
{
    // Each condition rules out a key that spans() would give without a match, such as those of the
    // numbers, which it takes whole, or of texts that share only the cut part of the prefix.
    return m_pattern && m_pattern->isPrefix() && m_kinds == std::bitset<kKindCount>().set(kText) &&
           !m_pattern->prefix().empty() && (!isShortened || isIndexedWhole(m_pattern->prefix()));
}

Key Comparison::apply(std::string_view column, Owner owner) const
{
    return std::int64_t{path.any(column, owner, [this](const CFieldValue& value) { return criterion.isMetBy(value); })};
}

} // namespace novix::engine
