#include "support/DaemonTest.h"

#include "base/Trace.h"

#include <chrono>
#include <fstream>
#include <thread>

using testing::HasSubstr;

namespace
{

/// Lines of as many queries.
std::string queries(int count, const std::string& text = "SELECT name, comments FROM hosts")
{
    const std::string line = vxFormat(R"({"id":1,"subject":"query","body":{"database":"demo","query_string":"%s"}})"
                                      "\n",
                                      text);
    std::string lines;
    for (int index = 0; index < count; ++index)
        lines += line;
    return lines;
}

/// A daemon that keeps 4 MiB of unread replies, and hosts that a query gives about 1 MiB of.
class Sharing : public DaemonTest
{
protected:
    void configure() override { daemon.setSetting("max_unread_mib", 4); }

    void SetUp() override
    {
        DaemonTest::SetUp();
        Client writer(daemon);
        for (int index = 0; index < 4; ++index)
            writer.create("host",
                          Json::object({{"name", vxFormat("h%d", index)}, {"comments", std::string(1 << 18, 'c')}}));
        writer.save();
    }
};

#ifdef __SANITIZE_ADDRESS__
/// The sanitizer holds freed memory back, and keeps its own beside it.
constexpr bool kMeasuresMemory = false;
#else
constexpr bool kMeasuresMemory = true;
#endif

size_t peakMemoryMiB(pid_t process)
{
    std::ifstream status(vxFormat("/proc/%d/status", process));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stoul(line.substr(6)) >> 10;
    return 0;
}

/// Waits until the daemon's trace has the text, for 20 seconds at most.
bool tracesSoon(const Daemon& daemon, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (daemon.trace().find(text) == std::string::npos)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

TEST_F(Sharing, CutOffTheConnectionThatHoldsTheMostUnreadPastTheBoundOnAll)
{
    Client heavy(daemon), light(daemon);
    heavy.sendBytes(queries(8));
    light.sendBytes(queries(1));
    // Reading would keep the heavy client under the bound.
    ASSERT_TRUE(tracesSoon(daemon, "the most of any, and the daemon keeps no more than 4 MiB"));
    // It finds the line that it has begun whole, and then why it is cut off.
    const Json farewell = Json::parse(heavy.receiveLastLine());
    EXPECT_FALSE(farewell["id"].exists());
    EXPECT_EQ(farewell["final"].text(), "true");
    EXPECT_THAT(farewell["error"].text(), testing::StartsWith("disconnected: it holds "));

    // A client that reads is served however large its replies are, and the one that held less keeps its reply.
    Client reader(daemon);
    for (int round = 0; round < 8; ++round)
        EXPECT_EQ(reader.query("SELECT name, comments FROM hosts").size(), 4u);
    EXPECT_TRUE(light.receive().ok());
    light.must("get_schema");
}

TEST_F(Sharing, CutOffTheConnectionThatHoldsTheMostOfLinesWithoutEndPastTheBoundOnAll)
{
    const std::string request = R"({"id":5,"subject":"get_schema","body":{"database":"demo","padding":")";
    Client most(daemon, ""), less(daemon, "");
    most.sendBytes(request + std::string(3 << 20, ' '));
    less.sendBytes(request + std::string(1 << 20, ' '));
    ASSERT_TRUE(tracesSoon(daemon, "MiB of requests that it has sent) of the"));
    EXPECT_THAT(Json::parse(most.receiveLastLine())["error"].text(), HasSubstr("the most of any"));

    less.sendBytes("\"}}\n");
    EXPECT_TRUE(less.receive().ok());
    less.must("get_schema");
}

TEST_F(Sharing, AnswerOthersWhileMostClientsLetTheirRepliesPileUp)
{
    std::vector<std::unique_ptr<Client>> sleepers;
    for (int index = 0; index < 20; ++index)
    {
        sleepers.push_back(std::make_unique<Client>(daemon, ""));
        sleepers.back()->sendBytes(queries(8));
    }

    Client other(daemon);
    const auto start = std::chrono::steady_clock::now();
    other.must("get_schema");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_TRUE(tracesSoon(daemon, "the most of any"));
    if (kMeasuresMemory)
    {
        EXPECT_LT(peakMemoryMiB(daemon.pid()), 4 + 200);
    }
}

TEST_F(Sharing, StopCleanlyWhileRequestsWaitForTheirTurnsAndRepliesForTheirReaders)
{
    std::vector<std::unique_ptr<Client>> sleepers;
    for (int index = 0; index < 10; ++index)
    {
        sleepers.push_back(std::make_unique<Client>(daemon, ""));
        sleepers.back()->sendBytes(queries(8));
    }
    Client(daemon).must("get_schema");
    daemon.stop();
}

/// A daemon with hosts enough for a query to take a while, and how long one takes.
class Turns : public DaemonTest
{
protected:
    static constexpr int kBatches = 30;
    static constexpr const char* kQuery = "SELECT name FROM hosts";

    void SetUp() override
    {
        DaemonTest::SetUp();
        Client writer(daemon);
        std::vector<Json> hosts;
        for (int index = 0; index < 2000; ++index)
            hosts.push_back(
                Json::object({{"@class", "host"}, {"@uid", vxCreateUid()}, {"name", vxFormat("h%d", index)}}));
        writer.must("update_objects", Client::updateBody(hosts));
        writer.save();

        // As the daemon spends it: the reply is not parsed.
        const auto timeOfQueries = [&writer](int count) {
            const auto start = std::chrono::steady_clock::now();
            writer.sendBytes(queries(count, kQuery));
            for (int index = 0; index < count; ++index)
                writer.receiveLine();
            return (std::chrono::steady_clock::now() - start) / count;
        };
        timeOfQueries(1);
        oneQuery = timeOfQueries(10);
    }

    /// kBatches connections, which send six queries each, all at once, and read nothing.
    void sendBatches()
    {
        for (int index = 0; index < kBatches; ++index)
        {
            batches.push_back(std::make_unique<Client>(daemon, ""));
            batches.back()->sendBytes(queries(6, kQuery));
        }
    }

    std::chrono::steady_clock::duration timeOfSchema(Client& client)
    {
        const auto start = std::chrono::steady_clock::now();
        client.must("get_schema");
        return std::chrono::steady_clock::now() - start;
    }

    std::chrono::steady_clock::duration oneQuery;
    std::vector<std::unique_ptr<Client>> batches;
};

TEST_F(Turns, GoFirstToAClientThatAsksNowAndThenAmongTheBatchesOfOthers)
{
    Client idle(daemon, "");
    sendBatches();
    std::this_thread::sleep_for(oneQuery * kBatches * 2);
    EXPECT_LT(timeOfSchema(idle), oneQuery * 6);
}

TEST_F(Turns, LetInANewcomerAtOnceHoweverManyCameJustBeforeIt)
{
    sendBatches();
    Client newcomer(daemon, "");
    EXPECT_LT(timeOfSchema(newcomer), oneQuery * 6);
}

TEST_F(Turns, GoFirstToAClientThatHasBeenSilentSinceTheRoundBeganThoughItAskedInTheRoundBefore)
{
    Client quiet(daemon, "");
    quiet.must("get_schema");
    // The batches are newcomers: they go in a round after the one in which the quiet client asked, which ends.
    sendBatches();
    std::this_thread::sleep_for(oneQuery * kBatches / 3);
    EXPECT_LT(timeOfSchema(quiet), oneQuery * 6);
}
