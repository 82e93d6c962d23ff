#include "support/ProbeTest.h"

using testing::HasSubstr;

using RequestFrame = ProbeTest;

TEST_F(RequestFrame, GivesAPluginItsArgumentAndTheClientOneFinalReply)
{
    Client client(daemon);
    const Json host = probeHost("echo twice");
    EXPECT_EQ(client.call("plugin_command", probe(host)).line.dump(),
              R"({"id":"2","final":"true","status":"0","operation":"plugin_command","body":{"result_code":"0",)"
              R"("object":{"object_type":"host","object":)" +
                  host.dump() + R"(},"message_type":"result"}})");
    EXPECT_THAT(client.takeNotifications(), testing::IsEmpty());
}

TEST_F(RequestFrame, EndsARequestThatThePluginLeavesUnanswered)
{
    Client client(daemon);
    for (const Json& body : {Json::object({{"zel_command", "bare"}, {"object_type", "__no_object_"}}),
                             probe(probeHost("silent")).with("zel_command", "any")})
        EXPECT_EQ(client.must("plugin_command", body)["object"].dump(), R"({"object_type":"__no_object_"})");

    const Reply marked = client.call("plugin_command", probe(probeHost("mark")));
    EXPECT_EQ(marked.line.memberNames(), (std::vector<std::string>{"id", "final", "status"}));
    EXPECT_TRUE(marked.isFinal());
}

TEST_F(RequestFrame, RefusesABadPluginCommandWithItsCode)
{
    const Json good = probe(probeHost("silent"));
    const std::pair<Json, int> cases[] = {
        {good.with("database", "no_such_database"), 2025},
        {good.with("database", "../db/demo"), 2025},
        {good.with("zel_command", Json()), 2016},
        {good.with("zel_command", "incomplete"), 2023},
        {good.with("object_type", ""), 2006},
        {good.with("object_type", "host_group"), 2022},
        {good.with("object_type", "no_such_class"), 2022},
        {good.with("object", Json()), 2016},
        {good.with("object", "a mere text"), 2305},
        {probe(probeHost("silent").with("rank", "high")), 1004},
        {Json::object({{"zel_command", "orphan"}, {"object_type", "__no_object_"}}), 2024}};

    Client client(daemon);
    for (const auto& [body, code] : cases)
    {
        const Reply reply = client.call("plugin_command", body);
        EXPECT_EQ(reply.code(), code) << body;
        EXPECT_TRUE(reply.isFinal() && !reply.ok() && !reply["err_string"].text().empty()) << reply;
    }
    EXPECT_THAT(daemon.trace(), testing::Not(HasSubstr("Failed to execute")));
    EXPECT_THAT(client.takeNotifications(), testing::IsEmpty());
}

TEST_F(RequestFrame, RunsNoHandlerWithoutABodyOrADatabaseName)
{
    Client client(daemon);
    client.sendBytes("{\"id\":10,\"subject\":\"plugin_command\"}\n");
    EXPECT_EQ(client.receive().code(), 2025);
    client.sendBytes(R"({"id":11,"subject":"plugin_command","body":)" + probe(probeHost("keep")).dump() + "}\n");
    EXPECT_EQ(client.receive().code(), 2002);
    EXPECT_THAT(client.takeNotifications(), testing::IsEmpty());
}

TEST_F(RequestFrame, RollsBackAndAnswersTheGeneralErrorForAnyException)
{
    const std::pair<const char*, const char*> cases[] = {{"throw framework", "the probe's own"},
                                                         {"throw database", "the probe's own"},
                                                         {"throw pointer", "wrong reply type"},
                                                         {"throw a number", "unknown type"}};
    Client client(daemon);
    for (const auto& [behaviour, debugText] : cases)
    {
        const Json host = probeHost(behaviour);
        const Reply reply = client.call("plugin_command", probe(host));
        EXPECT_EQ(reply.code(), 2007) << behaviour;
        EXPECT_EQ(reply["err_string"], "General Error: Unspecified Error");
        EXPECT_THAT(reply["dbg_msg"].text(), HasSubstr(debugText));
        EXPECT_FALSE(client.get(host["@uid"].text()).exists()) << behaviour;
    }
}

TEST_F(RequestFrame, TiesTheDefaultTransactionToTheCallThatMadeIt)
{
    Client keeper(daemon);
    const Json uncommitted = probeHost("keep");
    EXPECT_FALSE(keeper.must("plugin_command", probe(uncommitted)).isFinal());
    EXPECT_EQ(keeper.receive()["object"]["object"]["name"], "no transaction");

    // The kept request's final reply is sent between this one's write and its commit.
    Client other(daemon);
    const Json committed = probeHost("end kept and commit");
    other.must("plugin_command", probe(committed));
    EXPECT_TRUE(keeper.receive().isFinal());
    EXPECT_EQ(other.get(committed["@uid"].text()), committed);
    EXPECT_FALSE(keeper.get(uncommitted["@uid"].text()).exists());
}
