/*
 * Tests what the database keeps in its file when the disk fails, the process dies, the bytes are
 * damaged or the classes change. Each test starts from the same three saved objects and a running
 * server, and reopens the file through restart() to see what really reached it. Tests on a faulty
 * disk steer the FaultyDisk members that they inherit, and set them back before they read the
 * result. Crashes are played out in a forked child, while the parent inspects the file afterwards.
 */
#include "FaultyDisk.h"
#include "Fixture.h"

#include "base/ScopeExit.h"
#include "base/Trace.h"
#include "db/engine/DatabaseFile.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

using namespace novix;
using namespace std::string_literals;
using testing::HasSubstr;

namespace
{

constexpr char kFile[] = "db/demo.sqlite";

class Files : public DatabaseTest
{
protected:
    // `gate` has `old` as its parent and `all` has `gate` as its member, so deleting `gate` must
    // also change the saved group.
    Files()
    {
        Client ann(*server, "ann");
        ann.put("host", "old", {{"site", "7"s}, {"comments", "text"s}, {"rank", 3}});
        ann.put("gateway", "gate", {{"parent", refTo("old")}});
        ann.put("group", "all", {{"members", CCont{refTo("gate")}}});
        ann.save();
    }

    ~Files() override { server.reset(); }

    // Turns the hosts from gate and old into new and old, and takes the only member from `all`.
    // The commit leaves this in an ordinary client's draft, but writes it to the file for an
    // exclusive one.
    static void draftChanges(Client& client)
    {
        client.remove("gate");
        client.put("host", "new", {{"site", "north"s}});
        client.commit();
    }

    /// Changes a field in both classes of hosts.
    void changeField(const std::string& name, const std::function<void(CFieldDefinition&)>& change)
    {
        for (auto& definition : classes)
            for (auto& field : definition.fields)
                if (definition.table == "hosts" && field.name == name)
                    change(field);
    }

    // Empty text means that the database opened.
    std::string failureToOpen()
    {
        try
        {
            restart();
            server->Open("");
            return {};
        }
        catch (const CNovixException& exception)
        {
            return exception.what();
        }
    }
};

// FaultyDisk is the first base, so it is in place before Files makes the database, and goes only
// after Files has let go of the server. In the other order, the file would be opened past it.
class FilesOnAFaultyDisk : protected FaultyDisk, public Files
{
};

} // namespace

TEST_F(FilesOnAFaultyDisk, AreTouchedOnlyByASaveWhichSyncsOnce)
{
    Client ann(*server, "ann");
    writes = syncs = 0;
    draftChanges(ann);
    EXPECT_EQ(writes + syncs, 0);
    ASSERT_EQ(ann.save(), vxS_OK);
    EXPECT_EQ(syncs, 1);
}

TEST_F(FilesOnAFaultyDisk, FailASaveWholeAndTakeItLater)
{
    Client ann(*server, "ann");
    Client bob(*server, "bob");
    Listener listener(*ann.database);
    draftChanges(ann);

    int failures = 0;
    // The comma sets the allowance before each try: at first no write or sync succeeds, then one
    // more each time, until the save has all that it needs. Each refused try must leave Ann's
    // draft, Bob's view and the holder of gate as they were, and tell the listener nothing.
    for (; successesLeft = failures, vxFailed(ann.save()); ++failures)
    {
        ASSERT_THAT(ann.reason, HasSubstr("demo.sqlite"));
        ASSERT_EQ(ann.select(""), (Names{"new", "old"}));
        ASSERT_EQ(bob.select(""), (Names{"gate", "old"}));
        ASSERT_EQ(holderOf(uidOf("gate")), "ann");
        ASSERT_EQ(listener.take(), Names{});
    }
    successesLeft = -1;
    // At the least, the log's write and its sync.
    EXPECT_GE(failures, 2);
    // The events of the one save that succeeded; the refused ones add none.
    EXPECT_EQ(listener.take(), (Names{"delete gate", "create new", "update all"}));
    restart();
    EXPECT_EQ(Client(*server, "cy").select("site = north"), Names{"new"});
}

TEST_F(FilesOnAFaultyDisk, FailAnExclusiveCommitWhole)
{
    Client root(*server, "root", EConnectionMode::Exclusive);
    successesLeft = 0;
    EXPECT_EQ(failureOf([&] { draftChanges(root); }), NOVI_E_STORAGE);
    successesLeft = -1;
    EXPECT_EQ(root.select(""), (Names{"gate", "old"}));
}

