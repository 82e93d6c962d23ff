/*
 * Drives a running daemon through its socket, partly with raw bytes and partly with whole
 * requests, to pin down how connections are refused, ordered, shut out and ended. Most tests set
 * up two or more clients, let one of them misbehave or hold a session, and then check that the
 * others are still served. Where a probe is told to keep, a later command from another client acts
 * on what was kept. The tests of the state folder make their own daemon, as they change the folder
 * before it starts.
 */
#include "support/ProbeTest.h"

#include "base/ScopeExit.h"
#include "base/Trace.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using testing::HasSubstr;

namespace
{

// Brackets nested to the given depth: nested(2) is [[]].
std::string nested(int depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

using Connections = ProbeTest;

TEST_F(Connections, StayUsableAfterEachRefusal)
{
    // The id is expected back as soon as it can be read as an integer, even if the fault comes
    // later in the line; otherwise it is empty. The object around the body counts as a level, so
    // nested(63) makes 64 levels and gets as far as the unknown subject, while nested(64) makes 65
    // and is refused for its depth.
    const struct
    {
        std::string line, id, error;
    } cases[] = {{"", "", "not JSON"},
                 {"hello", "", "not JSON"},
                 {"[1]", "", "integer"},
                 {R"({"id":"1","subject":"query"})", "", "integer"},
                 {R"({"id":1.5,"subject":"query"})", "", "integer"},
                 {R"({"id":-7})", "-7", "subject"},
                 {R"({"id":1,"subject":"query"} trailing)", "1", "not JSON"},
                 {std::string(R"({"id":2,"subject":"query"})") + '\0', "2", "NUL"},
                 {"{\"id\":3,\"subject\":\"\xFF\"}", "3", "UTF-8"},
                 {R"({"id":4,"subject":"query","body":{"$members":["a"]}})", "4", "$members"},
                 {R"({"id":5,"subject":"Query"})", "5", "unknown subject"},
                 {R"({"id":6,"subject":"x","body":)" + nested(63) + "}", "6", "unknown subject"},
                 {R"({"id":7,"subject":"x","body":)" + nested(64) + "}", "7", "deeper than 64"},
                 {R"({"id":8,"subject":")" + std::string(17 << 20, 'x') + "\"}", "8", "16 MiB"},
                 {R"({"id":9,"subject":"connect","body":{"mode":"read"}})", "9", "first request"}};

    // One client sends all the cases, so each reply also shows that the refusal before it left the
    // connection in step.
    Client client(daemon);
    for (const auto& [line, id, error] : cases)
    {
        client.sendBytes(line + "\n");
        const Reply reply = client.receive();
        EXPECT_EQ(reply.id(), id) << reply;
        EXPECT_EQ(reply.line["status"], "2147500037");
        EXPECT_THAT(reply.line["error"].text(), HasSubstr(error));
        EXPECT_TRUE(reply.isFinal());
    }
    client.must("plugin_command", probe(probeHost("silent")));
    EXPECT_THAT(client.takeNotifications(), testing::IsEmpty());
}

TEST_F(Connections, AreEditSessionsUnlessTheyAskOtherwise)
{
    Client editor(daemon, "");
    editor.create("host", Json::object({{"name", "drafted"}}));

    // An unsaved draft keeps out writing and exclusive sessions but not a reader. The two refusals
    // do not use up the connection's chance to connect, so the third attempt succeeds on the same
    // client.
    Client other(daemon, "");
    EXPECT_FALSE(other.call("connect", Json::object({{"mode", "write"}})).ok());
    EXPECT_FALSE(other.call("connect", Json::object({{"mode", "exclusive"}})).ok());
    other.must("connect", Json::object({{"mode", "read"}}));
    EXPECT_FALSE(other.call("update_objects", Client::updateBody({probeHost("refused")})).ok());
}

TEST_F(Connections, RefuseADatabaseThatDoesNotExistInEveryMode)
{
    Client other(daemon, "");
    for (const char* mode : {"edit", "read", "exclusive"})
    {
        const Reply refusal = other.call("connect", Json::object({{"mode", mode}, {"database", "nowhere"}}));
        EXPECT_THAT(refusal.line["error"].text(), HasSubstr("There is no database 'nowhere'")) << mode;
    }
    other.must("connect", Json::object({{"mode", "read"}, {"database", "demo"}}));
}

TEST_F(Connections, RefuseADatabaseThatIsNotAName)
{
    for (const Json& database : {Json::list({"demo"}), Json::object({{"name", "demo"}}), Json::list()})
    {
        Client other(daemon, "");
        const Reply refusal = other.call("connect", Json::object({{"mode", "exclusive"}, {"database", database}}));
        EXPECT_FALSE(refusal.ok()) << database;
        EXPECT_EQ(refusal.code(), 2002) << database;
        // Creating a host from another connection shows that the refused exclusive request left
        // nothing locked. The refused client may then still connect as a reader.
        Client(daemon).create("host", Json::object({{"name", "drafted"}}));
        other.must("connect", Json::object({{"mode", "read"}}));
    }
}

TEST_F(Connections, AnswerPipelinedRequestsInOrderAlsoAfterTheClientStopsSending)
{
    std::string requests;
    for (int id = 0; id < 500; ++id)
        requests += R"({"id":)" + std::to_string(id) + R"(,"subject":"get_schema","body":{"database":""}})" + "\r\n";

    Client client(daemon, "");
    // All 500 requests go out at once and the sending side is closed before anything is read, so
    // the daemon must answer what it has taken in before it treats the end of input as the end of
    // the connection.
    client.sendBytes(requests);
    client.stopSending();
    for (int id = 0; id < 500; ++id)
        ASSERT_THAT(std::string(client.receiveLine()),
                    testing::StartsWith(R"({"id":)" + std::to_string(id) + R"(,"final":true,"status":0,)"));
    client.awaitClose();
}

TEST_F(Connections, TakeInABatchWhileTheirRepliesPileUp)
{
    Client client(daemon);
    client.must("plugin_command", probe(probeHost("keep")));
    const Json flood = probeHost("flood kept").with("site", std::string(1 << 20, 'x')).with("rank", 18);
    Client(daemon).must("plugin_command", probe(flood));

    // Far more than the socket holds, and all sent before anything is read.
    constexpr int kFirst = 100, kEnd = 120;
    for (int id = kFirst; id < kEnd; ++id)
        client.sendBytes(vxFormat(R"({"id":%d,"subject":"connect"}%s)", id, std::string(100 << 10, ' ') + "\n"));
    client.stopSending();

    // The id moves on only when the line is the final reply to the request expected next;
    // notifications in between add zero and are skipped. The status is not looked at, since a
    // connect that is not the first request is refused anyway.
    for (int id = kFirst; id < kEnd;)
        id += client.receiveLine().starts_with(vxFormat(R"({"id":%d,"final":true,)", id));
    client.awaitClose();
}

TEST_F(Connections, HaveEndedForEveryRequestThatIsSentAfterwards)
{
    // On one processor, the client that a reply wakes runs before the daemon goes on.
    cpu_set_t all, one{};
    ::sched_getaffinity(0, sizeof all, &all);
    CPU_SET(::sched_getcpu(), &one);
    // Process 0 is the caller itself, whose former processors are put back when the test ends.
    const ScopeExit unpin([&] { ::sched_setaffinity(0, sizeof all, &all); });
    for (const pid_t process : {0, daemon.pid()})
        ::sched_setaffinity(process, sizeof one, &one);

    Client other(daemon);
    for (int round = 0; round < 50; ++round)
    {
        {
            // The holder ends with this block, so the create that follows must no longer meet its
            // exclusive session.
            const Client holder(daemon, "exclusive");
            other.takeNotifications();
        }
        other.create("host", Json::object({{"name", "web1"}}));
        // Without the rollback, the draft would keep out the exclusive holder of the next round.
        other.must("rollback_session");
    }
}

TEST_F(Connections, ThatBreakOffHarmNobodyElse)
{
    Client halfLine(daemon);
    halfLine.sendBytes(R"({"id":1,"subj)");
    // This client is gone before it can read its reply, and the next one leaves something kept
    // behind that another connection then ends.
    Client(daemon).sendBytes("{\"id\":1,\"subject\":\"get_schema\",\"body\":{\"database\":\"demo\"}}\n");
    Client(daemon).must("plugin_command", probe(probeHost("keep")));

    Client other(daemon);
    other.must("plugin_command", probe(probeHost("end kept and commit")));
    // Completes the line to {"id":1,"subject":"x"}: the daemon must have held the first half while
    // it served the others.
    halfLine.sendBytes("ect\":\"x\"}\n");
    EXPECT_EQ(halfLine.receive().id(), "1");
}

TEST_F(Connections, AreCutOffWhenTheyLetNotificationsPileUp)
{
    Client sleeper(daemon);
    sleeper.must("plugin_command", probe(probeHost("keep")));

    Client other(daemon);
    const Json megabyte = probeHost("flood kept").with("site", std::string(1 << 20, 'x'));
    other.must("plugin_command", probe(megabyte.with("rank", 60)));
    // The first flood must not yet count as too much; only the smaller one on top of it has the
    // sleeper cut off.
    EXPECT_THAT(daemon.trace(), testing::Not(HasSubstr("does not read")));
    other.must("plugin_command", probe(megabyte.with("rank", 6)));
    sleeper.awaitClose();
    other.must("plugin_command", probe(probeHost("forget kept")));
}

TEST_F(Connections, MayBeKickedOnlyByTheirOwnUserOrRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can connect as another user";
    ::chmod(daemon.state().path().c_str(), 0755);
    ::chmod(daemon.socketPath().c_str(), 0777);
    // The effective user is changed only while the client connects. Requests are sent as root
    // again, so a refusal of 1002 shows that the user is taken from the time of connecting.
    const auto connectAs = [&](uid_t user, const char* mode) {
        EXPECT_EQ(::seteuid(user), 0);
        const ScopeExit back([] { EXPECT_EQ(::seteuid(0), 0); });
        return std::make_unique<Client>(daemon, mode);
    };
    const auto kickAs = [&](uid_t user) {
        return connectAs(user, "edit")->call("kick_table_lockers", Json::object({{"table", "hosts"}})).code();
    };

    // A successful kick closes the holder's connection, hence a new holder for each round.
    for (const uid_t kicker : {1001, 0})
    {
        const auto holder = connectAs(1001, "exclusive");
        EXPECT_EQ(kickAs(1002), 2019);
        EXPECT_EQ(kickAs(kicker), 0);
        holder->awaitClose();
    }
}

TEST(StateFolder, IsMadeForItsOwnerAloneAndServesOneDaemonAtATime)
{
    Daemon daemon;
    std::filesystem::remove_all(daemon.state() / "conf");
    daemon.start();
    EXPECT_TRUE(daemon.state().has("conf/krm.json") && daemon.state().has("db/demo.sqlite"));
    // The mask 077 leaves the bits of group and others: 0600 gives 0, while 0640 would give 040.
    for (const char* entry : {"conf", "db", "db/demo.sqlite", "krm.sock"})
        EXPECT_EQ(static_cast<int>(std::filesystem::status(daemon.state() / entry).permissions()) & 077, 0) << entry;

    const std::string second =
        ZEL_BINARY_DIR "/bin/krm --state " + daemon.state().path() + " 2>" + daemon.state() / "second";
    EXPECT_NE(std::system(second.c_str()), 0);
    EXPECT_THAT(daemon.state().read("second"), HasSubstr("another daemon"));
    Client(daemon).must("get_schema");

    // Whatever a killed daemon leaves in the folder must not keep the next one from starting.
    daemon.kill();
    daemon.start();
    Client(daemon).must("get_schema");
}

TEST(StateFolder, ThatOtherUsersMayReadOrWriteIsRefusedWithTheMend)
{
    // Open to everybody, readable by the group alone, and writable by others alone. No database
    // folder may appear, so the check has to come before anything is made there.
    for (const auto mode : {0777, 0740, 0702})
    {
        Daemon daemon;
        ::chmod(daemon.state().path().c_str(), mode);
        EXPECT_THAT(daemon.startAndExpectFailure(), HasSubstr("chmod 700 " + daemon.state().path())) << mode;
        EXPECT_FALSE(daemon.state().has("db")) << mode;
        ::chmod(daemon.state().path().c_str(), 0700);
        // The same daemon starts once the advice from its error message has been followed.
        daemon.start();
    }
}
