#include "CZelServerNotificationManager.h"
#include "Watcher.h"
#include "base/MemberNames.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

/// Events need none of the server's other services.
struct EmptyFramework : vxatlCComObjectRootEx<IZelFramework>
{
    vxStatus getEnvironment(T_env*&) override { return vxS_OK; }
    vxStatus getZelClient(vxzel::IZelClientSP&) override { return vxS_OK; }
    vxStatus getObjectStorageManager(IZelObjectStorageManagerSP&) override { return vxS_OK; }
    vxStatus getQueryManager(IZelQueryManagerSP&) override { return vxS_OK; }
    vxStatus getNotificationManager(IZelServerNotificationManagerSP&) override { return vxS_OK; }
    vxStatus getServerConfigManager(vxzelserver::IZelServerConfigManagerSP&) override { return vxS_OK; }
    vxStatus getSessionsChannelsManager(IZelSessionsChannelsManagerSP&) override { return vxS_OK; }
    vxStatus getRulebaseStorageManager(vxzelserver::IZelRulebaseStorageManagerSP&) override { return vxS_OK; }
    vxStatus getTransactionManager(vxzelserver::IZelTransactionManagerSP&) override { return vxS_OK; }
};

struct Channel : vxatlCComObjectRootEx<vxzelserver::IZelClientNotificationChannel>
{
    void sendNotification(CkrsetSP message) override { events.emplace_back(message); }
    Json take() { return Json::list(std::exchange(events, {})); }

    std::vector<Json> events;
};

class Events : public testing::Test
{
protected:
    static CkrsetSP client(const char* session) { return Json::object({{g_szNOVI_SESSION_ID, session}}).set(); }
    static void save() { CZelServerNotificationManager::OnNOVISaveCB(); }

    IZelServerNotificationManagerSP makeManager()
    {
        return vxMake<CZelServerNotificationManager>(dispatcher, vxMake<EmptyFramework>());
    }

    vxatlCComPtr<Channel> open(const char* session)
    {
        const auto channel = vxMake<Channel>();
        manager->registerClient(client(session), channel);
        return channel;
    }

    std::string subscribe(const char* session, const std::optional<Texts>& events = {})
    {
        return manager->subscribeForNotifications(client(session), "demo", "subject", "topic",
                                                  events ? &*events : nullptr);
    }

    void publish(const char* event, bool atOnce = false, const char* subject = "subject")
    {
        manager->publishEvent(client("ann"), "demo", "topic", event, subject, Json::object({{"p", 1}}).set(), atOnce);
    }

    vxzelserver::CZelClientConnectionStateDispatcher dispatcher;
    IZelServerNotificationManagerSP manager = makeManager();
};

using EventChannel = DaemonTest;

} // namespace

TEST_F(Events, GoOutAfterTheSaveAndOnRequestAlsoAtOnce)
{
    const auto ann = open("ann"), bob = open("bob");
    const std::string subscription = subscribe("ann");
    subscribe("bob");

    publish("late");
    publish("early", true);
    EXPECT_EQ(ann->take(), Json::list({Json::object({{"topic", "topic"},
                                                     {"event", "early"},
                                                     {"params", Json::object({{"p", 1}})},
                                                     {"subscription_id", subscription},
                                                     {"self_notification", "true"},
                                                     {"allow_self_notification", "true"}})}));
    save();
    save();
    const Json events = bob->take();
    EXPECT_THAT(events.texts("event"), ElementsAre("early", "late", "early"));
    EXPECT_THAT(events.texts("allow_self_notification"), ElementsAre("true", "false", "false"));
    EXPECT_THAT(events.texts("self_notification"), testing::Each("false"));
}

TEST_F(Events, ReachEachSubscriptionThatNamesThem)
{
    const auto bob = open("bob");
    const std::string some = subscribe("bob", Texts{"added", "moved"});
    const std::string all = subscribe("bob");
    subscribe("bob", Texts{});

    publish("added");
    publish("deleted");
    publish("added", false, "another subject");
    save();
    EXPECT_THAT(bob->take().texts("subscription_id"), ElementsAre(all, some, all));

    open("eve");
    manager->unsubscribeFromNotifications(client("eve"), some);
    manager->unsubscribeFromNotifications(client("bob"), all);
    publish("moved");
    save();
    EXPECT_THAT(bob->take().texts("subscription_id"), ElementsAre(some));
}

TEST_F(Events, StopWithTheRegistration)
{
    EXPECT_THROW(subscribe("bob"), vxzel::CZelException);
    const auto replaced = open("bob"), gone = open("eve");
    subscribe("bob");
    subscribe("eve");
    const auto replacement = open("bob");

    publish("added");
    manager->Disconnected(client("eve"));
    save();
    for (const auto& channel : {replaced, replacement, gone})
        EXPECT_THAT(channel->events, IsEmpty());
}

TEST_F(Events, AreFlushedByTheNewestManagerThatExists)
{
    const auto bob = open("bob");
    subscribe("bob");
    publish("added");

    auto middle = makeManager();
    auto newest = makeManager();
    middle = nullptr;
    save();
    EXPECT_THAT(bob->events, IsEmpty());
    newest = nullptr;
    save();
    EXPECT_EQ(bob->events.size(), 1u);
    manager = nullptr;
    save();
}

TEST_F(EventChannel, CarriesEventsUntilTheSessionUnsubscribes)
{
    Watcher editor(daemon), watcher(daemon);
    const Json policy = editor.must("create_rulebase", Json::object({{"param_2", "policy"}}))["object"];
    editor.save();
    const auto addRule = [&] {
        editor.must("add_child", Json::parse(R"({"entity_type":"rule","position":0,"OperationNeeded":"create"})")
                                     .with("parent", policy["eli"]["objects"].at(0)["@uid"]));
    };

    watcher.must("open_event_channel");
    const Reply channel = watcher.must("open_event_channel");
    EXPECT_THAT(watcher.takeSummary(), ElementsAre("."));
    const Json subscription = watcher.must(
        "get_rulebase",
        Json::object({{"Uid", policy["rulebase_obj"]["@uid"]}, {"live_object", "true"}}))["object"]["live_id"];

    addRule();
    editor.save();
    const auto events = watcher.takeNotifications();
    ASSERT_THAT(events, testing::Not(IsEmpty()));
    EXPECT_EQ(events[0].id(), channel.id());
    EXPECT_THAT(events[0].body().memberNames(), ElementsAre("object"));
    EXPECT_EQ(events[0]["object"]["subscription_id"], subscription);

    EXPECT_EQ(watcher.call("unsubscribe").code(), 2005);
    EXPECT_FALSE(watcher.must("unsubscribe", Json::object({{"subscription_id", subscription}})).isFinal());
    addRule();
    editor.save();
    EXPECT_THAT(watcher.takeSummary(), ElementsAre("."));
}