TEST_F(FilesOnAFaultyDisk, HoldAllOfASaveOrNothingAfterACrash)
{
    restart();
    const std::string before = folder.read(kFile);
    for (int moment = 0, status = -1; status != 0; ++moment)
    {
        restart();
        // Put back before each fork, so that every crash strikes the same save.
        folder.write(kFile, before);
        // The child is killed at the write or sync numbered `moment`, or exits with 0 once the
        // save needs no more than that, which ends the loop. It leaves by _exit, so that no
        // destructor closes the database in an orderly way.
        if (::fork() == 0)
        {
            Client ann(*server, "ann");
            draftChanges(ann);
            crashes = true;
            successesLeft = moment;
            ::_exit(ann.save() == vxS_OK ? 0 : 1);
        }
        ::wait(&status);
        // A save that is merely refused makes the child exit with 1, which is neither of the two
        // and fails the test.
        ASSERT_TRUE(status == 0 || WTERMSIG(status) == SIGKILL);

        Client bob(*server, "bob");
        // Read from the group and then compared with the hosts, so a save that is there only in
        // part shows. After a kill either state will do, but an acknowledged save must be there.
        const bool isSaved = !bob.get("all").HasField("members");
        EXPECT_TRUE(isSaved || status != 0);
        EXPECT_EQ(bob.select(""), (Names{isSaved ? "new" : "gate", "old"})) << moment;
    }
}

TEST_F(FilesOnAFaultyDisk, HoldNothingOfASaveThatFailedJustBeforeACrash)
{
    restart();
    if (::fork() == 0)
    {
        Client ann(*server, "ann");
        ann.put("host", "earlier");
        ann.save();
        draftChanges(ann);
        // Only the syncs fail, so the bytes of the refused save may already be in the file system.
        // They must not come back at the next opening.
        failsSyncs = true;
        ::_exit(ann.save() == NOVI_E_STORAGE ? 0 : 1);
    }
    int status = -1;
    ::wait(&status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Client(*server, "bob").select(""), (Names{"earlier", "gate", "old"}));
}

TEST_F(Files, WithADamagedPageFailWhatNeedsItAndAreNoLongerWritten)
{
    {
        Client ann(*server, "ann");
        for (int i = 0; i < 100; ++i)
            ann.put("host", "h" + std::to_string(i), {{"comments", std::string(300, 'x') + std::to_string(i)}});
        ann.save();
    }
    restart();
    constexpr size_t kPage = 4096;
    std::string content = folder.read(kFile);
    // Dividing and multiplying rounds down to the start of a page: offset 10000 gives 8192. The
    // whole page that holds the comments of h50 is zeroed.
    content.replace(content.find(std::string(300, 'x') + "50") / kPage * kPage, kPage, kPage, '\0');
    folder.write(kFile, content);
    {
        Client ann(*server, "ann");
        EXPECT_EQ(failureOf([&] { ann.select(""); }), NOVI_E_STORAGE);
        // A query that does not need the damaged page still answers, but a save is refused even
        // though it only adds a host.
        EXPECT_EQ(ann.select("rank = 3"), Names{"old"});
        ann.put("host", "new");
        EXPECT_EQ(ann.save(), NOVI_E_STORAGE);
        EXPECT_THAT(ann.reason, HasSubstr("damaged"));
    }
    restart();
    EXPECT_TRUE(folder.read(kFile) == content);
}

TEST_F(Files, WithADamagedBodyFailAReadInPartThatStopsShortOfTheDamage)
{
    const std::string last = "the last field of the body";
    {
        Client ann(*server, "ann");
        ann.put("host", "damaged", {{"site", "north"}, {"tags", CCont{last}}});
        ann.save();
    }
    restart();
    std::string content = folder.read(kFile);
    // Finds the item by its stored form: an 's', one byte of length, here 26, and the text.
    const auto item = content.find('s' + std::string(1, static_cast<char>(last.size())) + last);
    ASSERT_NE(item, std::string::npos);
    content[item - 1] = 0x7F; // the length of the tags' items, now past the end of the body
    folder.write(kFile, content);

    Client ann(*server, "ann");
    const std::vector<std::string> site{"site"};
    // The query wants only the site, which can be read without reaching the damage. It must fail
    // all the same, whether rows are made at once or when taken.
    for (const bool isLate : {false, true})
        EXPECT_EQ(failureOf([&] {
                      auto rows = ann.transaction.Query(
                          {.selections = {{.table = "hosts", .fields = site}}, .makesRowsWhenTaken = isLate});
                      for (CObj row; !rows.IsDone();)
                          rows.GetNext(row);
                  }),
                  NOVI_E_STORAGE)
            << isLate;
}

