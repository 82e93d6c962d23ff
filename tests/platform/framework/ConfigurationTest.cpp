/*
 * Tests how the schema files of a configuration folder merge into one, which folder names are
 * accepted, and how XML files and date texts are read. The fixture makes a temporary folder the
 * configuration folder and puts in the basic types; tests add schema files, call mergeConfFiles
 * and read the type names back in file order. A merge must come before mergedTypes, which reads
 * its result. The XML test uses a folder of its own, and the date test none.
 */
#include "framework/Configuration.h"

#include "framework/DateTime.h"
#include "framework/SchemaWriter.h"
#include "framework/XmlBuilder.h"
#include "support/SchemaText.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace vxzelutils;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

namespace
{

std::string schemaWithType(const std::string& name)
{
    return schemaOf("<xs:complexType name='" + name + "'/>");
}

class ConfigurationFolder : public testing::Test
{
protected:
    ConfigurationFolder()
    {
        setConfigurationFolder(folder.path());
        folder.write(g_szBASIC_TYPES_FILE, schemaWithType("basic"));
    }

    std::vector<std::string> mergedTypes(std::string_view subFolder) const
    {
        CSchemaWriter merged;
        merged.deserialize(ZelGetPath2ConfDirFile(subFolder, g_szMERGED_SCHEMA_FILE));
        std::vector<std::string> names;
        for (const auto& item : merged.getItems())
            names.push_back(item.getAttribute("name"));
        return names;
    }

    TempFolder folder;
};

TEST_F(ConfigurationFolder, MergesItsOwnSchemasThenThePluginsThenTheSubFolders)
{
    // a.xsd includes b.xsd, yet b must come once in the merge, after a.
    folder.write("schema/b.xsd", schemaWithType("b"));
    folder.write("schema/a.xsd", schemaOf("<xs:include schemaLocation='b.xsd'/><xs:simpleType name='a'/>"));
    // This file and the next end or begin in a way that keeps them out; read as schemas, they
    // would fail the merge.
    folder.write("schema/a.xsd.orig", "not a schema");
    folder.write("schema/.#a.xsd", "not a schema");
    folder.write("plugins/second/schema/a.xsd", schemaWithType("second"));
    folder.write("plugins/first/schema/z.xsd", schemaWithType("first"));
    folder.write("plugins/README", "not a plugin");
    folder.write("demo/schema/a.xsd", schemaWithType("local"));

    for (const char* subFolder : {"", "demo", "missing"})
        ASSERT_TRUE(mergeConfFiles(subFolder));

    EXPECT_THAT(mergedTypes(""), ElementsAre("basic", "a", "b", "first", "second"));
    EXPECT_THAT(mergedTypes("demo"), ElementsAre("basic", "a", "b", "first", "second", "local"));
    EXPECT_EQ(mergedTypes("missing"), mergedTypes(""));
}

TEST_F(ConfigurationFolder, DropsTheTransformedSchemaOnlyWhenTheMergeChanges)
{
    ASSERT_TRUE(mergeConfFiles(""));
    folder.write(g_szSCHEMA_FILE, "transformed");
    // The link keeps hold of the first merged file. Were the unchanged merge written as a new file
    // in its place, the two names would no longer be equivalent.
    std::filesystem::create_hard_link(folder / g_szMERGED_SCHEMA_FILE, folder / "first merge");

    ASSERT_TRUE(mergeConfFiles(""));
    EXPECT_TRUE(folder.has(g_szSCHEMA_FILE));
    EXPECT_TRUE(std::filesystem::equivalent(folder / g_szMERGED_SCHEMA_FILE, folder / "first merge"));

    folder.write("schema/new.xsd", schemaWithType("new"));
    ASSERT_TRUE(mergeConfFiles(""));
    EXPECT_FALSE(folder.has(g_szSCHEMA_FILE));
}

TEST_F(ConfigurationFolder, NamesAFaultySchemaFileAndChangesNothing)
{
    ASSERT_TRUE(mergeConfFiles(""));
    folder.write(g_szSCHEMA_FILE, "transformed");
    const auto merged = folder.read(g_szMERGED_SCHEMA_FILE);

    const struct
    {
        std::string content, complaint;
    } cases[] = {{schemaWithType("basic"), "'basic' is already defined"},
                 {schemaOf("<xs:complexType/>"), "no name"},
                 {"<queries/>", "not xs:schema"},
                 {"<xs:schema", "Malformed XML"}};
    // Each case overwrites the same faulty file, so one fault is present at a time. The complaint
    // must name the file, and both the old merge and the transformed schema must survive.
    for (const auto& [content, complaint] : cases)
    {
        folder.write("schema/faulty.xsd", content);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(mergeConfFiles(""));
        EXPECT_THAT(testing::internal::GetCapturedStderr(),
                    AllOf(HasSubstr("schema/faulty.xsd"), HasSubstr(complaint)));
        EXPECT_EQ(folder.read(g_szMERGED_SCHEMA_FILE), merged);
        EXPECT_TRUE(folder.has(g_szSCHEMA_FILE));
    }
}

TEST_F(ConfigurationFolder, RefusesNamesThatLeaveItOrFallAmongTheConfiguredFiles)
{
    EXPECT_EQ(ZelGetPath2ConfDirFile("demo", ""), folder / "demo/");
    // The first four climb out, are absolute or are nested; the last two are names that the
    // configuration itself uses.
    for (const char* subFolder : {"..", "../db", "/etc", "a/b", "schema", "plugins"})
        EXPECT_THROW(ZelGetPath2ConfDirFile(subFolder, "file"), vxzel::CZelException) << subFolder;
    EXPECT_THROW(ZelGetPath2ConfDirFile("", "../file"), vxzel::CZelException);
}

struct Recorder : CZelXmlProductsBuilder
{
    // An empty stop element is recorded as "stop=" and a blank, which ends the reading; late and
    // the end of root are therefore not heard.
    bool isDone() const override { return heard.ends_with("stop= "); }
    void newElement(const std::string& name) override { heard += name + "( "; }
    void addElement(const std::string& name, const std::string& text) override { heard += name + "=" + text + " "; }
    void addAttribute(const std::string& name, const std::string& value) override { heard += "@" + name + value + " "; }
    void backToParent(const std::string& name) override { heard += ")" + name + " "; }

