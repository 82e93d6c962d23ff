#include "support/DaemonTest.h"
#include "support/SchemaText.h"

#include <csignal>

using testing::HasSubstr;

namespace
{

bool serves(Client& client, const std::string& className)
{
    return client.must("get_schema")["object"].dump().find(className) != std::string::npos;
}

/// A signal takes the event loop more turns than a request does, hence the round trips.
void fullSync(const Daemon& daemon, Client& client)
{
    ::kill(daemon.pid(), SIGUSR1);
    // The daemon refuses these itself, so no add-on sees a command.
    for (int i = 0; i < 3; ++i)
        client.call("connect");
}

} // namespace

TEST(LocalMode, StartsOnTheFirstCommandFromItsDatabasesSubFolder)
{
    Daemon daemon;
    daemon.setProductValue("LocalMode", 1);
    daemon.state().write("conf/demo/schema/local.xsd", schemaOf(classOf("only_in_demo")));
    daemon.start();
    EXPECT_FALSE(daemon.state().has("conf/demo/newZelSchema.xsd"));

    Client client(daemon);
    for (const char* name : {"../outside", "unknown"})
        EXPECT_THAT(client.call("get_schema", Json::object({{"database", name}})).line["error"].text(),
                    HasSubstr("failed without answering"));
    EXPECT_FALSE(daemon.state().has("outside") || daemon.state().has("conf/unknown"));

    EXPECT_TRUE(serves(client, "only_in_demo"));
    EXPECT_FALSE(daemon.state().has("conf/newZelSchema.xsd"));
    client.create("host", Json::object({{"name", "web1"}}));
    client.save();
}

TEST(FullSync, MakesTheManagersAnewOnceAndRefusesCommandsUntilThatSucceeds)
{
    Daemon daemon;
    daemon.setProductValue("Primary", 0);
    daemon.setProductValue("NeverSynced", 0);
    daemon.start();
    Client client(daemon);
    client.must("query", Json::object({{"query_string", "SELECT name FROM hosts"}, {"live_query", 1}}));

    // This attempt fails after some managers have begun to listen for connections.
    const std::string queries = daemon.state().read("conf/zel_query_manager.xml");
    daemon.state().write("conf/zel_query_manager.xml", "<broken");
    fullSync(daemon, client);
    EXPECT_THAT(client.call("get_schema").line["error"].text(), HasSubstr("failed without answering"));
    Client(daemon).close();

    daemon.state().write("conf/zel_query_manager.xml", queries);
    daemon.state().write("conf/schema/first.xsd", schemaOf(classOf("came_with_the_sync")));
    fullSync(daemon, client);
    EXPECT_TRUE(serves(client, "came_with_the_sync"));

    daemon.state().write("conf/schema/second.xsd", schemaOf(classOf("came_too_late")));
    fullSync(daemon, client);
    EXPECT_FALSE(serves(client, "came_too_late"));
}

TEST(FullSync, LeavesTheSubFolderToTheFirstCommandInLocalMode)
{
    Daemon daemon;
    daemon.setProductValue("LocalMode", 1);
    daemon.setProductValue("Primary", 0);
    daemon.setProductValue("NeverSynced", 0);
    daemon.state().write("conf/demo/schema/local.xsd", schemaOf(classOf("only_in_demo")));
    daemon.start();

    Client client(daemon);
    fullSync(daemon, client);
    EXPECT_TRUE(serves(client, "only_in_demo"));
}

TEST(FullSync, IsIgnoredByThePrimaryServer)
{
    Daemon daemon;
    daemon.setProductValue("NeverSynced", 0);
    daemon.start();
    Client client(daemon);
    daemon.state().write("conf/schema/first.xsd", schemaOf(classOf("came_with_the_sync")));
    fullSync(daemon, client);
    EXPECT_FALSE(serves(client, "came_with_the_sync"));
}

TEST(StartUp, FailsOnADamagedFileThatItNamesAndLeavesUntouched)
{
    const struct
    {
        std::string file, content, named;
    } cases[] = {
        {"conf/krm.json", "{\"libraries\":", "krm.json"},
        {"conf/krm.json", R"({"librarys":[]})", "librarys"},
        {"conf/krm.json",
         R"({"libraries":["libnone.so"],"addons":[{"class":"{00000000-0000-0000-0000-000000000001}"}]})", "libnone.so"},
        {"conf/krm.json", R"({"addons":[{"class":"{00000000-0000-0000-0000-000000000001}"}]})", "000000000001"},
        {"conf/krm.json",
         R"({"addons":[{"class":"{4E32CFF7-2CCE-4205-B8DA-9461900222DC}"}],"web_service":{"address":"manager.example",)"
         R"("port":8000}})",
         "numeric address"},
        {"conf/schema/sample.xsd", "<xs:schema>", "sample.xsd"},
        {"conf/schema/more.xsd", schemaOf(classOf("orphan", "no_such_base")), "no_such_base"},
        {"conf/schema/more.xsd", schemaOf(classOf("orphan", "no_such_base")), "schema/more.xsd, as merged into"},
        {"conf/newZelSchema.xsd", "<xs:schema", "newZelSchema.xsd"},
        {"conf/zel_query_manager.xml", "<queries", "zel_query_manager.xml"},
        {"conf/zel_commands.xml", "<commands", "zel_commands.xml"},
        {"db/demo.sqlite", std::string(8192, 'x'), "demo.sqlite"}};
    for (const auto& [file, content, named] : cases)
    {
        Daemon daemon;
        daemon.start();
        daemon.stop();
        daemon.state().write(file, content);
        EXPECT_THAT(daemon.startAndExpectFailure(), HasSubstr(named));
        EXPECT_EQ(daemon.state().read(file), content);
    }
}

TEST(StartUp, RegistersAHandlerForEverySubject)
{
    Daemon daemon;
    daemon.start();
    Client client(daemon);
    for (const char* subject : {"get_object",
                                "get_schema",
                                "lock_object",
                                "unlock_object",
                                "update_objects",
                                "delete_objects",
                                "query",
                                "convert_object",
                                "dereference",
                                "stop_live_entity",
                                "where_used",
                                "create_object",
                                "open_object_channel",
                                "get_page",
                                "drop_page",
                                "plugin_command",
                                "create_rulebase",
                                "get_rulebase",
                                "delete_rulebase",
                                "add_child",
                                "delete_child",
                                "move_entity",
                                "open_event_channel",
                                "unsubscribe",
                                "shared_section",
                                "kick_object_lockers",
                                "kick_table_lockers",
                                "save_session",
                                "rollback_session"})
    {
        const Reply reply = client.call(subject);
        EXPECT_FALSE(reply.line["error"].exists()) << reply;
        EXPECT_EQ(reply.line["operation"], subject);
    }
}
