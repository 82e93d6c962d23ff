/*
 * Checks the definitions that parsing produces: when they need post-processing, how they build
 * their key, and how clones and unions behave. The key includes the embedded condition, so the
 * tests embed variables into a definition or its clone and read both keys to see that the other
 * one did not change.
 */
#include "ZelqlTest.h"

namespace
{

TEST(Definitions, KnowWhenTheyNeedPostProcessing)
{
    // A column named count is enough to need post-processing: b AS count does, while count AS a
    // does not. In a union, a LIKE in the right-hand SELECT counts for the whole.
    for (const char* text : {"SELECT a FROM t ORDER BY a", "SELECT a FROM t GROUP BY a", "SELECT a FROM t LIMIT 0",
                             "SELECT a, b AS count FROM t", "SELECT a FROM t UNION ALL SELECT a FROM u LIMIT 1",
                             "SELECT a FROM t UNION ALL SELECT a FROM u WHERE a LIKE 'x'"})
        EXPECT_TRUE(parse(text)->needsPostProcessing()) << text;
    for (const char* text : {"SELECT count AS a FROM t WHERE a = '%'", "SELECT a FROM t UNION ALL SELECT a FROM u"})
        EXPECT_FALSE(parse(text)->needsPostProcessing()) << text;
}

TEST(Definitions, KeepTheEmbeddedConditionOfEachRunApart)
{
    const std::string stem = "q1#name#name#vxo:string#Unary#Non Ordered#hosts#";
    const auto query = parse("SELECT name FROM hosts WHERE name = $n ORDER BY name");
    query->setQueryId("q1");
    query->setAuxiliaryText("note");
    std::string text;
    ASSERT_TRUE(query->embedInputVariables(text, {{"n", "a"}}, true));
    // A failed embedding leaves the earlier condition and its form in place, which the last two
    // checks rely on.
    EXPECT_FALSE(query->embedInputVariables(text, {}, false));

    // The clone keeps the query id but neither the embedded condition nor the auxiliary text, so
    // its key ends after the table.
    const auto run = query->clone();
    EXPECT_EQ(run->getQueryKey(), stem);
    EXPECT_EQ(run->getAuxiliaryText(), "");
    ASSERT_TRUE(run->embedInputVariables(text, {{"n", "b"}}, false));

    EXPECT_EQ(run->getQueryKey(), stem + "name = 'b'");
    EXPECT_EQ(run->getEmbeddedConditionForm(), novix::EConditionForm::TableQuery);
    EXPECT_EQ(query->getQueryKey(), stem + "name = 'a'");
    EXPECT_EQ(query->getEmbeddedConditionForm(), novix::EConditionForm::PostProcessing);
}

TEST(Definitions, KeyACodeQueryByItsHandler)
{
    const auto query = parse("SELECT * AS item FROM CODE QUERY H");
    std::string text;
    EXPECT_FALSE(query->embedInputVariables(text, {}, false));
    // The handler's id stands where a SELECT from a table has its condition, and the table's place
    // stays empty.
    EXPECT_EQ(query->getQueryKey(), "#*##H#item");
}

TEST(Unions, CloneAtEveryLevel)
{
    const auto query = parse("SELECT * AS c FROM t UNION ALL SELECT * AS c FROM u WHERE a = 1 "
                             "UNION ALL SELECT * AS c FROM v ORDER BY a DESC LIMIT 1, 2");
    query->setQueryId("q");
    const auto copy = query->clone();
    EXPECT_EQ(copy->getQueryId() + copy->getOrderByString() + copy->getOffsetString() + copy->getLimitString(),
              "q a desc12");

    std::string text;
    // Unions nest to the right, so this reaches the SELECT from u. Only the copy's key gains a =
    // 1, which shows that nested operands are cloned and not shared.
    asUnion(*asUnion(*copy).getRightQuery()).getLeftQuery()->embedInputVariables(text, {}, false);
    EXPECT_EQ(copy->getQueryKey(), "#*#t##c#UNION ALL##*#u#a = 1#c#UNION ALL##*#v##c");
    EXPECT_EQ(query->getQueryKey(), "#*#t##c#UNION ALL##*#u##c#UNION ALL##*#v##c");
}

TEST(Unions, AnswerFromTheirOperandsOrNotAtAll)
{
    const auto query = parse("SELECT a FROM t UNION ALL SELECT b FROM u");
    EXPECT_EQ(&query->getResultSet(), &asUnion(*query).getLeftQuery()->getResultSet());

    const std::vector<CZelResultSetElement>* columns = nullptr;
    // The lookup does not find u from the FROM clause alone; it succeeds once addTableName has
    // named it.
    EXPECT_FALSE(query->getResultSetForTable("u", columns));
    asUnion(*query).getRightQuery()->addTableName("u");
    ASSERT_TRUE(query->getResultSetForTable("u", columns));
    EXPECT_EQ(columns->at(0).getPath(), "b");

    EXPECT_EQ(thrownBy([&] { query->getTableName(); }).getErrorCode(), vxzel::EZelExceptionCode::NotImplemented);
}

} // namespace
