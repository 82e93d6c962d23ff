/*
 * Checks how a column list becomes result set elements: the name, type and container kind each
 * column gets, and how loosely the text is read. Unlike the query parser, this one skips stray
 * characters without an error, and a list that fails leaves the caller's earlier columns in place.
 */
#include "CZelUtils.h"
#include "ZelqlTest.h"

using novix::EFieldValueType;
using namespace std::string_literals;

namespace
{

TEST(ResultSet, DerivesNameAndTypeOfAColumn)
{
    // Without AS the name is the last step of the path, so a\b is named b. A missing type means
    // vxo:string, unless that step starts with @: then the type stays empty and an object is
    // expected.
    const struct
    {
        const char *text, *serial;
        EFieldValueType expected;
        bool isStatic, mayBeAlias;
    } cases[] = {
        {"a", "a#a#vxo:string#Unary#Non Ordered", EFieldValueType::String, false, true},
        {R"(a\b:INT)", R"(a\b#b#vxo:num#Unary#Non Ordered)", EFieldValueType::Int32, false, false},
        {"a AS b:Unum64", "a#b#vxo:unum64#Unary#Non Ordered", EFieldValueType::UInt64, false, false},
        {"@o", "@o#o##Unary#Non Ordered", EFieldValueType::Object, true, true},
        {R"(a\@b)", R"(a\@b#b##Unary#Non Ordered)", EFieldValueType::Object, true, false},
        {R"(@a\b)", R"(@a\b#b#vxo:string#Unary#Non Ordered)", EFieldValueType::String, false, false},
        {"@m:array<ref>", "@m#m#vxo:objref#Container#Non Ordered", EFieldValueType::Reference, false, true},
        {"m as n:O_ARRAY<host>", "m#n#vxo:host#Container#Ordered", EFieldValueType::Object, true, false},
    };
    // In these cases mayBeAlias holds for a path of one step without AS, such as a or @o, and
    // isStatic goes with an expected Object.
    for (const auto& [text, serial, expected, isStatic, mayBeAlias] : cases)
    {
        SCOPED_TRACE(text);
        std::vector<CZelResultSetElement> columns;
        std::string error;
        ASSERT_TRUE(parseResultSetExpression(text, columns, error));
        const CZelResultSetElement& column = columns.at(0);
        EXPECT_EQ(column.serialize(), serial);
        EXPECT_EQ(column.getExpectedNovixType(), expected);
        EXPECT_EQ(column.isStaticSchemaElement(), isStatic);
        EXPECT_EQ(column.mayRequireAliasIdConversion(), mayBeAlias);
        EXPECT_EQ(column.getQueryFieldPath().serialize(), column.getPath());
    }
}

TEST(ResultSet, SkipsStrayCharactersAndKeepsTheResultOnFailure)
{
    // Leading digits are skipped, so 1abc gives abc. The long last case shows that a flood of
    // stray characters neither fails nor leaves a trace.
    const std::pair<std::string, std::string> cases[] = {
        {R"(name,o\name AS n:INT , m:array<ref>;)", R"(name:string, o\name as n:INT, m:array<ref>)"},
        {"select, count, order", "select:string, count:string, order:string"},
        {"1abc, 'q'.\r\n, \0$z"s, "abc:string, q:string, z:string"},
        {R"(@@@\a, 1\\@b)", R"(@\a as a:string, 1\\@b as b)"},
        {repeat("\\1", 50'000) + repeat("@", 50'000) + " a", "a:string"},
    };
    std::vector<CZelResultSetElement> columns;
    std::string error;
    for (const auto& [text, expected] : cases)
    {
        EXPECT_TRUE(parseResultSetExpression(text, columns, error)) << text;
        EXPECT_EQ(vxzelserver::CZelUtils::getResultSetAsString(columns), expected);
    }

    // The columns still hold a:string from the last case above, so changing the order of those
    // cases changes what is expected here.
    for (const char* text : {"", "12", "b,,c", "b c", "x{y}", "@o:string", "count(*)", "b[", "as", "b:array<>"})
    {
        EXPECT_FALSE(parseResultSetExpression(text, columns, error)) << text;
        EXPECT_EQ(error, "parse error");
        EXPECT_EQ(vxzelserver::CZelUtils::getResultSetAsString(columns), "a:string");
    }
}

} // namespace
