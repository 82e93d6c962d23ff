/*
 * Compiles the text of a condition into a tree of filters for one table and writes that tree as
 * SQL. The parsed text comes from a cache of the thread, and Compiler reorders its own copy:
 * fields to the left of comparisons, deep parts first. Comparisons without a field are decided at
 * once and become constants. write() then walks the result, leaving out comparisons that the
 * caller already knows to hold.
 */
#include "db/engine/Filter.h"

#include "base/Text.h"

#include <algorithm>
#include <map>

namespace novix::engine
{

namespace
{

using Operator = Condition::Kind;

constexpr size_t kMaxParsedTexts = 200;
constexpr size_t kMaxParsedLength = 2000;

/// The tree of a text, parsed once: a live query has its one condition tested again for every change.
Condition parsed(std::string_view text)
{
    thread_local std::map<std::string, Condition, std::less<>> t_parsed;
    if (const auto found = t_parsed.find(text); found != t_parsed.end())
        return found->second;
    Condition condition = parseCondition(text);
    // A full cache is emptied whole rather than by age. Texts over 2,000 characters are not kept
    // and are parsed at each use, and a text that fails to parse throws before it gets here.
    if (t_parsed.size() == kMaxParsedTexts)
        t_parsed.clear();
    if (text.size() <= kMaxParsedLength)
        t_parsed.emplace(text, condition);
    return condition;
}

Filter constant(bool holds)
{
    // All of no parts is true and Any of no parts is false; write() gives them as 1 and 0.
    return {holds ? Filter::Kind::All : Filter::Kind::Any};
}

bool isLiteral(const Operand& operand)
{
    // An unquoted text that is not a number counts as the name of a field.
    return operand.isQuoted || readNumber(operand.text);
}

struct Compiler
{
    const View& view;
    std::string_view table;
    EConditionForm form;

    Filter compile(Condition& condition) const
    {
        switch (condition.kind)
        {
        case Operator::And:
            return compileParts(Filter::Kind::All, condition);
        case Operator::Or:
            return compileParts(Filter::Kind::Any, condition);
        case Operator::Not:
            return compileParts(Filter::Kind::Not, condition);
        default:
            putFieldFirst(condition);
            return isLiteral(condition.left) ? compareLiterals(condition) : compareField(condition);
        }
    }

    Filter compileParts(Filter::Kind kind, Condition& condition) const
    {
        // SQLite's parser needs the least of its small stack when the deepest part comes first.
        std::ranges::stable_sort(condition.parts, std::greater(), &Condition::depth);
        Filter filter{kind};
        for (auto& part : condition.parts)
            filter.parts.push_back(compile(part));
        return filter;
    }

    /// Reads `'3' < rank` as `rank > '3'`.
    void putFieldFirst(Condition& comparison) const
    {
        if (comparison.kind == Operator::In || comparison.right.empty() || !isLiteral(comparison.left))
            return;
        Operand& right = comparison.right.front();
        // If the right side names no field either, the order stays and both sides are compared as
        // literals.
        if (isLiteral(right) || !Path::find(view, table, right.text))
            return;

        std::swap(comparison.left, right);
        if (comparison.kind == Operator::Less)
            comparison.kind = Operator::More;
        else if (comparison.kind == Operator::More)
            comparison.kind = Operator::Less;
        else
            comparison.kind = Operator::In;
    }

    Filter compareLiterals(const Condition& comparison) const
    {
        const auto isNumber = [](const Operand& operand) { return readNumber(operand.text).has_value(); };
        // Quotes do not matter here, only whether each operand reads as a number: `10 < '9'` is
        // compared as numbers, while `10 < 'abc'` has its left side taken as text.
        const bool areNumbers = isNumber(comparison.left) && std::ranges::all_of(comparison.right, isNumber);
        const CFieldValue left = areNumbers ? *readNumber(comparison.left.text) : comparison.left.text;
        return constant(Criterion(comparison, form, 1U << kindOf(left.GetType())).isMetBy(left));
    }

    Filter compareField(const Condition& comparison) const
    {
        Path path = Path::get(view, table, comparison.left.text);
        Criterion criterion(comparison, form, path.kinds());
        // An equality with no key left can match nothing, so it needs no comparison in the SQL.
        if (criterion.isEquality() && criterion.keys().empty())
            return constant(false);
        return {Filter::Kind::Comparison, {}, std::make_unique<Comparison>(std::move(path), std::move(criterion))};
    }
};

} // namespace

Filter Filter::compile(const View& view, std::string_view table, std::string_view text, EConditionForm form)
{
    view.classesOf(table);
    if (vxTrim(text).empty())
        return constant(true);
    Condition condition = parsed(text);
    return Compiler{view, table, form}.compile(condition);
}

// A comparison in `known` is written as 1 wherever it stands, even under a NOT, so it must hold
// for each row that the statement tests.
void Filter::write(Sql& sql, std::span<const Comparison* const> known) const
{
    if (comparison && std::ranges::find(known, comparison.get()) == known.end())
        comparison->path.writeCall(sql, *comparison);
    else if (parts.empty())
        sql.add(kind == Kind::Any ? "0" : "1");
    else if (kind == Kind::Not)
        parts.front().write(sql.add("NOT "), known);
    else
    {
        // The first part gets the parenthesis and later ones the operator: three parts of All give
        // `(a AND b AND c)`.
        const char* separator = "(";
        for (const auto& part : parts)
            part.write(sql.add(std::exchange(separator, kind == Kind::All ? " AND " : " OR ")), known);
        sql.add(")");
    }
}

} // namespace novix::engine
