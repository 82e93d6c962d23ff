#include "framework/QueryFactory.h"

#include "base/Text.h"
#include "base/Trace.h"
#include "framework/Exception.h"
#include "framework/FieldPath.h"

#include <algorithm>

namespace vxzel
{

namespace
{

using Statement = CZELQueryFactoryState::CSelectStatement;

constexpr char kQuote = '\'';
constexpr char kWildcard = '%';
constexpr char kEscape = '\\';
constexpr char kCount[] = "count(*)";

[[noreturn]] void refuse(CZelString message, std::string_view text = {})
{
    errorMsgWithThrow("CZELQueryFactory", EZelExceptionCode::IllegalQueryInput, std::move(message), CZelString(text));
}

// Pieces of ZELQL

bool isWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isPathCharacter(char c)
{
    return isWordCharacter(c) || c == CZelFieldPath::kSeparator || c == CZelFieldPath::kReferenceMark;
}

bool isWord(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, isWordCharacter);
}

bool isPath(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, isPathCharacter);
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> keywords)
{
    return std::ranges::any_of(keywords, [&](auto keyword) { return vxEqualsIgnoringCase(word, keyword); });
}

/// Takes a literal with its quotes, a word or path, or else one character, off the front of `text`.
std::string_view takeToken(std::string_view& text)
{
    size_t length = std::ranges::find_if_not(text, isPathCharacter) - text.begin();
    if (text.starts_with(kQuote))
    {
        if (const size_t end = text.find_first_of("'\n", 1); end != text.npos && text[end] == kQuote)
            length = end + 1;
    }
    const auto token = text.substr(0, std::max<size_t>(length, 1));
    text.remove_prefix(token.size());
    return token;
}

bool takePrefix(std::string_view& text, std::string_view prefix)
{
    const bool found = text.starts_with(prefix);
    text.remove_prefix(found ? prefix.size() : 0);
    return found;
}

// Conditions

/// The comparison that was rendered as `= literal ESCAPE '\'`. An equality is written so when it holds a percent sign,
/// with those and its backslashes escaped. Anything else was a pattern.
CZelString escapedComparison(std::string_view literal)
{
    CZelString value;
    bool isEquality = literal.find(kWildcard) != literal.npos;
    for (auto rest = literal; isEquality && !rest.empty(); rest.remove_prefix(1))
    {
        const bool escaped = rest.size() > 1 && takePrefix(rest, {&kEscape, 1});
        isEquality = escaped == (rest.front() == kWildcard || rest.front() == kEscape);
        value += rest.front();
    }
    return isEquality ? "= " + value : "LIKE " + CZelString(literal);
}

/// The post-processing form is ZELQL already, except that it writes IN and LIKE as "=" too.
CZelString conditionAsZelql(std::string_view condition)
{
    CZelString text;
    while (!condition.empty())
    {
        if (!takePrefix(condition, "= "))
        {
            text += takeToken(condition);
            continue;
        }
        const auto value = takeToken(condition);
        if (takePrefix(condition, R"( ESCAPE '\')"))
            text += escapedComparison(value);
        else if (value == "(")
            text += "IN (";
        else
            text.append(value.find(kWildcard) == value.npos ? "= " : "LIKE ").append(value);
    }
    return text;
}

/// Makes sure that a filter stays inside the parentheses that are put around it. The parser checks the rest.
void checkFilter(std::string_view filter)
{
    constexpr std::string_view kPunctuation = " \t\n()<>=|&!$,";
    int depth = 0;
    bool legal = true;
    for (auto rest = filter; legal && !rest.empty();)
    {
        const auto token = takeToken(rest);
        depth += (token == "(") - (token == ")");
        if (isPath(token))
            legal = !isOneOf(token, {"select", "from", "where", "union", "group", "order", "limit", "offset"});
        else
            legal = depth >= 0 && (token.size() > 1 || kPunctuation.find(token) != kPunctuation.npos);
    }
    if (!legal || depth != 0)
        refuse("The filter is not a condition", filter);
}

