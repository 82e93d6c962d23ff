/*
 * Checks what client sessions may do to a shared database: read-only and exclusive connections,
 * drafts that end with a disconnect, change records for listeners, and objects that outlast a
 * restart. The fixture saves the host web and connects ann and bob; tests then change hosts
 * through one client and look through another. In an ordinary session a commit keeps a change in
 * that session's draft, and a save shows it to others. hostsSeenThrough reads with a given view
 * set, which tells the two apart.
 */
#include "Fixture.h"

using namespace novix;

namespace
{

class Sessions : public DatabaseTest
{
protected:
    Sessions()
    {
        ann.put("host", "web");
        ann.save();
        // The save of web counts too; from zero, a test counts its own saves alone.
        saves = 0;
    }

    vxStatus connectExclusively()
    {
        // The client is a temporary, so a connection that succeeds does not outlast this call.
        return failureOf([&] { Client(*server, "eve", EConnectionMode::Exclusive); });
    }

    Names hostsSeenThrough(const CkrsetSP& viewSet)
    {
        // Declared before the transaction, which is given its raw pointer and so must be destroyed
        // first.
        CNovixServerAdapterSP adapter;
        CNovixServerAdapter::Create(adapter, *ann.database, viewSet);
        CTransaction transaction;
        transaction.Init(adapter.get());
        return namesOf(transaction.Query({{{"hosts"}}}));
    }

    Client ann{*server, "ann"};
    Client bob{*server, "bob"};
};

} // namespace

TEST_F(Sessions, ThatReadMayNotWrite)
{
    Client reader(*server, "rita", EConnectionMode::Read);
    EXPECT_FALSE(reader.transaction.IsWritable("hosts"));
    EXPECT_EQ(GetServerSessionId(reader.clientSet), "");
    EXPECT_EQ(failureOf([&] { reader.put("host", "new"); }), NOVI_E_READ_ONLY);
    EXPECT_EQ(failureOf([&] { reader.transaction.Lock(uidOf("web")); }), NOVI_E_READ_ONLY);
    EXPECT_EQ(hostsSeenThrough(KrmGetKrmDummyClientSet()), Names{"web"});
}

TEST_F(Sessions, ThatAreExclusiveSaveEachCommitAndShutOthersOut)
{
    ann.transaction.Lock(uidOf("web"));
    EXPECT_EQ(connectExclusively(), NOVI_E_LOCKED);
    // The lock goes before the draft is put, so that each is shown to block an exclusive client by
    // itself.
    ann.transaction.Unlock(uidOf("web"));
    ann.put("host", "drafted");
    EXPECT_EQ(connectExclusively(), NOVI_E_LOCKED);
    ann.abort();

    Client root(*server, "root", EConnectionMode::Exclusive);
    Listener listener(*ann.database, &ann);
    EXPECT_TRUE(NOVIDbIsGlobalLocker(*root.database, root.clientSet));
    EXPECT_EQ(ann.database->GetLocksManager().GetLockerNameForTable("groups"), "root");
    EXPECT_EQ(connectExclusively(), NOVI_E_LOCKED_FOR_UPDATE);
    EXPECT_EQ(failureOf([&] { ann.put("host", "new"); }), NOVI_E_LOCKED_FOR_UPDATE);
    EXPECT_EQ(failureOf([&] { ann.transaction.Lock(uidOf("web")); }), NOVI_E_LOCKED_FOR_UPDATE);

    root.put("host", "web", {{"rank", 1}});
    EXPECT_EQ(ann.select("rank = 1"), Names{});
    root.commit();
    EXPECT_EQ(ann.select("rank = 1"), Names{"web"});
    EXPECT_EQ(listener.take(), Names{"update web"});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(holderOf(uidOf("web")), "");

    root.disconnect();
    EXPECT_EQ(failureOf([&] { ann.put("host", "new"); }), vxS_OK);
}

TEST_F(Sessions, EndForGoodWhileATransactionIsOpen)
{
    bob.put("host", "web", {{"rank", 1}});
    bob.commit();
    bob.put("host", "bobs");

    ann.put("host", "committed");
    ann.commit();
    ann.put("host", "uncommitted");
    bob.disconnect();
    // Saves while ann's transaction is open: the committed host goes out, the uncommitted one
    // stays in her view until the abort.
    ASSERT_EQ(ann.tables->SaveSession(ann.clientSet, ann.reason), vxS_OK);
    EXPECT_EQ(ann.select(""), (Names{"committed", "uncommitted", "web"}));
    EXPECT_EQ(hostsSeenThrough({}), (Names{"committed", "web"}));

    ann.abort();
    bob.abort();
    EXPECT_EQ(ann.select(""), (Names{"committed", "web"}));
    EXPECT_EQ(holderOf(uidOf("web")), "");
    EXPECT_EQ(failureOf([&] { bob.put("host", "late"); }), NOVI_E_READ_ONLY);
}

TEST_F(Sessions, GiveTheirListenersAChangeRecordOfTheirView)
{
    Listener listener(*bob.database, &bob);
    bob.put("host", "bobs");
    bob.commit();
    EXPECT_TRUE(NOVIIsPrivateView(listener.lastChangeSet));
    EXPECT_EQ(hostsSeenThrough(listener.lastChangeSet), (Names{"bobs", "web"}));

    bob.disconnect();
    // The listener was not emptied after the commit, so the list still starts with the creation;
    // the disconnect adds the draft's deletion.
    EXPECT_EQ(listener.take(), (Names{"create bobs", "delete bobs"}));
    EXPECT_EQ(hostsSeenThrough(listener.lastChangeSet), Names{"web"});
}

TEST_F(Sessions, LeaveWhatOutlivesTheServerSafe)
{
    const CObj web = ann.get("web");
    CRealTransaction transaction;
    transaction.Init(bob.transaction.GetDbAdapter());
    transaction.start();
    // The transaction stays open through the restart and is destroyed after it, as web is.
    transaction.updateObject(web);
    EXPECT_EQ(failureOf([&] { bob.put("host", "second writer"); }), NOVI_E_READ_ONLY);

    restart();
    EXPECT_EQ(web.GetClassNameA(), "host");
    EXPECT_EQ(failureOf([&] { ann.get("web"); }), NOVI_E_STORAGE);
    EXPECT_EQ(Client(*server, "cy").select(""), Names{"web"});
}
