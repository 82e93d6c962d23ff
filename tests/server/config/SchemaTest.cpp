#include "base/Guid.h"
#include "base/Md5.h"
#include "framework/SchemaWriter.h"
#include "support/DaemonTest.h"
#include "support/SchemaText.h"

#include <filesystem>
#include <set>

using testing::ElementsAre;
using testing::HasSubstr;

namespace
{

constexpr char kSchemaFile[] = "conf/newZelSchema.xsd";

class Schema : public DaemonTest
{
protected:
    static Reply query(Client& client, const std::string& text)
    {
        return client.call("query", Json::object({{"query_string", text}}));
    }

    std::set<std::string> configurationFiles() const
    {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(daemon.state() / "conf"))
            files.insert(entry.path());
        return files;
    }
};

TEST_F(Schema, IsSentUnlessTheClientHoldsIt)
{
    Client client(daemon);
    const auto first = client.must("get_schema");
    EXPECT_THAT(first.body().memberNames(), ElementsAre("result_code", "object_type", "MD5", "object", "message_type"));
    EXPECT_EQ(first["object_type"].text(), "Schema");
    EXPECT_EQ(first["MD5"].text(), vx_md5_sig_create(daemon.state().read(kSchemaFile)));
    EXPECT_THAT(first["object"].dump(), HasSubstr("\"host_group\""));

    EXPECT_EQ(client.must("get_schema", Json::object({{"MD5", "stale"}})).body(), first.body());
    EXPECT_EQ(client.must("get_schema", Json::object({{"MD5", first["MD5"]}})).body(),
              Json::object({{"result_code", 0}}));
}

TEST_F(Schema, ThatIsDamagedIsReportedAndLeftAlone)
{
    Client client(daemon);
    std::filesystem::remove(daemon.state() / kSchemaFile);
    EXPECT_EQ(client.call("get_schema").code(), 2007);
    daemon.state().write(kSchemaFile, "");
    EXPECT_EQ(client.call("get_schema").code(), 2007);
    daemon.state().write(kSchemaFile, "<xs:schema");
    EXPECT_EQ(client.call("get_schema").code(), 2304);

    daemon.stop();
    EXPECT_THAT(daemon.startAndExpectFailure(), HasSubstr(kSchemaFile));
    EXPECT_EQ(daemon.state().read(kSchemaFile), "<xs:schema");
}

TEST_F(Schema, NamesStoredObjectsByTheirUids)
{
    Client client(daemon);
    const auto web = client.create("host", Json::object({{"name", "web:1"}}));
    client.save();
    daemon.stop();

    const auto uid = vxCreateUid();
    const struct
    {
        std::string type, configured, transformed;
    } cases[] = {{"objref", "hosts:web:1", web},
                 {"objref", "hosts:web:1;" + uid + ";hosts:absent;", web + ";" + uid + ";"},
                 {"objref", ";no_table;unknown:web:1;hosts:web:1", ";;;" + web},
                 {"objref", "", ""},
                 {"string", "hosts:web:1", web}};
    std::string elements;
    for (size_t i = 0; i < std::size(cases); ++i)
        elements += "<xs:element name='f" + std::to_string(i) + "' type='vxo:" + cases[i].type +
                    "' minOccurs='0' maxOccurs='unbounded' vxs:defValues='" + cases[i].configured +
                    "' vxs:lastInField='" + cases[i].configured + "'/>";
    daemon.state().write("conf/schema/extra.xsd", schemaOf(classOf("extra", "tavel_mark_object", elements)));
    daemon.start();

    CSchemaWriter schema;
    schema.deserialize(daemon.state() / kSchemaFile);
    const auto fields = schema.getComplexType("extra").getElements();
    ASSERT_EQ(fields.size(), std::size(cases));
    for (size_t i = 0; i < fields.size(); ++i)
        for (const char* attribute : {"vxs:defValues", "vxs:lastInField"})
            EXPECT_EQ(fields[i].getAttribute(attribute), cases[i].transformed) << cases[i].configured;
}

TEST_F(Schema, OfAResultComesOnceWithTheFirstResultThatNeedsIt)
{
    constexpr char kQuery[] = "SELECT name, rank:int FROM hosts";
    Client early(daemon), fetcher(daemon);
    const auto oldDigest = early.must("get_schema")["MD5"];
    fetcher.must("get_schema");
    const auto first = query(early, kQuery);
    const auto name = first["object"]["type"].text();
    EXPECT_THAT(first["Schema"][name].dump(), HasSubstr("\"rank\""));
    EXPECT_FALSE(query(early, kQuery)["Schema"].exists());

    Client late(daemon);
    EXPECT_FALSE(query(late, kQuery)["Schema"].exists());
    EXPECT_THAT(late.must("get_schema", Json::object({{"MD5", oldDigest}}))["object"].dump(), HasSubstr(name));

    fetcher.must("get_schema");
    EXPECT_FALSE(query(fetcher, kQuery)["Schema"].exists());
}

TEST_F(Schema, IsUnharmedByAResultSetThatMakesNoClass)
{
    Client client(daemon);
    client.create("host", Json::object({{"name", "web"}}));
    client.save();
    ASSERT_TRUE(query(client, "SELECT tags:array<string>, name, name FROM hosts").ok());
    ASSERT_TRUE(query(client, "SELECT @parent, @parent AS whole:host, location:location FROM hosts").ok());
    const auto schema = daemon.state().read(kSchemaFile);
    const auto files = configurationFiles();

    const std::pair<std::string, std::string> cases[] = {
        {"name, location:no_such_type", "no_such_type"},
        {"name, rank AS name:int", "'name' has two different definitions"},
        {"name, tags:array<string>, tags:o_array<string>", "'tags' has two different definitions"},
        {"name AS meta_info", "meta_info"},
        {"name AS 1st", "'1st'"},
        {"location\\a@b", "'a@b'"}};
    for (const auto& [columns, complaint] : cases)
    {
        const auto reply = query(client, "SELECT " + columns + " FROM hosts");
        EXPECT_FALSE(reply.ok()) << columns;
        EXPECT_THAT(reply.body().dump(), HasSubstr(complaint));
    }
    EXPECT_EQ(daemon.state().read(kSchemaFile), schema);
    EXPECT_EQ(configurationFiles(), files);

    daemon.restart();
    EXPECT_THAT(Client(daemon).query("SELECT name, tags:array<string> FROM hosts").texts("name"), ElementsAre("web"));
    EXPECT_EQ(daemon.state().read(kSchemaFile), schema);
}

TEST(LocalModeSchema, GrowsInTheSubFolderOfTheDatabase)
{
    Daemon daemon;
    daemon.setProductValue("LocalMode", 1);
    daemon.state().write("conf/demo/schema/own.xsd", schemaOf(classOf("only_here")));
    daemon.start();

    Client client(daemon);
    const auto result = client.must("query", Json::object({{"query_string", "SELECT site FROM hosts"}}));
    const auto name = result["object"]["type"].text();
    EXPECT_TRUE(result["Schema"][name].exists());
    EXPECT_THAT(client.must("get_schema")["object"].dump(), testing::AllOf(HasSubstr(name), HasSubstr("only_here")));
    EXPECT_THAT(daemon.state().read("conf/demo/newZelSchema.xsd"), HasSubstr(name));
    EXPECT_FALSE(daemon.state().has(kSchemaFile));
}

} // namespace
