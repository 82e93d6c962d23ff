/*
 * Puts a daemon through the ends that live entities can meet: a closed client, a rollback, a kick,
 * a full sync, a stop and a reader that falls behind. The fixture's start makes a saved host
 * through an editor, and goLive gives a client one set of live entities on it. The tests then
 * judge by what the remaining sessions hear or by counting constructor and destructor lines in the
 * daemon's trace.
 */
#include "Watcher.h"

#include <csignal>

using testing::ElementsAre;

namespace
{

/// Under the sanitizers, a daemon that leaks does not stop cleanly, which fails each of these tests.
class Lifetime : public testing::Test
{
protected:
    // Has to run before goLive, which reads the host set here. The host is saved so that other
    // sessions can see it.
    void start(const std::vector<std::string>& environment = {})
    {
        daemon.start(environment);
        editor.emplace(daemon);
        host = editor->addHost("web1");
        editor->save();
    }

    // Runs kAll twice on purpose, so one query has two runs, and reaches the same host as an
    // object, through two queries and in a page. A failed ASSERT leaves only this helper, not the
    // calling test.
    void goLive(Watcher& client) const
    {
        client.must("open_object_channel");
        client.must("open_event_channel");
        client.watchObject(host["@uid"].text());
        client.watch(kAll);
        client.watch(kAll);
        client.watch("SELECT * AS host FROM hosts");
        ASSERT_TRUE(client.page(kAll, 0).ok());
    }

    size_t countInTrace(std::string_view text) const
    {
        const std::string trace = daemon.trace();
        size_t count = 0;
        for (size_t at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1))
            ++count;
        return count;
    }

    const std::string kAll = "SELECT name, comments FROM hosts";
    Daemon daemon;
    std::optional<Watcher> editor;
    Json host;
};

} // namespace

TEST_F(Lifetime, ClientsThatComeAndGoLeaveNothingBehind)
{
    start({"ZEL_TRACE=3"});
    // Handlers already made before the first round are counted here and subtracted below, where
    // the shorter search text finds these lines too.
    const size_t prototypes = countInTrace("ReqHandler::CZelQueryReqHandler-->Enter");

    constexpr size_t kRounds = 12;
    for (size_t round = 0; round < kRounds; ++round)
    {
        Watcher client(daemon, round % 2 ? "read" : "edit");
        goLive(client);
        editor->update(host.with("comments", round));
        editor->save();
        // Rounds 0, 4 and 8 roll back and go live again; being even, they belong to "edit"
        // clients.
        if (round % 4 == 0)
        {
            client.must("rollback_session");
            goLive(client);
        }
        client.close();
    }

    const size_t managers = countInTrace("CZelDBNotificationManager-->c'tor");
    EXPECT_GE(managers, kRounds);
    EXPECT_EQ(countInTrace("CZelDBNotificationManager-->d'tor"), managers);
    EXPECT_EQ(countInTrace("Unregister NOVI DB Lister"), managers);
    EXPECT_EQ(countInTrace("::CZelQueryReqHandler-->Enter") - prototypes,
              countInTrace("::~CZelQueryReqHandler-->Enter"));
    EXPECT_EQ(countInTrace("Inconsistent"), 0u);
}

TEST_F(Lifetime, AKickEndsTheHoldersEntitiesAndLeavesTheKickersOwn)
{
    start();
    Watcher holder(daemon);
    goLive(holder);
    holder.update(host.with("name", "drafted"));
    editor->watch(kAll);

    editor->must("kick_object_lockers", Json::object({{"uid", host["@uid"]}, {"virtual_object_class_name", "host"}}));
    holder.awaitClose();
    editor->update(host.with("name", "web2"));
    EXPECT_THAT(editor->takeSummary(), ElementsAre("object_update web2"));
}

TEST_F(Lifetime, TheDaemonStopsWithEntitiesOpenFromBeforeAndAfterAFullSync)
{
    // Both values are set before the daemon is started.
    daemon.setProductValue("NeverSynced", 0);
    daemon.setProductValue("Primary", 0);
    start();
    Watcher before(daemon);
    goLive(before);

    // The managers that a full sync makes know no earlier paged query.
    const Json pagedQuery = before.page(kAll, 0)["liveID"];
    // The signal is handled while the test goes on, so the loop asks for the old paged query until
    // it is refused, and gives up after 10000 tries.
    ASSERT_EQ(::kill(daemon.pid(), SIGUSR1), 0);
    int attempts = 10000;
    while (before.page(kAll, 0, pagedQuery)["err_string"].text().starts_with("Requested page"))
        ASSERT_GT(--attempts, 0);

    Watcher after(daemon);
    goLive(after);
    after.update(host.with("name", "web2"));
    after.save();
    // Four messages for one change: two runs of kAll, the whole-object query and the watched
    // object. The page sends none.
    EXPECT_THAT(after.takeSummary(), testing::Contains("object_update web2").Times(4));
    daemon.stop();
}

TEST_F(Lifetime, AWatcherThatStopsReadingIsCutOffWhileOthersGoOn)
{
    start();
    Watcher deaf(daemon, "read"), attentive(daemon, "read");
    attentive.watch(kAll);
    // Each run of the query gets a copy of every message, in which a quote takes two bytes.
    constexpr size_t kMessageBytes = 1 << 20;
    // The shift binds before the comparison, so this makes 70 runs of 1 MiB each.
    for (size_t bytes = 0; bytes < 70 << 20; bytes += kMessageBytes)
        deaf.watch(kAll);

    // Half a MiB of quotes becomes 1 MiB once escaped, and the 70 runs of the client that does not
    // read bring that to some 70 MiB for this one change.
    editor->update(host.with("comments", std::string(kMessageBytes / 2, '"')));
    editor->save();
    EXPECT_THAT(attentive.takeSummary(), ElementsAre("object_update web1"));
    deaf.awaitClose();

    editor->update(host.with("name", "web2"));
    editor->save();
    EXPECT_THAT(attentive.takeSummary(), ElementsAre("object_update web2"));
}