TEST_F(Files, ThatAreDamagedOrForeignAreRefusedAndLeftAlone)
{
    restart();
    const std::string sound = folder.read(kFile);
    // Empty, plain text, filler, cut in half, another application ID in SQLite's header, and a
    // first page overwritten behind that header. None may be taken for a new database and written
    // over.
    for (const auto& content :
         {""s, "a text"s, std::string(8192, 'x'), sound.substr(0, sound.size() / 2),
          std::string(sound).replace(68, 4, "else"), std::string(sound).replace(100, 900, 900, '?')})
    {
        folder.write(kFile, content);
        EXPECT_THAT(failureToOpen(), testing::AllOf(HasSubstr("demo.sqlite"), HasSubstr("damaged")));
        EXPECT_TRUE(folder.read(kFile) == content);
    }
}

TEST_F(Files, AreNeverMadeOrLookedForElsewhereByAName)
{
    // The copy makes sure that the names leading outside are refused as names, and not because
    // nothing is there. The last name holds a NUL, at which a C string would end.
    std::filesystem::copy(folder / kFile, folder / "outside.sqlite");
    CSrvDbMgrSP database;
    for (const auto& name : {"other"s, "../outside"s, folder / "outside", "demo.sqlite\0"s})
        EXPECT_EQ(NOVIGetDb(name, database), NOVI_E_INVALID) << name;
    EXPECT_FALSE(folder.has("db/other.sqlite"));
    EXPECT_EQ(NOVIGetDb("", database), vxS_OK);
}

TEST_F(Files, SurviveChangesOfTheirClasses)
{
    std::ranges::reverse(classes[0].fields);
    classes[0].fields.push_back({"added"});
    // The stored text 7 fits an integer and is converted, while the comments `text` fit no Bool
    // and read as absent.
    changeField("site", [](auto& field) { field.type = EFieldValueType::Int64; });
    changeField("comments", [](auto& field) { field.type = EFieldValueType::Bool; });
    changeField("rank", [](auto& field) { field.name = "removed"; });
    restart();
    {
        Client ann(*server, "ann");
        EXPECT_EQ(ann.get("old").GetField("site").As<std::int64_t>(), 7);
        EXPECT_FALSE(ann.get("old").HasField("comments"));
        // '07' matches because site is now compared as a number, and an object without the new
        // field satisfies the NOT.
        EXPECT_EQ(ann.select("site = '07' AND NOT added = x"), Names{"old"});
    }

    // What did not fit is still there.
    classes = sampleClasses();
    restart();
    EXPECT_EQ(Client(*server, "ann").select("rank = 3 AND comments = text"), Names{"old"});

    changeField("parent", [](auto& field) { field.name = "removed"; });
    restart();
    {
        Client ann(*server, "ann");
        // gate still refers to old in a field that the classes do not know at this point. When the
        // field returns, it must not refer to a deleted object.
        ann.remove("old");
        ann.save();
    }
    classes = sampleClasses();
    restart();
    EXPECT_FALSE(Client(*server, "ann").get("gate").HasField("parent"));

    // Stored gateways whose class has moved to another table, or is gone, keep the database from
    // opening. With the old classes, it opens again with its references whole.
    classes[1].table = "elsewhere";
    EXPECT_THAT(failureToOpen(), HasSubstr("'gateway'"));
    classes.erase(classes.begin() + 1);
    EXPECT_THAT(failureToOpen(), HasSubstr("'gateway'"));
    classes = sampleClasses();
    restart();
    EXPECT_EQ(Client(*server, "ann").select("members = '" + uidOf("gate") + "'", "groups"), Names{"all"});
}

