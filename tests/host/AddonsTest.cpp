/*
 * Configures one add-on class at a time from the same library and expects the server's class id to
 * stop the start with an error naming the absent callback.
 */
#include "support/DaemonTest.h"

using testing::HasSubstr;

TEST(Addons, StartOnlyWhenTheServersLibraryExportsItsSaveCallback)
{
    // The library lacks it, and serves both the server's add-on and another one.
    const struct
    {
        std::string classId;
        bool starts;
    } cases[] = {{"{4E32CFF7-2CCE-4205-B8DA-9461900222DC}", false}, {"{5D1F3C1A-8B0E-4C61-9F27-3A6E0B9C4D12}", true}};
    for (const auto& [classId, starts] : cases)
    {
        // Each case needs a daemon of its own, because the configuration must be written before
        // the start.
        Daemon daemon;
        daemon.state().write("conf/krm.json",
                             R"({"libraries":["libhost_test_addons.so"],"addons":[{"class":")" + classId + R"("}]})");
        if (!starts)
        {
            EXPECT_THAT(daemon.startAndExpectFailure(), HasSubstr("CZelServerNotificationManager::OnNOVISaveCB()"));
            continue;
        }
        daemon.start();
        Client client(daemon, "");
        EXPECT_TRUE(client.call("get_schema").ok()) << classId;
    }
}
