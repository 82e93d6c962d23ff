/*
 * Checks what an object keeps and when it is refused on its way between a client's transaction and
 * the server's storage. The tests put objects into a transaction, save, and read them back by uid,
 * name or condition. Uids come from names through uidOf, so a test can refer to a target before
 * storing it, or without doing so. Where a second client takes part, its saves must show in what
 * the first one reads next. Refusals are compared as a CNovixException or as the status from
 * failureOf.
 */
#include "Fixture.h"

using namespace novix;
using namespace std::string_literals;
using testing::HasSubstr;

namespace
{

class Objects : public DatabaseTest
{
protected:
    // Asks for the referrals to the named object as ann's session sees them, unsaved changes
    // included. Each becomes one text such as "web reference 0", so a test compares the whole
    // list, order included.
    Names referralsOf(const std::string& name)
    {
        CSrvRefObj reference;
        CkrsetSP referenceSet;
        INOVISharedResult referrals;
        reference.Init(ann.get(name).GetNoviObject());
        reference.Serialize(referenceSet);
        EXPECT_EQ(NOVISrvObj_GetReferrals(*ann.database, ann.clientSet, *referenceSet, referrals), vxS_OK);

        Names descriptions;
        for (const auto& referral : referrals)
        {
            const CObj record(referral);
            descriptions.push_back(record.GetField(g_szNOVI_REFERRAL_OBJECT).As<CRef>().name + " " +
                                   record.GetField(g_szNOVI_REFERRAL_TYPE).ToString() + " " +
                                   record.GetField(g_szNOVI_LAST_ELEMENT).ToString());
        }
        return descriptions;
    }

    Client ann{*server, "ann"};
};

/// Locations hold references too, and printers share the table of hosts, with a text for a parent.
class ObjectsOfManyShapes : public DatabaseTest
{
protected:
    // The classes are changed before the restart, and each test makes its own client in its body,
    // so its session starts with these classes.
    ObjectsOfManyShapes()
    {
        for (auto& definition : classes)
            if (definition.name == "location")
            {
                definition.fields.push_back(
                    {.name = "switch", .type = EFieldValueType::Reference, .className = "host"});
                definition.fields.push_back(
                    {.name = "spares", .type = EFieldValueType::Reference, .isContainer = true});
            }
        classes.push_back({"printer", "", "hosts", false, {{"parent"}}});
        restart();
    }
};

} // namespace

TEST_F(Objects, KeepEveryValueThroughStorageAndTheirRecordSet)
{
    const std::string text = " <a b='c'>\"\r\n\t\xC3\xA9\xF0\x9F\x99\x82 " + std::string(20000, '&');
    // Values at the edge of what fields hold: the lowest int, all 64 bits set, an empty string, a
    // container with a duplicate and an empty item, and a reference to the very object being put.
    ann.put("host", "web",
            {{"site", ""s},
             {"comments", text},
             {"rank", INT32_MIN},
             {"size", ~std::uint64_t{0}},
             {"tags", CCont{"b"s, ""s, "b"s}},
             {"parent", refTo("web")},
             {"location", ann.make("location", "", {{"inner", ann.make("location", "", {{"room", "r"s}})}})}});
    ASSERT_EQ(ann.save(), vxS_OK);

    const auto copy = vxMake<CSrvObj>();
    const auto& schema = ann.database->GetClassManager();
    EXPECT_EQ(copy->Init(schema, *ann.get("web").GetObjectSet(), "groups"), NOVI_E_INVALID);
    ASSERT_EQ(copy->Init(schema, *ann.get("web").GetObjectSet(), "hosts"), vxS_OK);

    const CObj web(copy);
    EXPECT_EQ(web.GetName() + web.GetObjectUid() + web.GetTableName(), "web" + uidOf("web") + "hosts");
    EXPECT_TRUE(web.HasField("site"));
    EXPECT_FALSE(web.HasField("active"));
    EXPECT_EQ(web.GetField("comments").As<std::string>(), text);
    EXPECT_EQ(web.GetField("rank").As<std::int32_t>(), INT32_MIN);
    EXPECT_EQ(web.GetField("size").As<std::uint64_t>(), ~std::uint64_t{0});
    EXPECT_EQ(web.GetField("tags").As<CCont>().size(), 3U);
    EXPECT_EQ(web.GetField("parent").ToString(), uidOf("web"));
    EXPECT_EQ(web.GetField("location").As<CObj>().GetField("inner").As<CObj>().GetField("room").ToString(), "r");
    // The path goes one inner deeper than the stored value, so the definition must come from the
    // class and not from the object's contents.
    EXPECT_EQ(copy->GetFieldDefinition("location\\inner\\inner\\room")->name, "room");
}

