/*
 * Checks, with several clients on one daemon, who gets a lock, what it covers and when it ends.
 * Locks come from lock_object, from updates not yet saved and from an exclusive connection; they
 * end by an unlock, a save, a rollback or a kick. Bundles show how a lock spreads to the hosts
 * named in their parts, and isFree or another client's request shows whether it is gone.
 */
#include "StorageTest.h"

using testing::HasSubstr;

namespace
{

class Locks : public StorageTest
{
protected:
    std::string savedBundle(const std::string& name, const std::vector<std::string>& parts)
    {
        return saved("bundle", name, Json::object({{"parts", parts}}));
    }
};

} // namespace

TEST_F(Locks, KeepOthersOutAndNameTheirHolder)
{
    const auto uid = saved("host", "web1");
    alice->must("open_object_channel");
    alice->must("get_object", about(uid).with("lock", 1));
    EXPECT_TRUE(isFree(uid));

    alice->must("lock_object", about(uid));
    // The three requests are sent while alice holds the lock. A refused update answers 70 where a
    // lock or a removal answers 1005, but the details name the holder in each case.
    const std::pair<Reply, int> refusals[] = {{bob->call("lock_object", about(uid)), 1005},
                                              {tryRemove(*bob, {uid}), 1005},
                                              {tryUpdate(*bob, object("host", uid, "mine")), 70}};
    for (const auto& [reply, code] : refusals)
    {
        EXPECT_EQ(reply.code(), code) << reply;
        EXPECT_THAT(reply["details"].text(), namesTheHolder()) << reply;
    }
    EXPECT_EQ(bob->call("unlock_object", about(uid)).code(), 2007);
    EXPECT_EQ(probe(*bob, "fetch", uid, "1"), "failed 1005");
    // In mode 2 the fetch goes through and merely reports 1005, where mode 1 fails. Once the
    // object is free, the same call takes the lock for bob.
    EXPECT_EQ(probe(*bob, "fetch", uid, "2"), "done 1005");

    alice->must("unlock_object", about(uid));
    EXPECT_EQ(probe(*bob, "fetch", uid, "2"), "done 0, locked");
    EXPECT_FALSE(isFree(uid));
}

TEST_F(Locks, ASecondWriterWaitsForTheFirstToSave)
{
    const auto uid = saved("host", "web1");
    alice->update(object("host", uid, "first"));
    // No lock_object was sent: the unsaved update alone holds the object, and the same request
    // passes after the save.
    EXPECT_THAT(tryUpdate(*bob, object("host", uid, "second"))["details"].text(), namesTheHolder());
    alice->save();
    EXPECT_EQ(tryUpdate(*bob, object("host", uid, "second")).code(), 0);
}

TEST_F(Locks, AnUpdateReleasesTheLockUnlessToldToKeepIt)
{
    const auto old = saved("host", "old");
    for (const char* unlock : {"0", "1"})
        for (const auto& uid : {old, vxCreateUid()})
        {
            const Json entry =
                Json::object({{"object_type", "host"}, {"unlock", unlock}, {"object", object("host", uid, uid)}});
            alice->must("update_objects", Json::object({{"all_objects", Json::list({entry})}}));
            // unlock_object succeeds just when the lock is still there, so it must work after "0"
            // and fail after "1". A failure that prints 01 means unlock 0 on the saved host.
            EXPECT_EQ(alice->call("unlock_object", about(uid)).ok(), *unlock == '0') << unlock << (uid == old);
        }
}

TEST_F(Locks, CoverEveryDependentOrNone)
{
    const auto a = saved("host", "a"), b = saved("host", "b"), c = saved("host", "c");
    // a is named twice, which must upset neither the lock nor the unlock.
    const auto bundle = savedBundle("abc", {a, b, a, c});

    bob->must("lock_object", about(c));
    EXPECT_EQ(alice->call("lock_object", about(bundle)).code(), 1005);
    bob->must("unlock_object", about(c));
    // The lock failed because of c, so whatever it took before that must have been given back.
    for (const auto& uid : {bundle, a, b})
        EXPECT_TRUE(isFree(uid));

    alice->must("lock_object", about(bundle));
    for (const auto& uid : {a, b, c})
        EXPECT_FALSE(isFree(uid));
    alice->must("unlock_object", about(bundle));
    EXPECT_TRUE(isFree(bundle));
}

