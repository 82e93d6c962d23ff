/*
 * Checks validate_name, which answers for some tables from the caller's own view and for routers
 * by asking a web service. The fixture listens on loopback and plays that service: a test sends
 * the question as alice, accepts the daemon's connection, then answers, stalls or closes. SetUp
 * must give the daemon the port before starting it, and the clients connect last.
 */
#include "StorageTest.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/write.hpp>

#include <fcntl.h>

using testing::HasSubstr;
using testing::Not;

namespace
{

/// The test itself plays the web service, on loopback.
class NameValidator : public StorageTest
{
protected:
    void SetUp() override
    {
        // The close-on-exec flag set next keeps the started daemon from inheriting the listener;
        // with such a copy, the port would stay open after stopService.
        configure();
        ::fcntl(m_listener.native_handle(), F_SETFD, FD_CLOEXEC);
        daemon.setWebService("127.0.0.1", m_listener.local_endpoint().port());
        daemon.start({"ZEL_TRACE=4"});
        alice.emplace(daemon);
        bob.emplace(daemon);
    }

    static Json question(const std::string& table, const std::string& name, const std::string& uid = kUid)
    {
        return Json::object({{"table", table}, {"name", name}, {"uid", uid}});
    }

    /// Asks for a router's name, and has the service write `answer` and leave the connection open.
    Reply askThroughService(const std::string& answer)
    {
        // Sent raw, because waiting for the reply here would block: it cannot come before the test
        // has accepted the daemon's connection and answered.
        alice->sendBytes(vxFormat(R"({"id":100,"subject":"validate_name","body":%s})"
                                  "\n",
                                  question("routers", "r1").dump()));
        auto connection = m_listener.accept();
        std::string line;
        asio::read_until(connection, asio::dynamic_buffer(line), '\n');
        received = Json::parse(line);
        asio::write(connection, asio::buffer(answer));
        return alice->receive();
    }

    void stopService() { m_listener.close(); }

    /// The next call's connection, which the service leaves without an answer for as long as it is kept.
    asio::ip::tcp::socket awaitCall() { return m_listener.accept(); }

    static constexpr char kUid[] = "{00000000-0000-4000-8000-000000000001}";
    Json received;

private:
    asio::io_context m_context;
    // Port 0 lets the system choose one. The socket listens from construction, so SetUp can
    // already read the port.
    asio::ip::tcp::acceptor m_listener{m_context, {asio::ip::address_v4::loopback(), 0}};
};

} // namespace

TEST_F(NameValidator, AnswersFromTheCallersViewOfTheTable)
{
    const auto uid = alice->create("host", Json::object({{"name", "web1"}}));
    const Json unique = Json::object({{"unique", "true"}});
    EXPECT_EQ(alice->must("validate_name", question("hosts", "web1")).body(),
              Json::object({{"unique", "false"}, {"reason", "web1 already exists in table 'hosts'"}}));
    // The host's own uid does not count as a clash. Further down bob sees none either, as alice
    // has not saved.
    EXPECT_EQ(alice->must("validate_name", question("hosts", "web1", uid)).body(), unique);
    EXPECT_EQ(alice->must("validate_name", question("host_groups", "web1")).body(), unique);
    EXPECT_EQ(bob->must("validate_name", question("hosts", "web1")).body(), unique);

    for (const Json& bad : {question("", "web1"), question("hosts", ""), question("hosts", "web1", ""),
                            question("nothing", "web1"), question("hosts", "web1").with("database", "nothing")})
    {
        const Reply reply = alice->call("validate_name", bad);
        // The id differs from call to call, so it is taken out before comparing.
        EXPECT_EQ(reply.line.with("id", {}), Json::parse(R"({"final":true, "status":2147500037, "body":{}})")) << bad;
    }
}

TEST_F(NameValidator, AsksTheWebServiceAndNeverTracesTheToken)
{
    EXPECT_EQ(askThroughService("{\"result\":true}\n")["unique"], "true");
    const std::string token = received["token"].text();
    // An empty token would be found in any trace and spoil the last check.
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(received,
              Json::object({{"method", "verifyNetObjNameUnique"}, {"token", token}, {"name", "r1"}, {"uid", kUid}}));
    EXPECT_EQ(askThroughService("{\"result\":false}\n")["reason"],
              "object named: r1 already exists in table : routers");

    // Two of these answers carry the token, so a trace that quoted a bad answer would give it
    // away.
    for (const auto& nonsense : {"{\"result\":\"" + token + "\"}\n", token + "\n", std::string("null\n")})
        EXPECT_FALSE(askThroughService(nonsense).ok()) << nonsense;
    EXPECT_THAT(daemon.trace(), HasSubstr("Failed to run validateNameUniqness."));
    EXPECT_THAT(daemon.trace(), Not(HasSubstr(token)));
}

TEST_F(NameValidator, GivesUpOnAServiceThatIsSilentOrGone)
{
    // The line is not ended and the connection stays open, so it takes the timeout to end the
    // wait.
    EXPECT_FALSE(askThroughService("{\"result\":").ok());
    EXPECT_THAT(daemon.trace(), HasSubstr("timed out"));
    stopService();
    EXPECT_FALSE(alice->call("validate_name", question("routers", "r1")).ok());
}

TEST_F(NameValidator, ServesEveryoneWhileTheServiceIsSilentAndKeepsTheOrderOfItsReplies)
{
    std::string requests;
    for (const int id : {100, 101})
        requests += vxFormat(R"({"id":%d,"subject":"validate_name","body":%s})"
                             "\n",
                             id, question("routers", "r1").dump());
    // The three requests are sent before any reply is read. 102 does not ask the service, yet its
    // reply must wait behind 100 and 101.
    alice->sendBytes(requests + R"({"id":102,"subject":"get_schema","body":{"database":"demo"}})" + "\n");
    alice->stopSending();
    // Kept to the end of the test; closing it would end the silence early.
    const auto call = awaitCall();

    const auto start = std::chrono::steady_clock::now();
    bob->must("get_schema");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    for (const char* id : {"100", "101"})
    {
        const Reply reply = alice->receive();
        EXPECT_EQ(reply.line.with("id", {}), Json::parse(R"({"final":true, "status":2147500037, "body":{}})"));
        EXPECT_EQ(reply.id(), id);
    }
    EXPECT_EQ(alice->receive().id(), "102");
    // Having stopped sending, alice still gets three replies before the daemon closes the
    // connection.
    alice->awaitClose();
    EXPECT_THAT(daemon.trace(), HasSubstr("timed out"));
}
