// Feeds any bytes to the three text processors and to the query factory, and uses whatever they accept.

#include "framework/Exception.h"
#include "server/ql/Parsing.h"

#include <algorithm>
#include <cstdlib>

namespace
{

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// Clones the query and exercises each select of the clone. The results are dropped; what counts is
// that nothing crashes and that no unexpected error comes.
void use(const IZelQueryDefinitionSP& query)
{
    const auto copy = query->clone();
    require(copy->getQueryKey() == query->getQueryKey());
    for (const auto& select : selectsOf(copy))
    {
        try
        {
            std::string text;
            // The values hold a percent sign, a backslash and a quote, which would change the
            // condition if they were embedded unescaped.
            select->embedInputVariables(text, {{"a", "5%\\"}, {"b", "'"}}, select->needsPostProcessing());
            std::vector<std::string> fields;
            std::vector<std::string> values;
            select->getFieldsAndValues(fields, values);
        }
        catch (const vxzel::CZelException& exception)
        {
            // A condition may be accepted by the parser and still be unsupported here; any other
            // code is a failure.
            require(exception.getErrorCode() == vxzel::EZelExceptionCode::UnsupportedCondition);
        }
    }
}

/// A page selects the same columns from the same tables under the same conditions.
void checkPage(const IZelQueryDefinitionSP& query)
{
    const auto selects = selectsOf(query);
    // One code query among the selects is enough to leave the page out.
    if (std::ranges::any_of(selects, &IZelQueryDefinition::isCodeQuery))
        return;

    IZelQueryDefinitionSP page;
    std::string error;
    // The factory returns text, which is parsed afresh. As it comes from an accepted query, the
    // one excuse for a refusal is that the parser's stack ran out.
    if (!parseZelqlQuery(vxzel::CZELQueryFactory::getPageQuery(stateOf(query), "", "", 1, 0), DefinitionFactory(), page,
                         error))
        return require(error == "parser stack overflow");

    require(page->getQueryKey() == query->getQueryKey());
    constexpr auto kCondition = &IZelQueryDefinition::getConditionString;
    // Conditions are compared select by select, and a different number of selects fails too.
    require(std::ranges::equal(selects, selectsOf(page), {}, kCondition, kCondition));
}

/// A filter changes the condition and nothing else.
void checkFilter(std::string_view filter)
{
    static const auto base = parse("SELECT count(*) FROM t WHERE a = 1");
    try
    {
        IZelQueryDefinitionSP count;
        std::string error;
        // A filter that makes the text unparsable is let through. One that parses must not smuggle
        // in a clause: with "b = 2 LIMIT 1" the count must be refused or have no limit.
        if (parseZelqlQuery(vxzel::CZELQueryFactory::getRowCountQuery(stateOf(base), filter), DefinitionFactory(),
                            count, error))
            require(count->getQueryKey() == base->getQueryKey() && !count->hasOrderBy() && !count->hasLimit());
    }
    catch (const vxzel::CZelException& exception)
    {
        require(exception.getErrorCode() == vxzel::EZelExceptionCode::IllegalQueryInput);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string processed;
    std::string macroError;
    // Success and an error text must exclude each other: a refusal without a reason fails, and so
    // does a success with one.
    require(preprocessMacros(text, processed, macroError) == macroError.empty());

    std::vector<CZelResultSetElement> columns;
    std::string columnError;
    require(parseResultSetExpression(text, columns, columnError) == columnError.empty());
    // An accepted expression gives at least one column, and a refused one leaves none behind.
    require(columns.empty() != columnError.empty());

    IZelQueryDefinitionSP query;
    std::string queryError;
    require(parseZelqlQuery(text, DefinitionFactory(), query, queryError) == queryError.empty());
    if (queryError.empty())
    {
        use(query);
        checkPage(query);
    }

    // This runs even when the text is no query, since a bare condition such as "b = 2" is what a
    // filter normally looks like.
    checkFilter(text);
    return 0;
}
