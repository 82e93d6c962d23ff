/*
 * Tests the conversion between schema objects and stored hosts, in both directions, against a
 * database server. The fixture loads a schema with a class server, views of host and location and
 * a misfit, then opens the default database with the classes read from that same schema, so the
 * schema must be loaded first. Tests turn JSON into an object, convert it with Vxzel2Novix, update
 * the stored form through one class and look at it with showAs through the same or another.
 */
#include "SchemaFixture.h"

#include "db/DatabaseServer.h"
#include "framework/Conversion.h"

using namespace vxzel;
using testing::HasSubstr;

namespace
{

// Written just as show writes it, since one test compares the texts directly: values are strings,
// and the fields stand in the order of output. bytes is the highest unsigned 64-bit number, which
// a signed type could not hold.
constexpr char kHost[] = R"({"@class":"server","@uid":"{00000000-0000-0000-0000-000000000001}","name":"web1",)"
                         R"("site":"","rank":"-3","active":"false","tags":["b","a"],)"
                         R"("parent":"{00000000-0000-0000-0000-000000000002}",)"
                         R"("location":{"@class":"location","room":"1","rack":"2"},"bytes":"18446744073709551615",)"
                         R"("disks":[{"@class":"disk","name":"sda"}]})";

class Conversion : public SchemaFixture
{
protected:
    void SetUp() override
    {
        // card and door show part of host and location. card declares rank as text where the host
        // keeps a number, and misfit declares tags as a single text where the host keeps a list.
        load(classOf("server", "host", fieldOf("bytes", "unum64") + fieldOf("disks", "location", kArray),
                     "vxs:webServiceNames='true'") +
             classOf("disk", "location", fieldOf("name", "string")) +
             classOf("card", "default_static_scheme",
                     fieldOf("rank", "string") + fieldOf("active", "bool") + fieldOf("location", "door"),
                     "vxs:primaryNoviClassName='host'") +
             classOf("door", "tavel_mark_object_base", fieldOf("room", "string"),
                     "vxs:primaryNoviClassName='location'") +
             classOf("misfit", "tavel_mark_object", fieldOf("tags", "string"), "vxs:primaryNoviClassName='host'") +
             classOf("__dynamic-0", "tavel_mark_object_base"));

        server.emplace(CDatabaseSettings{.folder = folder.path(), .classesOf = [this](const std::string&) {
                                             return novi2zel::readDatabaseClasses(schemaPath);
                                         }});
        server->CreateIfMissing(g_szDEFAULT_DATABASE);
        ASSERT_EQ(CNovixServerAdapter::Create(adapter, *server->Open(g_szDEFAULT_DATABASE), server->Connect({})),
                  vxS_OK);
        transaction.Init(adapter.get());
    }

    std::string showAs(const char* className, const novix::CObj& stored) const
    {
        const auto object = client->createBlankObject(className);
        UpdateZelMetaInfo(stored, *object);
        UpdateZelFields(stored, *object);
        return show(object);
    }

    std::optional<CDatabaseServer> server;
    CNovixServerAdapterSP adapter;
    novix::CTransaction transaction;
};

TEST_F(Conversion, TheDatabaseHasTheClassesThatAreNoViews)
{
    const COMISchemaClassMgr classes(novi2zel::readDatabaseClasses(schemaPath));
    // card is a view of host, so the database has no class for it; __dynamic-0 is left out too.
    EXPECT_FALSE(classes.FindClass("card") || classes.FindClass("__dynamic-0"));
    EXPECT_TRUE(classes.FindClass("server")->hasWebServiceNames);
    EXPECT_EQ(classes.FindClass("server")->table, "hosts");
    EXPECT_EQ(classes.FindClass("server")->fields.front().name, "address");

    const auto& subPolicy = classes.FindClass("rule")->fields.back();
    EXPECT_TRUE(subPolicy.isWeak);
    EXPECT_EQ(subPolicy.className, "policy");
    for (const auto& field : classes.FindClass("entity_local_instance")->fields)
        EXPECT_FALSE(field.isWeak) << field.name;
}

TEST_F(Conversion, KeepsEveryValueAndAnUpdateReplacesThemAll)
{
    novix::CObj stored = Vxzel2Novix(transaction, *read("host", kHost));
    EXPECT_EQ(stored.GetField("rank").As<std::int32_t>(), -3);
    EXPECT_EQ(showAs("server", stored), kHost);

    // The update names two fields, and the other values go, rank and location among them; the uid
    // stays.
    UpdateNovixFields(stored, *read("server", R"({"name":"web2","tags":["c"]})"));
    stored.SetAdminInfoValue(sFIELD_TAVELMARK_OBJID, "17");
    EXPECT_EQ(Json::parse(showAs("server", stored)), Json::parse(R"({"@class":"server",
        "@uid":"{00000000-0000-0000-0000-000000000001}","name":"web2",
        "meta_info":{"@class":"tavel_mark_meta_info","tavelmark_objid":"17"},"tags":["c"]})"));
}

TEST_F(Conversion, AViewReadsAndWritesOnlyWhatItShows)
{
    novix::CObj stored = Vxzel2Novix(transaction, *read("host", kHost));
    // The uid is taken out before comparing. rack is missing because door does not show it.
    EXPECT_EQ(Json::parse(showAs("card", stored)).with("@uid", {}), Json::parse(R"({"@class":"card","name":"web1",
        "rank":"-3","active":"false","location":{"@class":"door","room":"1"}})"));

    // active is shown by the card but not given, so it is cleared; rack is hidden by the door and
    // keeps its 2.
    UpdateFromVxzelToNovix(stored,
                           *read("card", R"({"name":"web1","rank":"4","ToolTip":"x","location":{"room":"9"}})"));
    EXPECT_EQ(Json::parse(showAs("server", stored)),
              Json::parse(kHost)
                  .with("rank", 4)
                  .with("active", {})
                  .with("location", Json::parse(R"({"@class":"location","room":"9","rack":"2"})")));
}

TEST_F(Conversion, WhatDoesNotFitIsRefusedByName)
{
    novix::CObj stored = Vxzel2Novix(transaction, *read("host", kHost));
    EXPECT_THAT(refusalOf([&] { showAs("misfit", stored); }), HasSubstr("'tags'"));
    EXPECT_THAT(refusalOf([&] { UpdateFromVxzelToNovix(stored, *read("misfit", "{}")); }), HasSubstr("'tags'"));
    // x is valid text for the card; it fails when the stored host needs a number.
    EXPECT_THAT(refusalOf([&] { UpdateFromVxzelToNovix(stored, *read("card", R"({"rank":"x"})")); }),
                HasSubstr("'rank'"));
    EXPECT_THAT(refusalOf([&] { UpdateFromVxzelToNovix(stored, *read("rule", "{}")); }), HasSubstr("'rule'"));
    // The update wants an object of the stored class: a plain host, the base of server, is not
    // enough.
    EXPECT_THAT(refusalOf([&] { UpdateNovixFields(stored, *read("host", "{}")); }), HasSubstr("'server'"));
}

} // namespace