TEST_F(Objects, AreThePrivateCopiesOfWhoeverHoldsThem)
{
    // Rank is 1 when the object is handed over. Setting 2 on the handle kept here and 3 on one
    // just read must leave the transaction's object alone, so the last read still gives 1.
    CObj written = ann.make("host", "web", {{"rank", 1}});
    ann.transaction.updateObject(written);
    written.SetField("rank", 2);
    ann.get("web").SetField("rank", 3);
    EXPECT_EQ(ann.get("web").GetField("rank").ToString(), "1");
}

TEST_F(Objects, ThatBreakARuleAreRefusedByNameAndNotStored)
{
    ann.put("group", "kept");
    ASSERT_EQ(ann.save(), vxS_OK);
    ann.put("gateway", "gate");
    ann.put("host", "web");
    ann.put("group", "all", {{"exit", refTo("gate")}});
    // Changes the object between making and updating it, to reach states such as a uid that does
    // not belong to the name.
    const auto putChanged = [&](const std::function<void(CObj&)>& change) {
        CObj object = ann.make("host", "new");
        change(object);
        ann.transaction.updateObject(object);
    };
    CObj deep = ann.make("location", "");
    // A hundred rounds wrap the first location, which gives 101 nested levels, more than an object
    // may hold.
    for (int i = 0; i < 100; ++i)
        deep = ann.make("location", "", {{"inner", deep}});

    // Each case is the work to try, the code it must fail with and a text the message must
    // contain. An object with an empty name is reported by its uid.
    const std::tuple<std::function<void()>, vxStatus, std::string> cases[] = {
        {[&] { ann.put("printer", "new"); }, NOVI_E_INVALID, "printer"},
        {[&] { ann.put("location", "new"); }, NOVI_E_INVALID, "location"},
        {[&] {
             ann.put("host", "new", {{"colour", "red"s}});
         },
         NOVI_E_INVALID, "colour"},
        {[&] {
             ann.put("host", "new", {{"rank", "1"s}});
         },
         NOVI_E_INVALID, "rank"},
        {[&] {
             ann.put("host", "new", {{"tags", "a"s}});
         },
         NOVI_E_INVALID, "tags"},
        {[&] {
             ann.put("host", "new", {{"tags", CCont{1}}});
         },
         NOVI_E_INVALID, "tags"},
        {[&] {
             ann.put("host", "new", {{"site", "\xFF"s}});
         },
         NOVI_E_INVALID, "site"},
        {[&] {
             ann.put("host", "new", {{"location", ann.make("group", "")}});
         },
         NOVI_E_INVALID, "group"},
        {[&] {
             ann.put("host", "new", {{"location", deep}});
         },
         NOVI_E_INVALID, "location"},
        {[&] {
             ann.put("host", "new", {{"parent", CRef{.uid = "web"}}});
         },
         NOVI_E_INVALID, "web"},
        {[&] { putChanged([](CObj& o) { o.SetObjectUid("{abc}"); }); }, NOVI_E_INVALID, "{abc}"},
        {[&] { putChanged([](CObj& o) { o.SetName(""); }); }, NOVI_E_INVALID, uidOf("new")},
        {[&] { putChanged([](CObj& o) { o.SetName("web"); }); }, NOVI_E_DUPLICATE_NAME, "web"},
        {[&] { ann.put("group", "web"); }, NOVI_E_INVALID, "groups"},
        {[&] {
             ann.put("host", "new", {{"peers", CCont{refTo("x")}}});
         },
         NOVI_E_BROKEN_REFERENCE, uidOf("x")},
        {[&] {
             // This target exists but is a group, which parent does not accept. It is known only
             // to the transaction, whereas kept in the next case is saved.
             ann.put("host", "new", {{"parent", refTo("all")}});
         },
         NOVI_E_BROKEN_REFERENCE, "parent"},
        {[&] {
             ann.put("host", "new", {{"parent", refTo("kept")}});
         },
         NOVI_E_BROKEN_REFERENCE, "'kept' " + uidOf("kept") + " is a group"},
        {[&] { ann.put("host", "gate"); }, NOVI_E_BROKEN_REFERENCE, "exit"},
        {[&] { ann.transaction.updateObject(CObj::NewRow()); }, NOVI_E_INVALID, "class"},
    };
    for (const auto& [work, code, named] : cases)
        EXPECT_THAT(work, testing::Throws<CNovixException>(
                              testing::AllOf(testing::Property(&CNovixException::GetCode, code),
                                             testing::Property(&CNovixException::ToString, HasSubstr(named)))));
    // No refused object shows up here, and gate still stands, although one case tried to put a
    // host over it while the exit of all refers to it.
    EXPECT_EQ(ann.select(""), (Names{"gate", "web"}));
    EXPECT_EQ(holderOf(uidOf("new")), "");

    // Removing web does not free its uid for another table within the same transaction: a group of
    // that name would carry the uid of the removed host.
    ann.remove("web");
    EXPECT_EQ(failureOf([&] { ann.put("group", "web"); }), NOVI_E_INVALID);
}

