#include "support/DaemonTest.h"

#include "base/Trace.h"

#include <chrono>
#include <fstream>
#include <thread>

using testing::HasSubstr;

namespace
{

constexpr char kQuery[] = R"({"id":1,"subject":"query","body":{"database":"demo","query_string":)"
                          R"("SELECT name, comments FROM hosts"}})"
                          "\n";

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

    static std::string queries(int count)
    {
        std::string lines;
        for (int index = 0; index < count; ++index)
            lines += kQuery;
        return lines;
    }
};

size_t peakMemoryMiB(pid_t process)
{
    std::ifstream status(vxFormat("/proc/%d/status", process));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stoul(line.substr(6)) >> 10;
    return 0;
}

} // namespace

TEST_F(Sharing, CutOffTheConnectionThatHoldsTheMostUnreadPastTheBoundOnAll)
{
    Client heavy(daemon), light(daemon);
    heavy.sendBytes(queries(8));
    light.sendBytes(queries(1));
    // Reading would keep the heavy client under the bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (daemon.trace().find("the most of any, and the daemon keeps no more than 4 MiB") == std::string::npos)
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "nobody was cut off";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    heavy.awaitClose();

    // A client that reads is served however large its replies are, and the one that held less keeps its reply.
    Client reader(daemon);
    for (int round = 0; round < 8; ++round)
        EXPECT_EQ(reader.query("SELECT name, comments FROM hosts").size(), 4u);
    EXPECT_TRUE(light.receive().ok());
    light.must("get_schema");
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
    EXPECT_THAT(daemon.trace(), HasSubstr("the most of any"));
    EXPECT_LT(peakMemoryMiB(daemon.pid()), 4 + 200);
}
