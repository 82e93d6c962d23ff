/*
 * Checks the step that resolves feature macros in a query's text: a fragment in brackets stays if
 * a feature listed before it is enabled, and is cut otherwise. A malformed text must fail and
 * leave the output unchanged.
 */
#include "ZelqlTest.h"
#include "framework/FeaturesCache.h"

using namespace std::string_literals;

namespace
{

TEST(Macros, KeepAFragmentWhenOneOfItsFeaturesIsEnabled)
{
    vxzelutils::CFeaturesCache::instance().addFeature("on");
    // A semicolon is dropped unless it stands inside closed quotes, so '#[x];' keeps its own.
    // Feature names are case-sensitive: with "on" enabled, #(ON)[2] is cut and the three fragments
    // in a row give 13.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"SELECT a FROM t WHERE b IN ('x', 'y\0z') AND c = 'it''s"s,
         "SELECT a FROM t WHERE b IN ('x', 'y\0z') AND c = 'it''s"s},
        {"a (b|c)\r\n'x;\0y;"s, "a (b|c)\r\n'x\0y"s},
        {"name = '#[x];'", "name = '#[x];'"},
        {"SELECT a #(on)[, b] FROM t", "SELECT a , b FROM t"},
        {"SELECT a #(off)[, b] FROM t", "SELECT a  FROM t"},
        {"#(off|on)[1]#(ON)[2]#(on|off)[3]", "13"},
        {"# ( 'a|#' on, ) [ AND (b = ']'; | c)]", " AND (b = ']' | c)"},
    };
    for (const auto& [text, expected] : cases)
    {
        std::string processed = "before";
        std::string error;
        EXPECT_TRUE(preprocessMacros(text, processed, error)) << text;
        EXPECT_EQ(processed, expected);
    }
}

TEST(Macros, MustBeWellFormed)
{
    for (const char* text : {"#()[x]", "#(f)[]", "#(f)[;]", "#(f)[x", "#(f)[#(g)[x]]", "#(a b)[x]", "#(a|)[x]", "#f[x]",
                             "#(f)x[y]", "a #", "a[0]", "]", "'\n#'"})
    {
        std::string processed = "before";
        std::string error;
        EXPECT_FALSE(preprocessMacros(text, processed, error)) << text;
        EXPECT_EQ(error, "parse error");
        EXPECT_EQ(processed, "before");
    }
}

} // namespace
