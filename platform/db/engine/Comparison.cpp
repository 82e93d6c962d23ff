#include "db/engine/Comparison.h"

#include "db/engine/Failure.h"

#include <algorithm>

namespace novix::engine
{

using Operator = Condition::Kind;

std::optional<CFieldValue> readNumber(std::string_view text)
{
    return CFieldValue::TryFromString(text.starts_with('-') ? EFieldValueType::Int64 : EFieldValueType::UInt64, text);
}

Criterion::Criterion(const Condition& comparison, EConditionForm form, std::bitset<kKindCount> kinds)
    : m_operator(comparison.kind)
{
    const auto require = [&](std::string_view text) {
        if (!addValue(text, kinds))
            fail(NOVI_E_INVALID, "'%s' is not a value that '%s' can have", text, comparison.left.text);
    };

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

    const auto& keys = m_keys[kindOf(value.GetType())];
    if (isEquality())
        return std::binary_search(keys.begin(), keys.end(), keyOf(value));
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

Key Comparison::apply(std::string_view column, Owner owner) const
{
    return std::int64_t{path.any(column, owner, [this](const CFieldValue& value) { return criterion.isMetBy(value); })};
}

} // namespace novix::engine
