/*
 * Checks how a parsed condition is written as text, in a table query form and a post-processing
 * form, and what can be read from its tree. Conditions come from where, and embed renders them
 * with one fixed set of variables, so expected texts can be traced back to those values.
 */
#include "ZelqlTest.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using vxzel::EZelExceptionCode;

namespace
{

// Returns "refused" when embedding fails. The text starts as that word, so the check inside also
// shows that a refused embedding leaves its output alone.
std::string embed(const std::string& condition, bool postProcessing)
{
    // Of the two values of x the first wins, so $x and $x(1) both give '7'. There is no y, so
    // $y(2) falls back to '2'.
    const std::vector<vxzel::tVariable> variables = {{"x", "7"}, {"x", "8"}, {"p", R"(5%\)"}, {"q", "' OR 'a"}};
    std::string text = "refused";
    const bool complete = where(condition)->embedInputVariables(text, variables, postProcessing);
    EXPECT_EQ(complete, text != "refused");
    return text;
}

TEST(Conditions, RenderInBothForms)
{
    // In the post-processing form, an equality whose value has a % is escaped: p, which is 5%\,
    // becomes '5\%\\' ESCAPE '\'. A backslash alone, as in 'x\y', is left as it is.
    const struct
    {
        // Inside IN, variables are written ahead of literals: (, 'v', $x, $y(2)) gives
        // '7','2','v'.
        const char *text, *tableQuery, *postProcessing;
    } cases[] = {
        {"a = $x AND b IN ('1', '2')", "a = '7' AND b IN {'1','2'}", "a = '7' & b = ('1','2')"},
        {R"(a lt 1 || @b\c mt $y(2) && d eq e)", R"(a < 1 OR @b\c > '2' AND d = e)", R"(a < 1 | @b\c > '2' & d = e)"},
        {"a <> $x(1) | (!b)", " NOT (a = '7') OR ( NOT b)", " !(a = '7') | ( !b)"},
        {"a NOT IN (, 'v', $x, $y(2))", " NOT a IN {'7','2','v'}", " !a = ('7','2','v')"},
        {"a IN () & b IN ($x)", "a IN {} AND b IN {'7'}", "a = () & b = ('7')"},
        // Only an equality could be mistaken for a pattern.
        {"a = '50%'", "a = '50%'", R"(a = '50\%' ESCAPE '\')"},
        {"a <> $p", R"( NOT (a = '5%\'))", R"( !(a = '5\%\\' ESCAPE '\'))"},
        {R"(a = 'x\y' & a < '%')", R"(a = 'x\y' AND a < '%')", R"(a = 'x\y' & a < '%')"},
        {"a IN ('%', $p)", R"(a IN {'5%\','%'})", R"(a = ('5%\','%'))"},
        // A variable that is missing, or that would break out of its quotes.
        {"a = 1 OR NOT (a = $X)", "refused", "refused"},
        {"a IN ($missing, $x)", "refused", "refused"},
        {"a = $q(1)", "refused", "refused"},
    };
    for (const auto& [text, tableQuery, postProcessing] : cases)
    {
        EXPECT_EQ(embed(text, false), tableQuery);
        EXPECT_EQ(embed(text, true), postProcessing);
    }
    EXPECT_EQ(where("a = $x | b IN ('%', $y(2)) | c = '%'")->getConditionString(),
              R"(a = $x | b = ($y(2),'%') | c = '\%' ESCAPE '\')");
}

TEST(Conditions, WritePatternsInThePostProcessingFormOnly)
{
    EXPECT_EQ(embed(R"(a LIKE 'x%' AND b LIKE 'x\%')", true), R"(a = 'x%' & b = 'x\%' ESCAPE '\')");

    // LIKE makes the table query form throw, whereas a missing variable only makes embedding
    // return false.
    const auto refusal = thrownBy([] { embed("NOT a LIKE 'x%'", false); });
    EXPECT_EQ(refusal.getErrorCode(), EZelExceptionCode::UnsupportedCondition);
    EXPECT_EQ(refusal.getDetails(), "CZelqlConditionNode::embedInputVariables NOVI does not support LIKE.");
}

// The texts do not show the tree, but hasLike does: it does not look under NOT or into parentheses.
TEST(Conditions, LetNotCoverAllThatFollowsIt)
{
    // NOT before a comparison takes in the rest, so NOT a = 1 AND b LIKE 'x' hides the LIKE.
    // Before a bare field it covers that field alone.
    const std::pair<const char*, bool> cases[] = {
        {"a = 1 OR b LIKE 'x' AND c = 3", true}, {"NOT a = 1 AND b LIKE 'x'", false},
        {"(NOT a = 1) AND b LIKE 'x'", true},    {"NOT a AND b LIKE 'x'", true},
        {"a <> 1 AND b LIKE 'x'", true},         {"(b LIKE 'x')", false},
    };
    for (const auto& [text, seen] : cases)
        EXPECT_EQ(where(text)->hasLikeCondition(), seen) << text;
}

TEST(Conditions, FlattenIntoFieldsAndValues)
{
    std::vector<std::string> fields;
    std::vector<std::string> values;
    // The place of the % picks the field name: '%ab%' gives namecontains, 'cd%' gives nameprefix,
    // and '%e' keeps s as it is. An equality keeps the quotes of its value.
    EXPECT_TRUE(where("(name LIKE '%ab%' OR name LIKE 'cd%') AND t = 'h' AND s LIKE '%e' AND name LIKE '%'")
                    ->getFieldsAndValues(fields, values));
    EXPECT_THAT(fields, ElementsAre("namecontains", "nameprefix", "t", "s", "nameprefix"));
    EXPECT_THAT(values, ElementsAre("ab", "cd", "'h'", "e", ""));

    EXPECT_EQ(thrownBy([&] { where("a = 1 AND b < 1")->getFieldsAndValues(fields, values); }).getDetails(),
              "CZelqlConditionNode::getFieldsAndValues only AND queries are supported");
}

TEST(Conditions, LeaveASharedOperandWholeWhenTheyDie)
{
    using Node = CZelqlConditionNode;
    const auto operand = vxMake<Node>(Node::PARS, vxMake<Node>("a", Node::EQUAL, "1"));
    // The tree holding the operand twice is a temporary that dies with this statement, and the
    // operand must still have its child afterwards.
    vxMake<Node>(operand, Node::OR, vxMake<Node>(Node::NOT, operand));
    EXPECT_EQ(operand->serialize(novix::EConditionForm::TableQuery), "(a = 1)");
}

} // namespace