CZelString whereClause(const Statement& statement, std::string_view filter)
{
    const CZelString own = conditionAsZelql(statement.condition);
    if (own.empty() && filter.empty())
        return {};
    if (filter.empty())
        return " WHERE " + own;
    return own.empty() ? vxFormat(" WHERE (%s)", filter) : vxFormat(" WHERE (%s) AND (%s)", own, filter);
}

// Order

bool isSortItem(std::string_view item)
{
    const auto name = takeToken(item);
    return isPath(name) && (item.empty() || isOneOf(vxTrim(item), {"asc", "desc"}));
}

CZelString orderByClause(const std::vector<CZelString>& sortClauses)
{
    CZelString text;
    for (const auto& clause : sortClauses)
    {
        for (const auto& item : vxSplit(vxTrim(clause), ','))
        {
            if (!isSortItem(vxTrim(item)))
                refuse("The sort clause is not a list of names, each with an optional ASC or DESC", clause);
            text.append(text.empty() ? " ORDER BY " : ", ").append(vxTrim(item));
        }
    }
    return text;
}

// Columns

struct Column
{
    /// Reads `path[ as name][:type]`.
    explicit Column(std::string_view text)
    {
        if (const size_t colon = text.find(':'); colon != text.npos)
        {
            type = vxTrim(text.substr(colon + 1));
            text = text.substr(0, colon);
        }
        text = vxTrim(text);
        path = takeToken(text);
        name = takePrefix(text, " as") ? vxTrim(text) : derivedName();
    }

    std::string_view lastStep() const
    {
        return std::string_view(path).substr(path.rfind(CZelFieldPath::kSeparator) + 1);
    }

    std::string_view derivedName() const
    {
        return lastStep().substr(lastStep().starts_with(CZelFieldPath::kReferenceMark));
    }

    /// Unlike the canonical form this leaves out what the parser derives by itself, since not all of that can be
    /// written: the name of `a\order` is a keyword, and `a@b` takes no type.
    CZelString text() const
    {
        const bool marked = lastStep().starts_with(CZelFieldPath::kReferenceMark);
        const bool typed = !type.empty() && (marked || type != "string");
        // A path that ends in a reference takes a single type only after a name.
        const bool named = name != derivedName() || (marked && isWord(name) && isWord(type));
        return path + (named ? " AS " + name : "") + (typed ? ':' + type : "");
    }

    CZelString path;
    CZelString name;
    CZelString type;
};

std::vector<Column> columnsOf(std::string_view resultSet)
{
    const auto texts = vxSplit(resultSet, ',');
    return {texts.begin(), texts.end()};
}

CZelString selectList(const std::vector<Column>& columns)
{
    CZelString text;
    for (const auto& column : columns)
        text += (text.empty() ? "" : ", ") + column.text();
    return text;
}

std::vector<Column> namedFields(std::string_view fieldNames)
{
    std::vector<Column> fields;
    for (const auto& item : vxSplit(fieldNames, ','))
    {
        const auto parts = vxSplit(item, ':');
        const bool typed = parts.size() == 2 && isWord(vxTrim(parts[1]));
        if ((parts.size() != 1 && !typed) || !isPath(vxTrim(parts[0])))
            refuse("The field names are not a list of names, each with an optional type", fieldNames);
        fields.emplace_back(item);
    }
    if (fields.empty())
        refuse("No field names were given");
    return fields;
}

/// The fields as `statement` selects them. A union's columns go by the names that its first statement gives them.
std::vector<Column> resolve(std::vector<Column> fields, const Statement& statement, const Statement& first)
{
    const auto named = columnsOf(first.resultSet);
    const auto own = columnsOf(statement.resultSet);
    for (Column& field : fields)
    {
        auto match = std::ranges::find(named, field.path, &Column::name);
        if (match == named.end())
            match = std::ranges::find(named, field.path, &Column::path);
        if (match == named.end())
            continue;

        const CZelString givenType = field.type;
        field = own.at(match - named.begin());
        if (!givenType.empty())
            field.type = givenType;
    }
    return fields;
}

// Statements

/// What one statement of a variant selects, and the names by which it is grouped.
struct Selection
{
    CZelString columns;
    CZelString groupBy;
};

