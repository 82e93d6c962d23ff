/*
 * Checks how objects are stored, read, refused, deleted and converted, mostly through alice's
 * session. A test builds a Json object, sends it by an update or a command, and compares what
 * comes back with what was sent, or the code with the expected one. Tables of cases drive many of
 * the refusals, and several tests read again after a refusal to see that nothing was changed.
 */
#include "StorageTest.h"

using testing::AllOf;
using testing::HasSubstr;

using Objects = StorageTest;

TEST_F(Objects, ComeBackAsStoredByUidAndByName)
{
    const auto parent = saved("host", "gateway");
    const auto uid = vxCreateUid();
    // In the raw string the \n is a JSON escape, so the comments hold a real line break next to
    // markup and a non-ASCII letter. The repeated tag and the order of the tags must survive too.
    const Json host = Json::parse(vxFormat(R"({"@class":"host", "@uid":"%s", "name":"web1", "comments":" <a> & é\n",
        "rank":"-3", "active":"true", "tags":["b","a","b"], "parent":"%s", "location":{"@class":"location","room":"7"}})",
                                           uid, parent));
    alice->update(host);
    EXPECT_EQ(alice->get(uid), host);

    // Without a uid, the name is looked up in the given table, so host_groups finds nothing below.
    // Lock 2 is asked for, and the reply reports 1.
    const Json byName = about("").with("name", "web1").with("table", "hosts").with("lock", 2);
    const Reply reply = alice->must("get_object", byName);
    EXPECT_EQ(reply.body(), Json::object({{"result_code", 0},
                                          {"object_type", "host"},
                                          {"object", host},
                                          {"message_type", "result"},
                                          {"liveID", ""},
                                          {"lock", 1}}));
    EXPECT_EQ(alice->call("get_object", byName.with("table", "host_groups")).code(), 1002);

    // An update replaces the whole object: members that are not sent, such as rank and tags, are
    // gone afterwards.
    alice->update(object("host", uid, "web2"));
    EXPECT_EQ(alice->get(uid), object("host", uid, "web2"));
}

TEST_F(Objects, MalformedCommandsGetTheirCodes)
{
    const auto uid = saved("host", "web1");
    // Complete as it stands, so that a case which spoils one member gets its code from that
    // member.
    const Json body = about(uid);
    const Json entry = Json::object({{"object_type", "host"}, {"object", object("host", uid, "web1")}});
    const auto batch = [](const Json& only) { return Json::object({{"all_objects", Json::list({only})}}); };
    const Json noClass = body.with("virtual_object_class_name", {});

    // The cases run in turn in one session, so none before the plain get_object may open a
    // channel. A missing all_objects or all_uids is accepted with 0, while one of the wrong type
    // is an error.
    const struct
    {
        const char* subject;
        Json body;
        int code;
    } cases[] = {{"get_object", body.with("uid", "").with("name", "web1"), 2009},
                 {"get_object", body.with("lock", "x"), 2004},
                 {"get_object", body.with("live_object", {}), 2010},
                 {"get_object", body.with("deref_all", ""), 2011},
                 {"get_object", noClass, 2012},
                 {"get_object", body, 2007}, // No channel is open.
                 {"lock_object", body.with("uid", ""), 2001},
                 {"lock_object", noClass, 2012},
                 {"lock_object", body.with("MD5", ""), 2015},
                 {"lock_object", about(vxCreateUid()), 1002},
                 {"unlock_object", body.with("uid", {}), 2001},
                 {"unlock_object", noClass, 2012},
                 {"update_objects", Json::object(), 0},
                 {"update_objects", Json::object({{"all_objects", "web1"}}), 2006},
                 {"update_objects", batch(entry.with("object_type", "")), 2006},
                 {"update_objects", batch(entry.with("unlock", "x")), 2004},
                 {"update_objects", batch(entry.with("object", {})), 2005},
                 {"update_objects", batch(entry.with("object", "text")), 2305},
                 {"update_objects", batch(entry.with("object_type", "nothing")), 7},
                 {"delete_objects", Json::object(), 0},
                 {"delete_objects", Json::object({{"all_uids", uid}}), 2007},
                 {"create_object", noClass, 2012},
                 {"create_object", about("", "nothing"), 2007},
                 {"kick_object_lockers", body.with("uid", ""), 2001},
                 {"kick_object_lockers", noClass, 2012},
                 {"kick_table_lockers", Json::object({{"table", ""}}), 2020},
                 {"where_used", about(""), 2001},
                 {"where_used", about(vxCreateUid()), 2001}};
    for (const auto& [subject, request, code] : cases)
        EXPECT_EQ(alice->call(subject, request).code(), code) << subject << " " << request;
}