TEST_F(Objects, AreCheckedAgainstTheTargetsOfTheirReferencesAsTheyWereSavedLast)
{
    // Each save of another session changes the target after this one has checked a reference to it.
    Client bob{*server, "bob"};
    bob.put("gateway", "gate");
    ASSERT_EQ(bob.save(), vxS_OK);
    ann.put("group", "first", {{"exit", refTo("gate")}});

    // The same name gives the same uid, so this turns the gateway into a host under a reference
    // that ann has already checked.
    bob.put("host", "gate");
    ASSERT_EQ(bob.save(), vxS_OK);
    EXPECT_THAT(
        [&] {
            ann.put("group", "second", {{"exit", refTo("gate")}});
        },
        testing::Throws<CNovixException>(testing::Property(&CNovixException::ToString, HasSubstr("is a host"))));

    bob.put("gateway", "gate");
    ASSERT_EQ(bob.save(), vxS_OK);
    ann.put("group", "third", {{"exit", refTo("gate")}});
    // The groups that ann put are still unsaved, so they do not keep bob from removing the gate.
    bob.remove("gate");
    ASSERT_EQ(bob.save(), vxS_OK);
    EXPECT_THAT(
        [&] {
            ann.put("group", "fourth", {{"exit", refTo("gate")}});
        },
        testing::Throws<CNovixException>(
            testing::Property(&CNovixException::ToString, HasSubstr("which does not exist"))));
}

TEST_F(Objects, KnowWhoRefersToThem)
{
    ann.put("gateway", "gate");
    ann.put("host", "web", {{"parent", refTo("gate")}, {"peers", CCont{refTo("gate"), refTo("web")}}});
    ann.put("host", "old", {{"parent", refTo("gate")}});
    ann.save();
    // Put after the save, all is only in the transaction, and old is removed only there. Both must
    // count: all and web give two referrals each, one from each field, and old gives none.
    ann.put("group", "all", {{"members", CCont{refTo("gate")}}, {"exit", refTo("gate")}});
    ann.remove("old");
    EXPECT_EQ(referralsOf("gate"), (Names{"all member 1", "all member 0", "web reference 0", "web member 0"}));

    // With web gone, all is the only object that refers to gate. Its two fields do not block the
    // removal but lose the reference, and with no value left they are gone.
    ann.remove("web");
    ann.remove("gate");
    ASSERT_EQ(ann.save(), vxS_OK);
    EXPECT_FALSE(ann.get("all").HasField("members"));
    EXPECT_FALSE(ann.get("all").HasField("exit"));
}

TEST_F(ObjectsOfManyShapes, KeepTheTargetsOfTheirOwnedObjectsButNotThoseOfTextsInTheirFields)
{
    Client ann(*server, "ann");
    ann.put("host", "switch");
    ann.put("host", "spare");
    ann.put("host", "top");
    const CObj inner = ann.make("location", "", {{"switch", refTo("switch")}, {"spares", CCont{refTo("spare")}}});
    ann.put("host", "web", {{"location", ann.make("location", "", {{"inner", inner}})}});
    ann.put("printer", "printer", {{"parent", uidOf("top")}});
    ASSERT_EQ(ann.save(), vxS_OK);

    // The single reference prevents the removal of its target, while the container gives up its
    // item. The printer's text is no reference although it spells the uid of top, so top can go
    // and the text stays.
    EXPECT_EQ(failureOf([&] { ann.remove("switch"); }), NOVI_E_BROKEN_REFERENCE);
    ann.remove("spare");
    ann.remove("top");
    ASSERT_EQ(ann.save(), vxS_OK);
    const CObj location = ann.get("web").GetField("location").As<CObj>().GetField("inner").As<CObj>();
    EXPECT_TRUE(location.HasField("switch"));
    EXPECT_FALSE(location.HasField("spares"));
    EXPECT_EQ(ann.get("printer").GetField("parent").ToString(), uidOf("top"));
}

