#include "StorageTest.h"

using testing::AllOf;
using testing::HasSubstr;

using Sessions = StorageTest;

TEST_F(Sessions, ADraftIsPrivateUntilSavedAndThenSurvivesARestart)
{
    const auto kept = alice->create("host", Json::object({{"name", "kept"}}));
    EXPECT_TRUE(alice->get(kept).exists());
    EXPECT_FALSE(bob->get(kept).exists());

    EXPECT_EQ(alice->must("save_session")["result_container"], Json::list());
    EXPECT_TRUE(bob->get(kept).exists());

    const auto lost = alice->create("host", Json::object({{"name", "lost"}}));
    daemon.kill();
    daemon.start();
    Client later(daemon);
    EXPECT_EQ(later.get(kept), object("host", kept, "kept"));
    EXPECT_FALSE(later.get(lost).exists());
}

TEST_F(Sessions, ARollBackDropsTheDraftAndItsLocksAlsoWithoutAChannel)
{
    const auto uid = saved("host", "web1");
    alice->remove(uid);
    EXPECT_FALSE(isFree(uid));

    EXPECT_EQ(alice->call("rollback_session").code(), 0);
    EXPECT_EQ(alice->call("rollback_session").code(), 0);
    EXPECT_TRUE(alice->get(uid).exists());
    EXPECT_TRUE(isFree(uid));
}

TEST_F(Sessions, ARollBackEndsLiveObjectsButNotTheChannel)
{
    const auto ended = saved("host", "ended");
    const auto watched = saved("host", "watched");
    bob->must("open_object_channel");
    bob->must("get_object", about(ended).with("live_object", 1));
    bob->must("rollback_session");
    const Reply live = bob->must("get_object", about(watched).with("live_object", 1));
    EXPECT_THAT(live["liveID"].text(), testing::StartsWith("LO-"));
    EXPECT_EQ(live["object"]["@live_id"], live["liveID"]);

    alice->update(object("host", ended, "ended2"));
    alice->update(object("host", watched, "watched2"));
    alice->save();
    const auto heard = bob->takeNotifications();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0]["liveID"], live["liveID"]);
    EXPECT_EQ(heard[0]["object"]["name"], "watched2");
}

TEST_F(Sessions, ASaveThatConflictsSaysWhyAndKeepsTheDraft)
{
    const auto uid = bob->create("host", Json::object({{"name", "web1"}}));
    saved("host", "web1");

    const Reply reply = bob->call("save_session");
    EXPECT_EQ(reply.code(), 1400);
    EXPECT_THAT(reply["dbg_msg"].text(),
                AllOf(HasSubstr("Failed to save NOVI Session with error 2147751331"), HasSubstr("web1")));

    bob->update(object("host", uid, "web2"));
    bob->save();
    EXPECT_TRUE(alice->get(uid).exists());
}

TEST_F(Sessions, ASaveThatFailsValidationSaysSoAndKeepsTheDraft)
{
    const auto uid = vxCreateUid();
    const auto withoutTier = vxFormat(R"(<set:root class="core_router" uid="%s"><name>r1</name></set:root>)", uid);
    ASSERT_EQ(probe(*alice, "update", "core_router", withoutTier), "done 0");
    probe(*alice, "record", uid);
    probe(*alice, "record", vxCreateUid()); // What cannot be read is passed over.

    const Reply reply = alice->call("save_session");
    EXPECT_EQ(reply.code(), 1400);
    EXPECT_THAT(reply["dbg_msg"].text(), HasSubstr("tier"));
    EXPECT_FALSE(bob->get(uid).exists());

    alice->update(alice->get(uid).with("tier", 1));
    alice->save();
    EXPECT_TRUE(bob->get(uid).exists());
}

TEST_F(Sessions, AReaderNeitherWritesNorLocksNorSaves)
{
    const auto uid = saved("host", "web1");
    Client reader(daemon, "read");
    EXPECT_TRUE(reader.get(uid).exists());
    EXPECT_EQ(tryUpdate(reader, object("host", uid, "web2")).code(), 70);
    EXPECT_EQ(tryRemove(reader, {uid}).code(), 1007);
    EXPECT_EQ(reader.call("lock_object", about(uid)).code(), 1012);
    for (const char* subject : {"save_session", "rollback_session"})
    {
        const Reply reply = reader.call(subject);
        EXPECT_EQ(reply.code(), 1400);
        EXPECT_EQ(reply["err_string"], "SESSION: Failed saving Session into DB");
    }
}