/// Where a statement takes its rows from. A code query's are only what its handler gives, so nothing may be added to
/// them that the handler would have to understand.
CZelString sourceOf(const Statement& statement, std::string_view filter, bool codeQueryAllowed)
{
    if (!statement.table.empty())
        return statement.table;
    if (!codeQueryAllowed)
        refuse("Only a count or a page can be made of a code query");
    if (!filter.empty())
        refuse("A code query has no condition to add a filter to", filter);
    return "CODE QUERY " + statement.handlerId;
}

template <class Select>
CZelString unionOfStatements(const CZELQueryFactoryState& state, std::string_view filter, bool codeQueryAllowed,
                             Select select)
{
    filter = vxTrim(filter);
    checkFilter(filter);

    CZelString text;
    for (const Statement& statement : state.getSelectStatements())
    {
        const CZelString source = sourceOf(statement, filter, codeQueryAllowed);
        const Selection selection = select(statement);
        text += (text.empty() ? "SELECT " : " UNION ALL SELECT ") + selection.columns + " FROM " + source;
        if (!selection.groupBy.empty())
            text.append(" GROUP BY ").append(vxTrim(selection.groupBy));
        text += whereClause(statement, filter);
    }
    return text;
}

CZelString groupedQuery(const CZELQueryFactoryState& state, std::string_view filter, const std::vector<Column>& fields,
                        bool counted)
{
    return unionOfStatements(state, filter, false, [&](const Statement& statement) {
        std::vector<CZelString> columns(counted, kCount);
        std::vector<CZelString> names;
        for (const Column& column : resolve(fields, statement, state.getSelectStatements().front()))
        {
            columns.push_back(column.text());
            names.push_back(column.name);
        }
        return Selection{vxJoin(columns, ", "), vxJoin(names, ", ")};
    });
}

} // namespace

void CZELQueryFactoryState::addSelectStatement(CZelString resultSet, CZelString table, CZelString condition,
                                               CZelString groupBy, CZelString className, CZelString handlerId)
{
    m_statements.push_back({std::move(resultSet), std::move(table), std::move(condition), std::move(groupBy),
                            std::move(className), std::move(handlerId)});
}

CZelString CZELQueryFactory::getRowCountQuery(const CZELQueryFactoryState& state, std::string_view filter)
{
    return unionOfStatements(state, filter, true, [](const Statement& statement) {
        return Selection{statement.groupBy.empty() ? kCount : vxFormat("%s AS count", kNumberOfGroups),
                         statement.groupBy};
    });
}

CZelString CZELQueryFactory::getPageQuery(const CZELQueryFactoryState& state, std::string_view filter,
                                          std::string_view sortClause, std::uint32_t limit, std::uint32_t offset)
{
    const CZelString rows = unionOfStatements(state, filter, true, [](const Statement& statement) {
        const bool selectsAll = statement.resultSet.empty();
        return Selection{selectsAll ? "* AS " + statement.className : selectList(columnsOf(statement.resultSet)),
                         statement.groupBy};
    });

    // All ones would mean "none": without a limit the page might not be post-processed, and without an offset it would
    // start at the first row.
    constexpr std::uint32_t kLargest = 0xFFFFFFFE;
    return vxFormat("%s%s LIMIT %u OFFSET %u", rows, orderByClause({CZelString(sortClause)}), std::min(limit, kLargest),
                    std::min(offset, kLargest));
}

CZelString CZELQueryFactory::getGroupInfoQuery(const CZELQueryFactoryState& state, std::string_view filter,
                                               const std::vector<CZelString>& sortClauses, std::uint32_t groupCount,
                                               std::string_view fieldNames)
{
    auto fields = namedFields(fieldNames);
    fields.erase(fields.begin() + std::min<size_t>(groupCount, fields.size()), fields.end());
    return groupedQuery(state, filter, fields, true) + orderByClause(sortClauses);
}

CZelString CZELQueryFactory::getDistinctQuery(const CZELQueryFactoryState& state, std::string_view filter,
                                              std::string_view fieldNames, std::string_view sortClause)
{
    return groupedQuery(state, filter, namedFields(fieldNames), false) + orderByClause({CZelString(sortClause)});
}

} // namespace vxzel
