/*
 * Checks the query parser from text to definition: which statements it reads, which it refuses and
 * with what messages, and how deep nesting may go. describe turns a definition back into one line
 * so that a result can be compared whole, and errorOf returns the messages of a text that must
 * fail.
 */
#include "CZelUtils.h"
#include "ZelqlTest.h"

using namespace std::string_literals;

namespace
{

// Walks both sides of a union and brackets each pair, so [a + [b + c]] shows nesting to the right.
// Order, limit and offset are added after the branch because a union can have them too, while
// group and condition are read from single SELECTs.
std::string describe(const IZelQueryDefinition& query)
{
    std::string text;
    if (query.isUnion())
        text = '[' + describe(*asUnion(query).getLeftQuery()) + " + " + describe(*asUnion(query).getRightQuery()) + ']';
    else
    {
        text = query.isSelectAll() ? '*' + query.getVirtualObjectClassName()
                                   : vxzelserver::CZelUtils::getResultSetAsString(query.getResultSet());
        text += query.isCodeQuery() ? " code " + query.getQueryHandlerId() : " from " + query.getTableName();
        text += query.hasGroupBy() ? " group" + query.getGroupByString() : "";
        text += query.getConditionString().empty() ? "" : " where " + query.getConditionString();
    }
    text += query.hasOrderBy() ? " order" + query.getOrderByString() : "";
    text += query.hasLimit() ? " limit " + query.getLimitString() : "";
    return text + (query.hasOffset() ? " offset " + query.getOffsetString() : "");
}

std::string errorOf(const std::string& text)
{
    // Comparing with this definition afterwards shows that a failed parse does not replace the
    // caller's pointer.
    const IZelQueryDefinitionSP before = vxMake<CZelQueryDefinition>();
    IZelQueryDefinitionSP query = before;
    std::string error;
    EXPECT_FALSE(parseZelqlQuery(text, DefinitionFactory(), query, error));
    EXPECT_EQ(query, before);
    return error;
}

// A limit or offset of 4294967295 is read as none, and larger numbers are cut to 4294967294, so
// 4294967296 still gives a limit. Letters after the digits are ignored: 10x is 10.
TEST(Parser, ReadsEveryFormOfStatement)
{
    // THIS in capitals becomes name, with or without @, and so does THISX in ORDER BY. Lower-case
    // this stays a plain field name.
    const std::pair<std::string, std::string> cases[] = {
        {"SELECT name, rank:int FROM hosts;", "name:string, rank:int from hosts"},
        {"sElEcT\t*\nas host from hosts where THIS = 'a'", "*host from hosts where name = 'a'"},
        {"SELECT COUNT(*), count, selected FROM in1", "count:string, count:string, selected:string from in1"},
        {R"(SELECT @o, @o AS p:ref, a\b@c, a\b@c\d:o_array<num> FROM t)",
         R"(@o as o, @o as p:ref, a\b@c as b@c:string, a\b@c\d as d:o_array<num> from t)"},
        {"SELECT a FROM CODE QUERY abc", "a:string code abc"},
        {"SELECT * AS c FROM CODE QUERY 9212EF65-C937 - 4c20-949B-12BB", "*c code 9212EF65-C937-4c20-949B-12BB"},
        {"SELECT a FROM t GROUP BY a, @THIS WHERE b = 1", "a:string from t group a, name where b = 1"},
        {"SELECT a FROM t ORDER BY THISX DESC, this, @o ASC", "a:string from t order name desc, this asc, @o asc"},
        {"SELECT a FROM t LIMIT 0", "a:string from t limit 0"},
        {"SELECT a FROM t LIMIT 5, 10x", "a:string from t limit 10 offset 5"},
        {"SELECT a FROM t LIMIT 10 OFFSET 3000000000", "a:string from t limit 10 offset 3000000000"},
        {"SELECT a FROM t LIMIT 4294967295 OFFSET 4294967295", "a:string from t"},
        {"SELECT a FROM t LIMIT 4294967296, 99999999999999999999999",
         "a:string from t limit 4294967294 offset 4294967294"},
        {"SELECT a FROM t GROUP BY a UNION ALL SELECT b FROM u WHERE b = 1 UNION ALL SELECT c FROM v ORDER BY a LIMIT "
         "2",
         "[a:string from t group a + [b:string from u where b = 1 + c:string from v]] order a asc limit 2"},
        {"SELECT a FROM t WHERE a = 'x\0;#\r\xC3\xA9'"s, "a:string from t where a = 'x\0;#\r\xC3\xA9'"s},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(describe(*parse(text)), expected);
}

TEST(Parser, RefusesWhatIsNotInTheLanguage)
{
    // Many of these are near misses of accepted forms: * needs an AS name, count(*) is refused
    // after another column or with a space before the parenthesis, and a code query takes no
    // WHERE.
    for (const char* text : {"", "SELECT * FROM t", "SELECT a, count(*) FROM t", "SELECT count (*) FROM t",
                             "SELECT @o:string FROM t", "SELECT order FROM t", "SELECT [a] FROM t",
                             "SELECT * AS c FROM t GROUP BY a", "SELECT a FROM CODE QUERY q WHERE a = 1",
                             "SELECT a FROM CODE QUERY a-b", "SELECT a FROM t OFFSET 1", "SELECT a FROM t LIMIT -1"})
        EXPECT_EQ(errorOf(text), "parse error") << text;

    // A bare a is refused although NOT a is accepted, and GROUP BY has to stand before WHERE.
    for (const char* condition :
         {"a", "a <= 1", "a != 1", "a = 'it''s'", "$v = a", "a LIKE $v", "a = $v('x')", "a IN (1)", "a IN ('x',,'y')",
          "a NOT LIKE 'x'", "(a = 1", "a = 1 GROUP BY a", R"(a = 1 ORDER BY b\c)"})
        EXPECT_EQ(errorOf("SELECT a FROM t WHERE "s + condition), "parse error") << condition;
}

// An invalid character is reported and skipped, and parsing goes on, so one text can give several
// messages. The result is still a failure, even if the remaining text would parse, as with the \0
// after t.
TEST(Parser, ReportsEachMessageInOrder)
{
    // In the last case the right-hand pair is checked first: a:int against b is reported, although
    // the SELECT from s differs from the next one too. A column without a type counts as
    // vxo:string.
    const std::pair<std::string, std::string> cases[] = {
        {"SELECT a.b FROM t %", "invalid character <.>; parse error; invalid character <%>"},
        {"SELECT x\\ FROM t\r\n", "invalid character <\\>; invalid character <\r>"},
        {"SELECT a FROM t\0 WHERE a = 1"s, "invalid character <\0>"s},
        {"SELECT a FROM t WHERE a = 'x\n'", "invalid character <'>; invalid character <'>"},
        {"SELECT a FROM t LIMIT x, y", "Limit has illegal value: y"},
        {"SELECT a FROM t LIMIT 5 OFFSET x z", "Offset has illegal value: x; parse error"},
        {"SELECT a FROM t UNION SELECT a FROM u ORDER BY a LIMIT 1", "UNION is not supported"},
        {"SELECT a FROM t UNION ALL SELECT a FROM u UNION SELECT a FROM v LIMIT x",
         "UNION is not supported; Limit has illegal value: x"},
        {"SELECT * AS c FROM t UNION ALL SELECT a FROM u",
         "Queries differ by result set. One has an asterisk and the other does not"},
        {"SELECT * AS c FROM t UNION ALL SELECT * AS d FROM u", "Queries have different virtual object class names"},
        {"SELECT a FROM t UNION ALL SELECT a, b FROM u", "Queries result sets are of different sizes"},
        {"SELECT x:bool, y FROM s UNION ALL SELECT x, a:int FROM t UNION ALL SELECT y, b FROM u",
         R"(Queries differ by result set type. Left-side field name: "a" type: vxo:num. Right field name: "b". )"
         "type: vxo:string"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(errorOf(text), expected) << text;
}

TEST(Parser, GivesUpOnAFloodOfInvalidCharacters)
{
    // One message has 21 characters, so reporting all 20,000 would take over 400,000. The bound
    // shows that the parser stops long before that.
    EXPECT_LT(errorOf("SELECT a FROM t " + repeat("\\", 20'000)).size(), 5'000U);
}

TEST(Parser, AcceptsOnlyDepthsThatCanBeUsed)
{
    const auto nested = [](size_t depth) { return repeat("(", depth) + "a = 1" + repeat(")", depth); };
    // Each pair encloses the limit from both sides. A repeated a <> 1 OR reaches it at about
    // 5,000, half the count of ! or parentheses.
    const std::pair<std::string, std::string> deepestAndTooDeep[] = {
        {repeat("!", 9'990) + "a", repeat("!", 10'000) + "a"},
        {nested(9'990), nested(10'000)},
        {repeat("a <> 1 OR ", 4'990) + "a = $v(1)", repeat("a <> 1 OR ", 5'000) + "a = 1"},
    };
    for (const auto& [deepest, tooDeep] : deepestAndTooDeep)
    {
        // Parsing is not enough: cloning, embedding, writing and destroying the deepest accepted
        // condition must work as well. The empty variable list suffices because $v(1) brings its
        // own value.
        const auto query = where(deepest)->clone();
        std::string text;
        EXPECT_TRUE(query->embedInputVariables(text, {}, query->needsPostProcessing()));
        EXPECT_GT(query->getConditionString().size(), 9'990U);
        EXPECT_EQ(errorOf("SELECT a FROM t WHERE " + tooDeep), "parser stack overflow");
    }

    const auto chain = [](size_t unions) { return repeat("SELECT a FROM t UNION ALL ", unions) + "SELECT a FROM t"; };
    // Each union is the right operand of the one before, so cloning, building the key and asking
    // for post-processing all have to cope with a nesting of 3,330.
    const auto query = parse(chain(3'330));
    EXPECT_EQ(query->clone()->getQueryKey(), query->getQueryKey());
    EXPECT_FALSE(query->needsPostProcessing());
    EXPECT_EQ(errorOf(chain(3'340)), "parser stack overflow");
}

} // namespace