TEST_F(Locks, AnUpdateThatKeepsTheLockHoldsEveryDependent)
{
    const auto a = saved("host", "a"), b = saved("host", "b");
    // One bundle exists with a alone and gains b, the other is new. Both passes use the same
    // hosts, so the unlock in the first must free them for the second.
    for (const auto& uid : {savedBundle("old", {a}), vxCreateUid()})
    {
        const Json bundle = object("bundle", uid, uid).with("parts", Json::list({a, b}));
        const Json entry = Json::object({{"object_type", "bundle"}, {"unlock", "0"}, {"object", bundle}});
        alice->must("update_objects", Json::object({{"all_objects", Json::list({entry})}}));
        EXPECT_FALSE(isFree(a));
        EXPECT_FALSE(isFree(b));

        const Reply unlocked = alice->call("unlock_object", about(uid));
        EXPECT_EQ(unlocked.code(), 0) << unlocked;
        EXPECT_TRUE(isFree(a));
        EXPECT_TRUE(isFree(b));
    }

    const auto held = savedBundle("held", {a});
    bob->must("lock_object", about(b));
    const Json entry = Json::object({{"object_type", "bundle"},
                                     {"unlock", "0"},
                                     {"object", object("bundle", held, "held").with("parts", Json::list({a, b}))}});
    const Reply refused = alice->call("update_objects", Json::object({{"all_objects", Json::list({entry})}}));
    EXPECT_EQ(refused.code(), 70) << refused;
    // The refusal over b undoes the rest: the old parts stay stored, and neither the bundle nor a
    // remains locked.
    EXPECT_EQ(alice->get(held)["parts"].texts(), std::vector<std::string>{a});
    EXPECT_TRUE(isFree(held));
    EXPECT_TRUE(isFree(a));
}

TEST_F(Locks, AnUpdateReleasesOnlyWhatTheSessionHeld)
{
    const auto a = saved("host", "a"), b = saved("host", "b");
    const auto bundle = savedBundle("ab", {a, b});
    const Json renamed = object("bundle", bundle, "renamed").with("parts", Json::list({a, b}));

    bob->must("lock_object", about(b));
    // Succeeds although bob holds b: an update that does not keep its lock is not stopped by a
    // part held elsewhere.
    alice->update(renamed);
    EXPECT_TRUE(isFree(a));
    bob->must("unlock_object", about(b));

    alice->must("lock_object", about(bundle));
    alice->update(renamed.with("name", "again"));
    EXPECT_TRUE(isFree(a));
    EXPECT_TRUE(isFree(b));
}

TEST_F(Locks, AnUnlockReleasesEveryDependentThatTheLockTook)
{
    const auto h0 = saved("host", "h0"), h1 = saved("host", "h1"), h2 = saved("host", "h2");
    const auto keepLocked = [&](const std::string& uid, const std::vector<std::string>& parts) {
        const Json bundle = object("bundle", uid, uid).with("parts", Json(parts));
        const Json entry = Json::object({{"object_type", "bundle"}, {"unlock", "0"}, {"object", bundle}});
        alice->must("update_objects", Json::object({{"all_objects", Json::list({entry})}}));
    };
    // Locked, or kept locked by an update, and then kept locked by an update that names other parts.
    for (const bool lockFirst : {true, false})
    {
        const auto bundle = savedBundle(lockFirst ? "locked" : "updated", {h0, h1});
        if (lockFirst)
            alice->must("lock_object", about(bundle));
        else
            keepLocked(bundle, {h0, h1});
        // The bundle now names h2 alone while h0 and h1 are still locked from before, so an unlock
        // that went by the current parts would leave those two behind.
        keepLocked(bundle, {h2});
        alice->must("unlock_object", about(bundle));
        for (const auto& uid : {h0, h1, h2})
            EXPECT_EQ(bob->call("lock_object", about(uid)).code(), 0) << lockFirst;
        // Drops bob's locks and alice's unsaved update, as the next pass needs the same three
        // hosts.
        bob->must("rollback_session");
        alice->must("rollback_session");
    }

    // A save releases what the lock took, and a later lock of the object takes only what it names then.
    const auto bundle = savedBundle("saved", {h0});
    alice->must("lock_object", about(bundle));
    keepLocked(bundle, {h1});
    alice->save();
    // alice holds h0 in its own right here. The bundle's second lock takes h1, so its unlock must
    // leave h0 alone; a record left over from the first lock would release it.
    alice->must("lock_object", about(h0));
    alice->must("lock_object", about(bundle));
    alice->must("unlock_object", about(bundle));
    EXPECT_FALSE(isFree(h0));
    EXPECT_TRUE(isFree(h1));
}