    std::string heard;
};

TEST(XmlBuilder, HearsEachElementBeforeItsAttributesUntilItIsDone)
{
    const TempFolder folder;
    folder.write("file.xml", "<root a='1'><group><leaf b='2'>\n two words\t</leaf></group><stop/><late/></root>");

    Recorder recorder;
    parseXMLFile(folder.path(), "file.xml", recorder);
    // A leaf is heard with its trimmed text before its attribute, a parent before its children.
    EXPECT_EQ(recorder.heard, "root( @a1 group( leaf=two words @b2 )group stop= ");
}

TEST(DateTime, OrdersMomentsAndRefusesOtherTexts)
{
    using vxzel::CZelDateTime;
    EXPECT_EQ(CZelDateTime("2024-02-29"), CZelDateTime("2024-02-29 00:00:00"));
    // 22:30 at an offset of -01:30 is 24:00 UTC, the first moment of the next year.
    EXPECT_EQ(CZelDateTime("2025-12-31T22:30:00-01:30"), CZelDateTime("2026-01-01T00:00:00Z"));
    // 01:00 at +02:00 is 23:00:00 UTC on the day before, one second earlier than the right side
    // read as UTC.
    EXPECT_LT(CZelDateTime("2026-01-01T01:00:00+02:00"), CZelDateTime("2025-12-31T23:00:01"));

    // 2025 is no leap year, so its 29 February is refused; others lack a digit, the seconds or the
    // offset's minutes, name hour 24 or carry a trailing letter.
    for (const char* text : {"", "1.2", "2025-02-29", "2025-1-01", "2025-01-1", "2025-01-01T24:00:00",
                             "2025-01-01T10:00", "2025-01-01T10:00:00+2", "2025-01-01x"})
        EXPECT_THROW(CZelDateTime{text}, vxzel::CZelException) << text;
}

} // namespace