TEST_F(Objects, AreFoundOnceSavedAfterBeingLookedForInVain)
{
    Client bob{*server, "bob"};
    // Two misses come before each save, so a miss that is remembered has to give way, whether the
    // other session saves or ann's own does.
    for (Client* saver : {&bob, &ann})
    {
        const std::string name = saver == &ann ? "own" : "theirs";
        SCOPED_TRACE(name);
        CObj found;
        ASSERT_FALSE(ann.transaction.FindByUid(found, uidOf(name)));
        ASSERT_FALSE(ann.transaction.FindByUid(found, uidOf(name)));
        saver->put("host", name);
        ASSERT_EQ(saver->save(), vxS_OK);
        EXPECT_TRUE(ann.transaction.FindByUid(found, uidOf(name)));
        EXPECT_TRUE(bob.transaction.FindByUid(found, uidOf(name)));
    }
}

TEST_F(Objects, AreFoundByUidAndNameWhileTheFileGrowsManyTimesOver)
{
    const auto named = [&](const std::string& name, const std::string& uidText) {
        CObj object = ann.make("host", name);
        object.SetObjectUid(uidOf(uidText));
        return object;
    };
    constexpr int kBatch = 6000;
    // Four rounds of 6000 hosts, saved one after another. Each looks up the very first host and
    // both ends of the new batch: in the second round h0, h6000 and h11999.
    for (int first = 0; first < 4 * kBatch; first += kBatch)
    {
        for (int i = first; i < first + kBatch; ++i)
            ann.put("host", "h" + std::to_string(i));
        ASSERT_EQ(ann.save(), vxS_OK);
        for (const int i : {0, first, first + kBatch - 1})
        {
            const std::string name = "h" + std::to_string(i);
            CObj found;
            EXPECT_TRUE(ann.transaction.FindByUid(found, uidOf(name))) << name;
            // A taken name offered with a fresh uid can only be refused if the lookup by name
            // finds the stored host.
            EXPECT_EQ(failureOf([&] { ann.transaction.updateObject(named(name, "new " + name)); }),
                      NOVI_E_DUPLICATE_NAME)
                << name;
        }
    }

    CObj renamed = ann.get("h1");
    renamed.SetName("renamed");
    ann.transaction.updateObject(renamed);
    ASSERT_EQ(ann.save(), vxS_OK);
    EXPECT_EQ(failureOf([&] { ann.transaction.updateObject(named("renamed", "another")); }), NOVI_E_DUPLICATE_NAME);
    ann.transaction.updateObject(named("h1", "another"));
    EXPECT_EQ(ann.save(), vxS_OK);
}

TEST_F(Objects, AreReadAsLastSavedThoughReadJustBefore)
{
    Client bob{*server, "bob"};
    ann.put("host", "web", {{"site", "paris"s}});
    ASSERT_EQ(ann.save(), vxS_OK);
    // An empty site stands for deletion. The site read before the change is paris, then rome, then
    // oslo, and a select by that old value must come back empty.
    for (const auto& [saver, site] : {std::pair{&bob, "rome"}, {&ann, "oslo"}, {&bob, ""}})
    {
        SCOPED_TRACE(site);
        const std::string before = ann.get("web").GetField("site").ToString();
        CObj web = saver->get("web");
        if (*site)
        {
            web.SetField("site", std::string(site));
            saver->transaction.updateObject(web);
        }
        else
            saver->transaction.Delete(web);
        ASSERT_EQ(saver->save(), vxS_OK);

        EXPECT_THAT(ann.select("site = '" + before + "'"), testing::IsEmpty());
        for (Client* reader : {&ann, &bob})
        {
            CObj found;
            ASSERT_EQ(reader->transaction.FindByUid(found, uidOf("web")), *site != 0);
            if (*site)
            {
                EXPECT_EQ(found.GetField("site").ToString(), site);
            }
        }
        if (*site)
        {
            EXPECT_EQ(ann.select("site = '" + std::string(site) + "'"), Names{"web"});
        }
    }
}

