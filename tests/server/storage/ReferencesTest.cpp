#include "StorageTest.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace
{

class References : public StorageTest
{
protected:
    static Json entry(const std::string& resultSet, const std::vector<std::string>& uids)
    {
        return Json::object({{"result_set", resultSet}, {"uids", uids}});
    }

    Reply dereference(const Json& live, const std::vector<Json>& entries)
    {
        return bob->call("dereference",
                         Json::object({{"live_dereference", live}, {"deref_list", Json::list(entries)}}));
    }
};

} // namespace

TEST_F(References, WhereUsedListsTheReferrersInTheCallersView)
{
    const auto target = saved("host", "gateway"), other = saved("host", "other");
    const auto alone = saved("host_group", "alone", Json::object({{"members", Json::list({target})}}));
    const auto both = saved("host_group", "both", Json::object({{"members", Json::list({target, other})}}));
    const auto drafted = alice->create("host", Json::object({{"name", "child"}, {"parent", target}}));

    const Reply reply = alice->must("where_used", about(target));
    EXPECT_EQ(reply["message_type"], "where_used_result");
    const Json results = reply["object"]["objects"];
    EXPECT_THAT(results.texts("referral_obj_uid"), ElementsAre(alone, both, drafted));
    EXPECT_THAT(results.texts("type"), ElementsAre("weak", "weak", "strong"));
    EXPECT_THAT(results.texts("last"), ElementsAre("true", "false", "false"));

    EXPECT_EQ(bob->must("where_used", about(target))["object"]["objects"].size(), 2);
    EXPECT_EQ(alice->must("where_used", about(drafted))["object"]["objects"], Json::list());
    EXPECT_EQ(bob->call("where_used", about(drafted))["dbg_msg"], "Uid Not In DB");

    const auto grandchild = alice->create("host", Json::object({{"name", "grandchild"}, {"parent", drafted}}));
    EXPECT_EQ(probe(*alice, "where_used", drafted), grandchild);
}

TEST_F(References, DereferenceGivesOneContainerForEachResultSet)
{
    const auto gateway = saved("host", "gateway", Json::object({{"site", "north"}}));
    const auto web = saved("host", "web1", Json::object({{"site", "south"}}));

    const Reply reply =
        dereference(0, {entry("site", {web, web}), entry("", {web}), entry("site", {gateway}), entry("address", {})});
    const Json containers = reply["object"];
    EXPECT_THAT(containers.texts("key"), ElementsAre("site", "", "address")) << reply;
    EXPECT_THAT(containers.at(0)["objects"].texts("site"), ElementsAre("south", "south", "north"));
    EXPECT_THAT(containers.at(1)["objects"].texts("name"), ElementsAre("web1"));
    EXPECT_EQ(containers.at(2)["objects"], Json::list());
    EXPECT_TRUE(reply["Schema"][containers.at(0)["type"].text()].exists()) << reply;

    EXPECT_EQ(dereference("x", {}).code(), 2010);
    EXPECT_EQ(bob->call("dereference", Json::object({{"live_dereference", 0}})).code(), 2000);
    EXPECT_EQ(dereference(0, {entry("site,,", {web})})["err_string"], "Unspecified error");
    const Reply unknown = dereference(0, {entry("site", {web, vxCreateUid()})});
    EXPECT_EQ(unknown.code(), 2001);
    EXPECT_THAT(unknown["dbg_msg"].text(), HasSubstr("Object not found in NOVI"));
}

TEST_F(References, ALiveDereferenceWatchesTheObjectsOfEveryRequest)
{
    const auto a = saved("host", "a"), b = saved("host", "b");
    const std::vector entries{entry("site", {a, a}), entry("site", {b})};
    EXPECT_EQ(dereference(1, entries)["err_string"], "Unspecified error");

    bob->must("open_object_channel");
    const auto ids = dereference(1, entries)["object"].at(0)["objects"].texts("@live_id");
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids[0], ids[1]);

    for (const auto& [uid, id] : {std::pair(a, ids[0]), std::pair(b, ids[2])})
    {
        alice->update(object("host", uid, uid).with("site", "north"));
        alice->save();
        const auto heard = bob->takeNotifications();
        ASSERT_EQ(heard.size(), 1);
        EXPECT_EQ(heard[0]["liveID"], id);
        EXPECT_EQ(heard[0]["object"]["site"], "north");
    }
}