TEST_F(Objects, RefusedUpdatesSayWhatIsWrong)
{
    saved("host", "taken");
    const auto uid = vxCreateUid();
    const Json host = object("host", uid, "web1");

    // Each case gives the reply member to look in and a text that it must contain. The last text
    // is empty and fits anything, so that case tests the code alone.
    const struct
    {
        Json object;
        int code;
        const char* member;
        std::string names;
    } cases[] = {{object("core_router", uid, "r1"), 73, "details", "tier"},
                 {host.with("rank", "high"), 9, "dbg_msg", "rank"},
                 {host.with("site", "\x01"), 2305, "dbg_msg", "site"},
                 {host.with("tags", Json::parse(R"(["\u0001"])")), 2305, "dbg_msg", "tags"},
                 {host.with("location", Json::parse(R"({"@class":["host"]})")), 2305, "dbg_msg", "@class"},
                 {host.with("colour", "red"), 8, "dbg_msg", "colour"},
                 {host.with("parent", vxCreateUid()), 70, "details", "parent"},
                 {host.with("name", "taken"), 70, "details", "host 'taken' " + uid},
                 {host.with("@uid", "{abc}"), 70, "details", "{abc}"},
                 {object("orphan", uid, "o1"), 70, "err_string", ""}};
    for (const auto& [refused, code, member, names] : cases)
    {
        const Reply reply = tryUpdate(*alice, refused);
        EXPECT_EQ(reply.code(), code) << reply;
        EXPECT_THAT(reply[member].text(), HasSubstr(names)) << reply;
    }
    EXPECT_FALSE(alice->get(uid).exists());
}

TEST_F(Objects, ABatchWhoseLastEntryFailsChangesNothing)
{
    const auto old = saved("host", "old");
    const auto fresh = vxCreateUid();
    // The third entry has the name of the second under another uid, so the clash lies within the
    // batch itself.
    const Json batch = Client::updateBody(
        {object("host", old, "renamed"), object("host", fresh, "fresh"), object("host", vxCreateUid(), "fresh")});
    EXPECT_EQ(alice->call("update_objects", batch).code(), 70);
    // fresh was never stored, so this removal fails as well and must leave old in place.
    EXPECT_EQ(tryRemove(*alice, {old, fresh}).code(), 1002);

    EXPECT_EQ(alice->get(old), object("host", old, "old"));
    EXPECT_FALSE(alice->get(fresh).exists());
    EXPECT_TRUE(isFree(old));
}

TEST_F(Objects, ARefusedDeletionNeverAnswersZero)
{
    const auto parent = saved("host", "gateway");
    saved("host", "web1", Json::object({{"parent", parent}}));
    const Reply inUse = tryRemove(*alice, {parent});
    EXPECT_EQ(inUse.code(), 1007);
    // The reply must name both the object and the one that refers to it.
    EXPECT_THAT(inUse["details"].text(), AllOf(HasSubstr("gateway"), HasSubstr("web1")));

    EXPECT_EQ(tryRemove(*alice, {saved("bundle", "mute")}).code(), 2007);
}

TEST_F(Objects, AreShownOnlyByClassesThatFitThem)
{
    const auto uid = saved("core_router", "r1", Json::object({{"site", "north"}, {"ports", 8}, {"tier", 1}}));
    const Json whole = alice->get(uid);
    // Asked for as a router, the object still comes back whole, with its own class and tier.
    EXPECT_EQ(alice->must("get_object", about(uid, "router"))["object"], whole);

    const Json view = alice->must("get_object", about(uid, "router_site"))["object"];
    EXPECT_EQ(view, object("router_site", uid, "r1").with("site", "north"));
    // An update through the view touches just what the view has: site changes, while ports and
    // tier stay although they were not sent.
    alice->update(view.with("site", "south"));
    EXPECT_EQ(alice->get(uid), whole.with("site", "south"));

    for (const char* stranger : {"host", "nothing"})
        EXPECT_EQ(alice->call("get_object", about(uid, stranger)).code(), 1002) << stranger;
    EXPECT_EQ(alice->call("get_object", about(uid, "orphan")).code(), 1003);
    EXPECT_EQ(tryUpdate(*alice, object("router_site", saved("host", "web1"), "web1")).code(), 70);

    const auto madeByView = saved("router_site", "r2");
    // An object made through the view can be read back as a router.
    EXPECT_EQ(alice->must("get_object", about(madeByView, "router"))["object"], object("router", madeByView, "r2"));
}