TEST_F(Objects, AreFoundByNameInTheirTableAsLastSavedThoughReadJustBefore)
{
    Client bob{*server, "bob"};
    ann.put("host", "web");
    ASSERT_EQ(ann.save(), vxS_OK);
    CObj found;
    // Reads web first, so that the lookup by name follows a fresh read. That read still works once
    // the name is www, as the uid stays the same.
    const auto findByName = [&](const char* table, const char* name) {
        ann.get("web");
        return failureOf([&] { ann.transaction.Get(found, table, name); });
    };

    EXPECT_EQ(findByName("hosts", "web"), vxS_OK);
    EXPECT_EQ(findByName("groups", "web"), NOVI_E_NOT_FOUND);
    CObj web = ann.make("host", "");
    web.SetObjectUid(uidOf("other"));
    web.SetName("web");
    EXPECT_EQ(failureOf([&] { ann.transaction.updateObject(web); }), NOVI_E_DUPLICATE_NAME);

    // ann reads web here and not again before the next Get, so the lookup by name must notice
    // bob's rename without help.
    ann.get("web");
    web = bob.get("web");
    web.SetName("www");
    bob.transaction.updateObject(web);
    ASSERT_EQ(bob.save(), vxS_OK);
    EXPECT_EQ(failureOf([&] { ann.transaction.Get(found, "hosts", "web"); }), NOVI_E_NOT_FOUND);
    EXPECT_EQ(findByName("hosts", "www"), vxS_OK);
}

TEST_F(ObjectsOfManyShapes, GiveAFinderOfAFieldWhatTheyGiveByItsName)
{
    Client ann(*server, "ann");
    ann.put("host", "top", {{"site", "north"s}});
    ann.put("host", "web", {{"parent", refTo("top")}});
    ann.put("printer", "printer", {{"parent", "a text"s}});
    ASSERT_EQ(ann.save(), vxS_OK);
    CObj row = CObj::NewRow();
    row.SetField("parent", "a row's"s);
    // A row of a group is a copy of a host, whose fields are then the row's own.
    CObj group;
    auto groups = ann.transaction.Query({{{.table = "hosts", .groupPaths = {"site"}, .counted = true}}});
    groups.GetNext(group);
    group.SetField("parent", "a group's"s);
    CObj partial;
    auto sites = ann.transaction.Query(
        {{{.table = "hosts", .condition = "name = 'web'", .fields = std::vector<std::string>{"site"}}}});
    sites.GetNext(partial);
    ASSERT_TRUE(partial.IsPartial());

    // The field stands at another place in each class, and some have none: the finder follows each object's own.
    CFieldFinder parent("parent");
    // Printer and web come up again at the end, after objects of other classes, so a place
    // remembered for one class must not be used for the next.
    for (const CObj& object : {ann.get("web"), ann.get("printer"), ann.get("top"), group, ann.make("location", ""), row,
                               CObj::NewRow(), ann.get("printer"), ann.get("web")})
    {
        SCOPED_TRACE(object.GetName());
        const CFieldValue& found = parent.Of(object);
        // Comparing addresses proves that both ways give the very same value, also for objects
        // that have no parent at all.
        EXPECT_EQ(&found, &object.GetField("parent"));
    }
    // The partial copy of web was read with site alone. Its parent is set in storage, so both ways
    // must refuse rather than report a missing value.
    EXPECT_EQ(failureOf([&] { parent.Of(partial); }), NOVI_E_INVALID);
    EXPECT_EQ(failureOf([&] { partial.GetField("parent"); }), NOVI_E_INVALID);
}

TEST_F(Objects, KeepTheirUidForTheOtherHandlesWhenOneTakesIt)
{
    ann.put("host", "web");
    ASSERT_EQ(ann.save(), vxS_OK);
    CObj web = ann.get("web");
    CObj other = web;
    // Taking the uid through an rvalue leaves web null. The other handle must keep its uid, and
    // taking it from there must not reach the stored object either.
    EXPECT_EQ(std::move(web).TakeObjectUid(), uidOf("web"));
    EXPECT_TRUE(web.IsNull());
    EXPECT_EQ(other.GetObjectUid(), uidOf("web"));
    EXPECT_EQ(std::move(other).TakeObjectUid(), uidOf("web"));
    EXPECT_EQ(ann.get("web").GetObjectUid(), uidOf("web"));
}