TEST_F(FilesOnAFaultyDisk, LoseNothingAcknowledgedWhereverAWriteASyncOrATruncationFails)
{
    // A log this short is checkpointed every few saves, and again at the close.
    engine::setPagesPerCheckpoint(24);
    const ScopeExit restore([] { engine::setPagesPerCheckpoint(engine::kPagesPerCheckpoint); });
    restart();
    const std::string before = folder.read(kFile);
    const Names kept{"gate", "old"};

    // Answers how many writes, syncs and truncations the workload made.
    const auto runFailing = [&](int call, int error) {
        // A log left by the last run must not be applied to the bytes that are put back.
        std::filesystem::remove(folder / (kFile + "-wal"s));
        folder.write(kFile, before);
        restart();
        // Reset after the restart, so that call 0 is the first one made from here on.
        writes = syncs = truncations = 0;
        failingCall = call;
        failure = error;

        Names acknowledged = kept;
        Names drafted;
        {
            Client ann(*server, "ann");
            for (int save = 0; save < 6; ++save)
            {
                for (int i = 0; i < 12; ++i)
                {
                    // Names of a refused save stay in `drafted`, as they stay in Ann's draft, and
                    // count as acknowledged when a later save succeeds. If the last save fails,
                    // they must not be found.
                    drafted.push_back(vxFormat("s%dh%d", save, i));
                    ann.put("host", drafted.back(), {{"comments", std::string(900, 'a' + save)}});
                }
                if (ann.save() == vxS_OK)
                {
                    acknowledged.insert(acknowledged.end(), drafted.begin(), drafted.end());
                    drafted.clear();
                }
            }
        }
        const int beforeClose = calls();
        // Closed explicitly, since a destructor could not report the failure. If the saves made 30
        // calls and the close 4, a failure of calls 30 to 33 must show in its status.
        const vxStatus closed = failureOf([&] { server->Close(); });
        const int made = calls();
        failingCall = -1;
        if (call >= beforeClose && call < made)
        {
            EXPECT_EQ(closed, NOVI_E_STORAGE) << "the close's call " << call << " failed unseen";
        }

        SCOPED_TRACE(vxFormat("call %d of %d failing with errno %d", call, made, error));
        std::ranges::sort(acknowledged);
        Names saved;
        EXPECT_EQ(failureOf([&] {
                      restart();
                      saved = Client(*server, "bob").select("");
                  }),
                  vxS_OK);
        // Equality works both ways: nothing acknowledged is lost, and nothing refused appears.
        EXPECT_EQ(saved, acknowledged);
        server.reset();
        sqlite3* file = nullptr;
        sqlite3_open_v2((folder / kFile).c_str(), &file, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(file, "PRAGMA integrity_check", -1, &check, nullptr);
        EXPECT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_close(file);
        return made;
    };

    // A run without failures tells how many positions there are to try.
    const int calls = runFailing(-1, 0);
    EXPECT_GE(truncations, 2) << "the workload checkpoints amid its saves and at the close";
    for (int call = 0; call < calls; ++call)
        for (const int error : {EIO, ENOSPC})
            runFailing(call, error);
}

TEST_F(FilesOnAFaultyDisk, StillFindWhatAFailedSaveDeletedOrRenamed)
{
    Client ann(*server, "ann");
    Listener listener(*ann.database);
    // So many new objects fill the filters of saved UIDs and names while the save writes, and they are made anew there.
    for (int i = 0; i < 17000; ++i)
        ann.put("host", "n" + std::to_string(i));
    ann.remove("gate");
    CObj renamed = ann.get("old");
    renamed.SetName("renamed");
    ann.transaction.updateObject(renamed);
    failsSyncs = true;
    ASSERT_EQ(ann.save(), NOVI_E_STORAGE);
    failsSyncs = false;
    ann.rollBack();

    Client bob(*server, "bob");
    // The failed save had already taken gate and the name old out of its filters. Both must be
    // found again: the first by its UID, the second by refusing its name to another host.
    EXPECT_EQ(failureOf([&] { bob.get("gate"); }), vxS_OK);
    EXPECT_EQ(bob.select(""), (Names{"gate", "old"}));
    bob.put("host", "second", {});
    CObj second = bob.get("second");
    second.SetName("old");
    EXPECT_EQ(failureOf([&] { bob.transaction.updateObject(second); }), NOVI_E_DUPLICATE_NAME);
}
