/*
 * Checks the texts that the query factory derives from a query: row counts, pages, group summaries
 * and distinct values. A query is parsed and turned into the factory's state, and the returned
 * text is compared, parsed again, or both, so it has to belong to the language as well as look
 * right. Input that would add more than a filter, field list or sort order must be refused with
 * IllegalQueryInput.
 */
#include "ZelqlTest.h"

#include <functional>

using vxzel::CZELQueryFactory;

namespace
{

// The parser reads a LIMIT of this size as none, so page texts carry 4294967294 in its place and
// still have a LIMIT.
constexpr std::uint32_t kNoLimit = 0xFFFFFFFF;

vxzel::CZELQueryFactoryState state(const std::string& query)
{
    return stateOf(parse(query));
}

// parse throws if the text is not in the language. The variants have a count, GROUP BY, ORDER BY
// or LIMIT, so they must need post-processing.
void expectVariant(const std::string& variant, const std::string& expected)
{
    EXPECT_EQ(variant, expected);
    EXPECT_TRUE(parse(variant)->needsPostProcessing()) << variant;
}

TEST(QueryFactory, KeepsTheMeaningOfACondition)
{
    const std::vector<vxzel::tVariable> variables = {{"x", R"(5%\)"}};
    for (const char* condition :
         {"a = 1 OR b < $x AND NOT c", "a <> 'x' AND b LIKE 'y%'", "NOT a LIKE '%' AND (b LIKE 'plain')",
          "a IN ('%', $x, $y(2)) AND b NOT IN ()", "a = $x OR a <> $y(2)", R"(a = '5%\' AND b = 'x\y' AND c > '%')",
          R"(a LIKE 'x\%%' OR a LIKE 'x\_y' OR a LIKE 'x\\y' OR a LIKE 'x\%' OR a LIKE 'x\' OR a LIKE b\c)",
          R"(a = ' = (' AND @b\c = ' ESCAPE ')"})
    {
        const auto query = where(condition);
        // The condition goes into text and is parsed back, so quotes, escapes and LIKE patterns
        // must all survive the trip.
        const auto page = parse(CZELQueryFactory::getPageQuery(stateOf(query), "", "", kNoLimit, 0));
        std::string expected;
        std::string actual;
        query->embedInputVariables(expected, variables, true);
        // The page has a LIMIT even with kNoLimit, so this asks for the post-processing form, the
        // same one requested outright for the original.
        EXPECT_TRUE(page->embedInputVariables(actual, variables, page->needsPostProcessing()));
        EXPECT_EQ(actual, expected);
    }
}

TEST(QueryFactory, KeepsEveryColumn)
{
    const auto query = parse(R"(SELECT count(*), a, a AS b:INT, @o, @o AS o:ref, @o AS p, x\@o AS o:string, x\order, )"
                             R"(@group, x@y, x\@:int, x\y@z, @m:array<ref>, m AS n:o_array<host> FROM t)");
    const auto page = parse(CZELQueryFactory::getPageQuery(stateOf(query), "", "", 1, 0));
    // The key lists path, name, type and container of the columns, so equal keys mean that none
    // was lost or changed.
    EXPECT_EQ(page->getQueryKey(), query->getQueryKey());
    EXPECT_TRUE(page->getResultSet().at(1).mayRequireAliasIdConversion());
}

TEST(QueryFactory, CountsRowsOrGroups)
{
    // Condition and filter each get their own parentheses, so that an OR in one cannot take in the
    // other. The query's order and limit are dropped, and the ) and UNION inside quotes stay plain
    // text.
    expectVariant(CZELQueryFactory::getRowCountQuery(state("SELECT a FROM t WHERE a = 1 OR b = '%' ORDER BY a LIMIT 1"),
                                                     " c = 1 OR d LIKE ') UNION #[;%' "),
                  "SELECT count(*) FROM t WHERE (a = 1 | b = '%') AND (c = 1 OR d LIKE ') UNION #[;%')");
    // The SELECT with GROUP BY counts its groups through number_of_groups instead of count(*), and
    // the filter goes into both SELECTs.
    expectVariant(
        CZELQueryFactory::getRowCountQuery(state("SELECT a FROM t UNION ALL SELECT a FROM u GROUP BY a, b"), "x = 1"),
        "SELECT count(*) FROM t WHERE (x = 1) UNION ALL "
        "SELECT number_of_groups AS count FROM u GROUP BY a, b WHERE (x = 1)");
}

TEST(QueryFactory, PagesInPlaceOfTheQuerysOwnOrderAndLimit)
{
    expectVariant(
        CZELQueryFactory::getPageQuery(state("SELECT * AS c FROM t ORDER BY z LIMIT 1"), "", "a\tdesc,@b ", 5, 10),
        "SELECT * AS c FROM t ORDER BY a\tdesc, @b LIMIT 5 OFFSET 10");
    expectVariant(CZELQueryFactory::getPageQuery(state("SELECT a FROM t GROUP BY a"), " ", " ", kNoLimit, kNoLimit),
                  "SELECT a FROM t GROUP BY a LIMIT 4294967294 OFFSET 4294967294");
}

TEST(QueryFactory, GroupsByTheNamedFields)
{
    const auto hosts = state(R"(SELECT active:bool, location\room AS place, rank FROM t WHERE a = 1)");
    // The 2 counts fields, not rows: of active, place and site, only the first two are grouped by.
    // They keep the type or path from the query's own columns, and the empty sort entry is
    // skipped.
    expectVariant(CZELQueryFactory::getGroupInfoQuery(hosts, "", {"count DESC", "", "place"}, 2, "active, place, site"),
                  R"(SELECT count(*), active:bool, location\room AS place FROM t GROUP BY active, place WHERE a = 1 )"
                  "ORDER BY count DESC, place");
    expectVariant(CZELQueryFactory::getGroupInfoQuery(hosts, "", {""}, kNoLimit, "site"),
                  "SELECT count(*), site FROM t GROUP BY site WHERE a = 1");
    expectVariant(CZELQueryFactory::getDistinctQuery(hosts, "", R"(rank : int, up:bool, @parent\site)", "rank"),
                  R"(SELECT rank:int, up:bool, @parent\site FROM t GROUP BY rank, up, site WHERE a = 1 ORDER BY rank)");
    // The right-hand SELECT is matched by position: b is the second column on the left, so c:int
    // is taken on the right, although a b exists there too.
    expectVariant(CZELQueryFactory::getDistinctQuery(state("SELECT a, b:int FROM t UNION ALL SELECT b, c:int FROM u"),
                                                     "", "b", ""),
                  "SELECT b:int FROM t GROUP BY b UNION ALL SELECT c:int FROM u GROUP BY c");
}

TEST(QueryFactory, RefusesWhatIsMoreThanItShouldBe)
{
    constexpr auto kRefused = vxzel::EZelExceptionCode::IllegalQueryInput;
    const auto query = state("SELECT a FROM t WHERE a = 1");
    // Varies one part at a time while the others stay acceptable, so a refusal can be traced to
    // that part.
    const auto outcome = [&](const char* filter, const char* fields, const char* sort) {
        return thrownBy([&] { CZELQueryFactory::getDistinctQuery(query, filter, fields, sort); }).getErrorCode();
    };

    // A filter must be a whole condition by itself. b = 1) OR (c = 1 would balance only within the
    // parentheses added around it, and LI;MIT would turn into LIMIT once the semicolon is dropped.
    for (const char* filter :
         {"b = 1) OR (c = 1", "(b = 1", "b = 1 union all SELECT a FROM u", "b = 1 ORDER BY a", "b = 1 LIMIT 1",
          "b = 1 #(f)[OR c = 1]", "b = 1 LI;MIT 1", "b = 'x", "b = '\n) OR (c = '"})
        EXPECT_EQ(outcome(filter, "a", ""), kRefused) << filter;
    // An empty field list is refused, whereas an empty filter or sort order simply adds nothing.
    for (const char* fields : {"", " ", "a,", "a FROM u", "a AS b", "a:", "a:int:int", "count(*)", "#(f)[a]"})
        EXPECT_EQ(outcome("", fields, ""), kRefused) << fields;
    for (const char* sort : {"a LIMIT 1", "a DESC LIMIT 1", "a,,b", "a b", "'a'", "a UNION ALL SELECT a FROM u"})
        EXPECT_EQ(outcome("", "a", sort), kRefused) << sort;
}

TEST(QueryFactory, CountsAndPagesACodeQueryButAddsNothingToItsRows)
{
    const auto code = state("SELECT a FROM CODE QUERY h");
    const auto mixed = state("SELECT * AS c FROM t WHERE a = 1 UNION ALL SELECT * AS c FROM CODE QUERY A-B-C-D-E");
    expectVariant(CZELQueryFactory::getRowCountQuery(code, " "), "SELECT count(*) FROM CODE QUERY h");
    expectVariant(CZELQueryFactory::getRowCountQuery(mixed, ""),
                  "SELECT count(*) FROM t WHERE a = 1 UNION ALL SELECT count(*) FROM CODE QUERY A-B-C-D-E");
    expectVariant(
        CZELQueryFactory::getPageQuery(state("SELECT a FROM CODE QUERY h ORDER BY a LIMIT 1"), "", "b", 5, 10),
        "SELECT a FROM CODE QUERY h ORDER BY b LIMIT 5 OFFSET 10");
    expectVariant(CZELQueryFactory::getPageQuery(mixed, "", "", kNoLimit, 0),
                  "SELECT * AS c FROM t WHERE a = 1 UNION ALL SELECT * AS c FROM CODE QUERY A-B-C-D-E "
                  "LIMIT 4294967294 OFFSET 0");

    // The mixed union is refused a filter as well, although its first SELECT could take one,
    // because the code query cannot.
    const std::function<void()> refused[] = {[&] { CZELQueryFactory::getRowCountQuery(code, "a = 1"); },
                                             [&] { CZELQueryFactory::getPageQuery(mixed, "a = 1", "", 1, 0); },
                                             [&] { CZELQueryFactory::getGroupInfoQuery(code, "", {""}, 1, "a"); },
                                             [&] { CZELQueryFactory::getDistinctQuery(code, "", "a", ""); }};
    for (size_t i = 0; i < std::size(refused); ++i)
        EXPECT_EQ(thrownBy(refused[i]).getErrorCode(), vxzel::EZelExceptionCode::IllegalQueryInput) << i;
}

} // namespace
