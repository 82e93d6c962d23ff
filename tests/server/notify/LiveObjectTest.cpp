/*
 * Follows single live objects, whose messages travel on the object channel that a client opens
 * first rather than on the request that began the watch. The tests watch a host directly, through
 * a query or through a dereference, change it from the same or another session, and read what
 * arrives. They also pin down how long a live ID and a channel last when something else still uses
 * them.
 */
#include "Watcher.h"

using testing::ElementsAre;
using testing::IsEmpty;

using LiveObjects = DaemonTest;

TEST_F(LiveObjects, ReachTheirSessionThroughItsChannel)
{
    Watcher editor(daemon), watcher(daemon);
    const Json host = editor.addHost("web1");
    const std::string uid = host["@uid"].text();
    editor.save();

    const Reply channel = watcher.must("open_object_channel");
    EXPECT_FALSE(channel.isFinal());
    EXPECT_EQ(channel.body(), Json::parse(R"({"main_uid":"","liveID":"","field_path":""})"));
    const Json liveId = watcher.watchObject(uid)["liveID"];
    // Watching the same object twice in a session gives the same live ID, not a second one.
    EXPECT_EQ(watcher.watchObject(uid)["liveID"], liveId);

    // The change is a draft until the save, so the other session hears nothing yet. Taking the
    // summary here also proves that the later messages come from the saves.
    editor.update(host.with("name", "web2"));
    EXPECT_THAT(watcher.takeSummary(), IsEmpty());
    editor.save();
    editor.remove(uid);
    editor.save();

    const auto messages = watcher.takeNotifications();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id(), channel.id());
    EXPECT_EQ(messages[0]["message_type"], "object_update");
    EXPECT_EQ(messages[0]["liveID"], liveId);
    EXPECT_EQ(messages[0]["object"]["@live_id"], liveId);
    EXPECT_EQ(messages[0]["object"]["name"], "web2");
    // A delete carries the UID and the live ID but no object, as there is no row left to show.
    EXPECT_EQ(messages[1].body(),
              Json::object({{"message_type", "object_delete"}, {"main_uid", uid}, {"liveID", liveId}}));
    // The end of an object does not end the channel, which may serve others; the live ID itself
    // can no longer be stopped with code 0.
    EXPECT_FALSE(messages[1].isFinal());
    EXPECT_EQ(watcher.stop(liveId).code(), 2018);
}

TEST_F(LiveObjects, AndQueriesThatShareThemStopIndependently)
{
    Watcher client(daemon);
    client.must("open_object_channel");
    const Json host = client.addHost("web1");
    const Json object = client.watchObject(host["@uid"].text())["liveID"];
    const Json query = client.watch("SELECT * AS host FROM hosts")["liveID"];
    // Drops whatever is pending, makes one change and returns the live IDs in the order they were
    // heard. The rank has to differ from call to call, or there would be no change to hear.
    const auto hearers = [&](int rank) {
        client.takeNotifications();
        client.update(host.with("rank", rank));
        std::vector<Json> liveIds;
        for (const auto& message : client.takeNotifications())
            liveIds.push_back(message["liveID"]);
        return liveIds;
    };

    EXPECT_THAT(hearers(1), ElementsAre(object, query));
    EXPECT_EQ(client.stop(object).code(), 0);
    EXPECT_THAT(hearers(2), ElementsAre(query));
    // The query still holds the host, and the new watch gets the live ID that was stopped before.
    EXPECT_EQ(client.watchObject(host["@uid"].text())["liveID"], object);
    EXPECT_EQ(client.stop(query).code(), 0);
    EXPECT_THAT(hearers(3), ElementsAre(object));
    EXPECT_EQ(client.stop(object).code(), 0);
    EXPECT_THAT(hearers(4), IsEmpty());
}

TEST_F(LiveObjects, OfADereferenceFollowWhatTheyReach)
{
    Watcher client(daemon);
    client.must("open_object_channel");
    const Json parent = client.addHost("parent");
    const Json child = client.addHost("child").with("parent", parent["@uid"]);
    client.update(child);
    // The result set reaches through the child's reference, so the parent's site is part of the
    // child's row.
    const Json entry = Json::object({{"result_set", R"(name, @parent\site)"}, {"uids", Json::list({child["@uid"]})}});
    const Reply reply =
        client.must("dereference", Json::object({{"deref_list", Json::list({entry})}, {"live_dereference", 1}}));

    client.update(parent.with("site", "north"));
    const auto messages = client.takeNotifications();
    ASSERT_EQ(messages.size(), 1u);
    // Although the parent was changed, the message names the live object of the child's row.
    EXPECT_EQ(messages[0]["liveID"], reply["object"].at(0)["objects"].at(0)["@live_id"]);
    EXPECT_EQ(messages[0]["object"]["site"], "north");
}

TEST_F(LiveObjects, KeepAReplacedChannelOpenUntilTheyStop)
{
    Watcher client(daemon);
    const Json older = client.addHost("older");
    const Json newer = client.addHost("newer");
    const Reply first = client.must("open_object_channel");
    const Json liveId = client.watchObject(older["@uid"].text())["liveID"];
    const Reply second = client.must("open_object_channel");
    client.watchObject(newer["@uid"].text());

    // The newer object was watched after the second channel opened and reports there, while the
    // older one stays with the first.
    client.update(newer.with("rank", 1));
    // This stops the last object on the first channel, and only then does that channel get its
    // final message.
    client.stop(liveId);
    const auto messages = client.takeNotifications();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id(), second.id());
    EXPECT_EQ(messages[1].id(), first.id());
    EXPECT_TRUE(messages[1].isFinal());
    EXPECT_EQ(messages[1].body(), Json::parse(R"({"message_type":"end_message","liveID":"dummy"})"));
}
