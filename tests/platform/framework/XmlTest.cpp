/*
 * Checks the XML reader and writer, and the conversion between XML and sets that is built beside
 * them. The first tests write a tree and parse it back, or feed the parser faulty documents; the
 * others take JSON as a short notation for sets, convert it to XML and compare what comes back.
 * Failures show in two ways: parseXml throws, while set2xml and xml2set return false.
 */
#include "SchemaFixture.h"
#include "support/Texts.h"

using namespace vxzel;
using testing::HasSubstr;

namespace
{

TEST(Xml, CarriesTextByteForByte)
{
    // The long text puts characters of two UTF-16 units across every boundary of the parser's buffers.
    const std::string texts[] = {"",
                                 " ",
                                 "  edges\t",
                                 "a\r\nb\rc\n",
                                 "<a href=\"x\">&amp;'</a>]]>",
                                 "\xEF\xBB\xBF\xC2\x85\xE2\x80\xA8\x7F\xEF\xBF\xBD",
                                 repeat("a😀", 30'000)};
    for (const auto& text : texts)
    {
        // The same text goes into an attribute and into a leaf, because XML treats them
        // differently: a parser turns a raw line break in an attribute into a space, and a raw
        // "\r\n" in either place into "\n". The writer must therefore escape such characters for
        // the trees to match.
        const CXmlElement root{"root", {{"größe", text}}, "", {{"leaf", {}, text}}};
        EXPECT_TRUE(parseXml(writeXml(root)) == root) << text.substr(0, 40);
        EXPECT_TRUE(parseXml(writeXml(root, true)) == root) << text.substr(0, 40);
    }
}

TEST(Xml, RefusesBadDocumentsAndReadsTheNextOne)
{
    // The UTF-16 case passes its length of 10, since a plain C string would end at its first zero
    // byte. The ISO-8859-1 document contains nothing but ASCII, so its declaration alone gets it
    // refused. The 100,000 open elements are never closed, yet the complaint is about depth, so
    // the limit has to act before the end of the input is reached.
    const std::pair<std::string, const char*> cases[] = {
        {"", "Malformed XML"},
        {"<a>\n<b></a>", "Line 2"},
        {"<a/><b/>", "Line 1"},
        {"<a x='1' x='2'/>", "Line 1"},
        {"<a>&secret;</a>", "secret"},
        {"<a>&#1;</a>", "Line 1"},
        {"<a>\xC3(</a>", "Malformed XML"},
        {"<?xml version='1.0' encoding='none'?><a/>", "Malformed XML"},
        {"<!DOCTYPE a><a/>", "DTD"},
        {"<?xml version='1.0'?><!-- <a> --><!DOCTYPE a [<!ENTITY e SYSTEM '/etc/passwd'>]><a>&e;</a>", "DTD"},
        {std::string("\xFF\xFE<\0a\0/\0>\0", 10), "UTF-8"},
        // "<!DOCTYPE a><a/>" in EBCDIC, after a declaration in ASCII and after one in EBCDIC.
        {"<?xml version='1.0' encoding='IBM037'?>\x4C\x5A\xC4\xD6\xC3\xE3\xE8\xD7\xC5\x40\x81\x6E\x4C\x81\x61\x6E",
         "UTF-8"},
        {"\x4C\x6F\xA7\x94\x93\x40\xA5\x85\x99\xA2\x89\x96\x95\x7E\x7D\xF1\x4B\xF0\x7D\x40\x85\x95\x83\x96\x84\x89"
         "\x95\x87\x7E\x7D\xC9\xC2\xD4\xF0\xF3\xF7\x7D\x6F\x6E\x4C\x5A\xC4\xD6\xC3\xE3\xE8\xD7\xC5\x40\x81\x6E\x4C\x81"
         "\x61\x6E",
         "Line 1"},
        {"<?xml version = '1.0' encoding = \"ISO-8859-1\" ?><a>e</a>", "UTF-8"},
        {repeat("<a>", 100'000), "too deeply"}};
    for (const auto& [document, message] : cases)
    {
        EXPECT_THAT(refusalOf([&] { parseXml(document); }), HasSubstr(message)) << document.substr(0, 80);
        // Good documents follow every refusal, so state left over from a failed parse would show
        // here. Within a comment or CDATA the DOCTYPE is mere text, which a plain search for the
        // word would wrongly refuse.
        EXPECT_EQ(parseXml("<!-- <!DOCTYPE --><a>x<![CDATA[<!DOCTYPE>]]></a>").text, "x<!DOCTYPE>");
        EXPECT_EQ(parseXml("\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><a>\xC3\xA9</a>").text, "\xC3\xA9");
    }
}

TEST(XmlSets, ConvertBothWaysWithoutLoss)
{
    // "$members" lists members as pairs, which allows the repeated and empty names that a JSON
    // object could not hold faithfully. Empty lists, empty sets and empty texts must stay distinct
    // from one another.
    for (const char* json : {R"({"@class":"host","@uid":" \t\r\n","name":" ","tags":["a","",["b"],[],{}],"none":[]})",
                             R"({"empty":"","owned":{"@class":"location"},"bare":{},"items":[{"room":"1"}]})",
                             R"({"$name":"top","inner":{"$name":"not an XML name","a":"1"}})",
                             R"({"$members":[["a","1"],["","2"],["a","3"]]})", "{}", "[]", R"(["a"])"})
    {
        std::string xml, reason;
        CkrsetSP back;
        ASSERT_TRUE(set2xml(*Json::parse(json).set(), xml, reason)) << json;
        ASSERT_TRUE(xml2set(xml, back)) << xml;
        EXPECT_EQ(Json(back), Json::parse(json));
    }
}

TEST(XmlSets, RefuseWhatXmlCannotCarry)
{
    std::string xml, reason;
    // These fail for different reasons: names that XML does not allow, characters outside XML 1.0
    // such as U+0001 and U+FFFF, an attribute that holds a list or occurs twice, and names with
    // the prefix 'set:'.
    for (const char* json : {R"("text")", R"({"a b":"1"})", R"({"a><b":"1"})", R"({"1a":"1"})", R"({"@":"1"})",
                             R"({"a":"\u0001"})", R"({"@a":"\uFFFF"})", R"({"@a":["1"]})", R"({"set:item":"1"})",
                             R"({"a":{"@set:empty":"list"}})", R"({"$members":[["@a","1"],["@a","2"]]})"})
        EXPECT_FALSE(set2xml(*Json::parse(json).set(), xml, reason)) << json;
    // These two bytes are not valid UTF-8, so the text is put into the set directly and not by way
    // of parsed JSON.
    EXPECT_FALSE(set2xml(*Json::object({{"a", "\xC0\x80"}}).set(), xml, reason));

    // Each of these attributes has a valid, distinct name and an empty value, so only their number
    // can be the reason for refusal.
    const auto crowded = krobj_new();
    for (int i = 0; i < 1000; ++i)
        crowded->append("@a" + std::to_string(i), krobj_newtext(""));
    EXPECT_FALSE(set2xml(*crowded, xml, reason));
}

TEST(XmlSets, ShowASchemaReadably)
{
    CkrsetSP set;
    ASSERT_TRUE(xml2set("<xs:schema>\n <xs:type name='a'/>\n <xs:type name='b'> text </xs:type>\n</xs:schema>", set));
    EXPECT_EQ(set->name(), "xs:schema");
    // The next lines index the second member, so a wrong size has to end the test here.
    ASSERT_EQ(set->members().size(), 2u);
    EXPECT_EQ(set->members()[1].name, "xs:type");
    // An attribute becomes a member with '@' and the text becomes '#text'. Blanks around real text
    // are kept, while the line breaks between the elements added no members above.
    EXPECT_EQ(Json(set->members()[1].value).dump(), R"({"@name":"b","#text":" text "})");
    EXPECT_FALSE(xml2set("not XML", set));
}

} // namespace