TEST_F(Objects, TriggersDecideWhetherAnUpdateGoesOn)
{
    EXPECT_THAT(callProbe(*alice, "trigger", "some")["dbg_msg"].text(), HasSubstr("Unsupported trigger condition"));
    probe(*alice, "trigger", "any");

    // The rank of the host carries the answer to the trigger. 0 drops the update yet reports
    // success, 2 makes it fail, and 1 and 5 let it through.
    const struct
    {
        int answer;
        bool succeeds, stores;
    } cases[] = {{0, true, false}, {1, true, true}, {2, false, false}, {5, true, true}};
    for (const auto& [answer, succeeds, stores] : cases)
    {
        // The uid doubles as the name, since a repeated name would be refused.
        const auto uid = vxCreateUid();
        EXPECT_EQ(tryUpdate(*alice, object("host", uid, uid).with("rank", answer)).ok(), succeeds) << answer;
        EXPECT_EQ(alice->get(uid).exists(), stores) << answer;
    }
}

TEST_F(Objects, ComponentsStoreThemFromXml)
{
    const auto uid = vxCreateUid();
    const auto xml = vxFormat(R"(<set:root class="host" uid="%s"><name>web1</name></set:root>)", uid);
    EXPECT_EQ(probe(*alice, "update", "host", xml), "done 0");
    EXPECT_EQ(alice->get(uid), object("host", uid, "web1"));
    EXPECT_EQ(probe(*alice, "update", "host", "<unclosed>"), "failed 1004");

    EXPECT_EQ(probe(*alice, "validated_update", "host", xml), "web1");
    // This text is well formed; the missing name is what the validation objects to.
    const auto nameless = vxFormat(R"(<set:root class="host" uid="%s"/>)", uid);
    EXPECT_THAT(callProbe(*alice, "validated_update", "host", nameless)["dbg_msg"].text(),
                HasSubstr("ZEL Object validate method returned with errors"));
}

TEST_F(Objects, ConvertToTheirDatabaseFormWithoutBeingStored)
{
    const auto convert = [&](const Json& source, const Json& more = Json::object({{"is_owned_object", 0}})) {
        // The object type comes from the source's own class, so a case picks the class by its
        // source and sets the remaining members through more.
        return alice->call("convert_object", more.with("object_type", source["@class"]).with("object", source));
    };
    const auto uid = vxCreateUid();
    const Json router = convert(object("router", uid, "r1").with("ports", 8))["object"];
    EXPECT_EQ(router["@table"], "routers");
    EXPECT_EQ(router["ports"], 8);
    EXPECT_FALSE(alice->get(uid).exists());

    // The converted router from above serves as the original to merge into. A router covers ports,
    // so leaving them out removes them; router_site does not, so the 8 is kept.
    const Json onto = Json::object({{"is_owned_object", 0}, {"orig_object", router}, {"object_table", "routers"}});
    EXPECT_FALSE(convert(object("router", uid, "r1"), onto)["object"]["ports"].exists());
    const Json merged = convert(object("router_site", uid, "r1").with("site", "north"), onto)["object"];
    EXPECT_EQ(merged["ports"], 8);
    EXPECT_EQ(merged["site"], "north");

    const Json location = Json::object({{"@class", "location"}, {"room", "7"}});
    EXPECT_EQ(convert(location, Json::object({{"is_owned_object", 1}}))["object"]["room"], "7");

    const Json host = object("host", uid, "web1");
    // The ownership flag is missing here, which is not the same as 0.
    EXPECT_EQ(convert(host, Json::object())["dbg_msg"], "No Owned Property");
    EXPECT_EQ(convert(host, onto.with("object_table", "")).code(), 2006);
    EXPECT_EQ(convert(host.with("rank", "high")).code(), 2311);
    // A host does not fit into routers. With the table changed to hosts the code becomes 2311,
    // while the original is still that of a router.
    EXPECT_EQ(convert(host, onto).code(), 2310);
    const Reply uninitialised = convert(host, onto.with("object_table", "hosts"));
    EXPECT_EQ(uninitialised.code(), 2311);
    EXPECT_TRUE(uninitialised.isFinal());
}