TEST_F(Locks, AreTakenAndReleasedOneStepAtATime)
{
    const auto a = saved("host", "a"), b = saved("host", "b");
    const auto bundle = savedBundle("ab", {a, b});
    // The answer has one mark per step, with ! on the step that completes a lock or an unlock. A
    // host takes two steps to lock and three to unlock, this bundle of two hosts four and four.
    EXPECT_EQ(probe(*alice, "steps", a, "lluuu"), ".!..!");
    EXPECT_EQ(probe(*alice, "steps", bundle, "lllluuuu"), "...!...!");
    // Capitals turn back what is under way: two l and three L leave the bundle free, while further
    // down two u and three U leave it locked.
    EXPECT_EQ(probe(*alice, "steps", bundle, "llLLL"), "....!");
    EXPECT_TRUE(isFree(bundle));

    EXPECT_EQ(probe(*alice, "steps", bundle, "lllluuUUU"), "...!....!");
    EXPECT_FALSE(isFree(b));
    EXPECT_EQ(probe(*alice, "steps", a, "lluUU"), ".!..!");
    EXPECT_FALSE(isFree(a));
    EXPECT_THAT(callProbe(*alice, "steps", bundle, "lu")["dbg_msg"].text(), HasSubstr("built for Lock"));
    EXPECT_THAT(callProbe(*alice, "steps", bundle, "ul")["dbg_msg"].text(), HasSubstr("built for UnLock"));
}

TEST_F(Locks, ALockingQueryThatFailsFreesItsRowsAndReportsItsOwnError)
{
    const auto shared = saved("host", "shared");
    // The two free bundles share a part, so both rows need the same host, and the failure over the
    // third must leave it released.
    const auto first = savedBundle("a", {shared}), second = savedBundle("b", {shared}), held = savedBundle("c", {});
    bob->must("lock_object", about(held));

    const Reply reply = alice->call(
        "query", Json::object({{"query_string", "SELECT * AS bundle FROM bundles"}, {"query_read_only", 0}}));
    EXPECT_FALSE(reply.ok());
    EXPECT_THAT(reply.line.dump(), HasSubstr("Failed to Lock object"));
    EXPECT_TRUE(isFree(first));
    EXPECT_TRUE(isFree(second));
}

TEST_F(Locks, AKickEndsEveryHolderButNeverTheCaller)
{
    const auto a = saved("host", "a"), b = saved("host", "b"), c = saved("host", "c");
    const auto bundle = savedBundle("abc", {a, b, c});
    EXPECT_EQ(alice->call("kick_object_lockers", about(bundle)).code(), 0);

    Client carol(daemon);
    bob->must("lock_object", about(a));
    bob->update(object("host", b, "drafted"));
    carol.must("lock_object", about(c));
    // A caller who is a holder is refused: bob holds the object itself, carol just a dependent of
    // the bundle.
    EXPECT_THAT(bob->call("kick_object_lockers", about(a))["dbg_msg"].text(), HasSubstr("the primary object"));
    EXPECT_EQ(carol.call("kick_object_lockers", about(bundle)).code(), 2019);
    EXPECT_EQ(probe(*alice, "kick", bundle, "1"), "failed 2019, 0 tried");
    EXPECT_EQ(probe(*alice, "kick", bundle, "2"), "failed 2007, 1 tried");
    // Still answered, and with the draft, so none of the failed kicks ended bob's session.
    EXPECT_EQ(bob->get(b)["name"], "drafted");

    EXPECT_EQ(alice->call("kick_object_lockers", about(bundle)).code(), 0);
    bob->awaitClose();
    carol.awaitClose();
    EXPECT_TRUE(isFree(bundle));
    // bob's draft was never saved and went with the session.
    EXPECT_EQ(alice->get(b)["name"], "b");
}

TEST_F(Locks, AnExclusiveConnectionLocksEveryTableUntilItIsKicked)
{
    const Json hosts = Json::object({{"table", "hosts"}});
    EXPECT_EQ(alice->call("kick_table_lockers", hosts).code(), 0);
    Client owner(daemon, "exclusive");
    const auto uid = owner.create("host", Json::object({{"name", "web1"}}));
    EXPECT_TRUE(alice->get(uid).exists());

    const Reply refused = alice->call("create_object", about("", "host"));
    EXPECT_EQ(refused.code(), 1005);
    EXPECT_THAT(refused["details"].text(), namesTheHolder());
    EXPECT_EQ(refused["dbg_msg"], "Table hosts is Locked (Global Lock)");
    // A location can still be created under the exclusive connection, unlike a host.
    EXPECT_EQ(alice->call("create_object", about("", "location")).code(), 0);
    EXPECT_THAT(tryUpdate(*alice, object("host", vxCreateUid(), "web2"))["details"].text(), namesTheHolder());
    EXPECT_EQ(tryUpdate(owner, object("host", uid, "web3")).code(), 0);
    EXPECT_EQ(owner.call("kick_table_lockers", hosts).code(), 2019);

    EXPECT_EQ(alice->call("kick_table_lockers", hosts).code(), 0);
    owner.awaitClose();
    EXPECT_EQ(alice->call("create_object", about("", "host")).code(), 0);
}
