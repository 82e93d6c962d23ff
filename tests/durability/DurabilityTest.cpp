#include "support/DaemonTest.h"

#include "base/Text.h"

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

namespace
{

/// ZEL_CRASH_ROUNDS asks for a longer run.
int crashRounds()
{
    const char* const asked = std::getenv("ZEL_CRASH_ROUNDS");
    return asked ? vxParseNumber<int>(asked).value() : 8;
}

} // namespace

class Durability : public DaemonTest
{
protected:
    /// Repeats `step` until the daemon is killed under it, at a random moment after the first step. Then starts it.
    void crashDuring(const std::function<void(Client&)>& step)
    {
        Client client(daemon);
        const auto start = std::chrono::steady_clock::now();
        step(client);
        const auto delay =
            (std::chrono::steady_clock::now() - start) * std::uniform_real_distribution(0., 3.)(m_random);

        std::atomic<bool> killed = false;
        std::jthread killer([&, pid = daemon.pid()] {
            std::this_thread::sleep_for(delay);
            killed = true;
            ::kill(pid, SIGKILL);
        });
        try
        {
            for (;;)
                step(client);
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_TRUE(killed) << error.what();
        }
        killer.join();
        daemon.kill();
        daemon.start();
    }

private:
    std::minstd_rand m_random;
};

TEST_F(Durability, KeepsEveryAcknowledgedSaveAndNoHalfOfOneThroughAKill)
{
    std::vector<Json> hosts;
    for (int i = 0; i < 30; ++i)
        hosts.push_back(Json::object({{"@class", "host"}, {"@uid", vxCreateUid()}, {"name", "h" + std::to_string(i)}}));

    // Each save gives every host its number, and adds one group.
    size_t saves = 0;
    const auto save = [&](Client& client) {
        std::vector<Json> objects{Json::object({{"@class", "host_group"}, {"@uid", vxCreateUid()}, {"name", saves}})};
        for (const auto& host : hosts)
            objects.push_back(host.with("rank", saves + 1));
        client.must("update_objects", Client::updateBody(objects));
        client.save();
        ++saves;
    };

    for (int round = 0; round < crashRounds(); ++round)
    {
        crashDuring(save);
        Client client(daemon);
        const size_t found = client.query("SELECT name FROM host_groups").size();
        ASSERT_THAT(found, testing::AnyOf(saves, saves + 1)) << "round " << round;
        saves = found;

        // The objects and their index must agree.
        const std::string rank = std::to_string(saves);
        ASSERT_EQ(client.query("SELECT rank FROM hosts WHERE rank = '" + rank + "'").texts("rank"),
                  std::vector(hosts.size(), rank));
    }
}

TEST_F(Durability, StartsAgainAfterAKillWhileItMakesDynamicSchemas)
{
    int made = 0;
    std::string lastClass;
    const auto makeSchema = [&](Client& client) {
        const std::string text = "SELECT name AS column" + std::to_string(++made) + " FROM hosts";
        lastClass = client.must("query", Json::object({{"query_string", text}}))["object"]["type"].text();
    };

    for (int round = 0; round < crashRounds(); ++round)
    {
        crashDuring(makeSchema);
        ASSERT_THAT(Client(daemon).must("get_schema")["object"].dump(), testing::HasSubstr(lastClass));
    }
    for (const auto& entry : std::filesystem::directory_iterator(daemon.state() / "conf"))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(Durability, KeepsTheDraftOfASaveThatTheDiskRefuses)
{
    const auto limitFileSize = [&](rlim_t bytes) {
        const rlimit limit{bytes, RLIM_INFINITY};
        ASSERT_EQ(::prlimit(daemon.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
    };
    Client editor(daemon);
    Client reader(daemon, "read");
    const std::string uid = editor.create("host", Json::object({{"name", "web1"}}));

    limitFileSize(0);
    EXPECT_EQ(editor.call("save_session").code(), 1400);
    EXPECT_TRUE(editor.get(uid).exists());
    EXPECT_FALSE(reader.get(uid).exists());

    limitFileSize(RLIM_INFINITY);
    editor.save();
    daemon.kill();
    daemon.start();
    EXPECT_TRUE(Client(daemon).get(uid).exists());
}
