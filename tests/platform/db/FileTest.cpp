#include "Fixture.h"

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

/// Stands between SQLite and the files that it opens meanwhile, counts their writes and syncs, and fails them.
class FaultyDisk
{
public:
    FaultyDisk()
    {
        s_disk = this;
        m_vfs.zName = "faulty";
        m_vfs.xOpen = open;
        sqlite3_vfs_register(&m_vfs, 1);
    }

    ~FaultyDisk()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(m_real, 1);
    }

    /// So many writes and syncs succeed, and all later ones fail. None fails while it is negative.
    int successesLeft = -1;
    bool crashes = false;
    bool failsSyncs = false;
    int syncs = 0;
    int writes = 0;

private:
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        const int result = s_disk->m_real->xOpen(s_disk->m_real, name, file, flags, outFlags);
        if (result != SQLITE_OK)
            return result;
        auto& methods = s_disk->m_methods.try_emplace(file->pMethods, *file->pMethods).first->second;
        s_disk->m_write = file->pMethods->xWrite;
        s_disk->m_sync = file->pMethods->xSync;
        methods.xWrite = [](sqlite3_file* to, const void* data, int size, sqlite3_int64 offset) {
            ++s_disk->writes;
            return s_disk->fails() ? SQLITE_FULL : s_disk->m_write(to, data, size, offset);
        };
        methods.xSync = [](sqlite3_file* to, int kind) {
            ++s_disk->syncs;
            return s_disk->fails() || s_disk->failsSyncs ? SQLITE_IOERR_FSYNC : s_disk->m_sync(to, kind);
        };
        file->pMethods = &methods;
        return result;
    }

    bool fails()
    {
        if (successesLeft == 0 && crashes)
            ::raise(SIGKILL);
        return successesLeft >= 0 && std::exchange(successesLeft, std::max(successesLeft - 1, 0)) == 0;
    }

    static inline FaultyDisk* s_disk = nullptr;
    sqlite3_vfs* m_real = sqlite3_vfs_find(nullptr);
    sqlite3_vfs m_vfs = *m_real;
    std::map<const sqlite3_io_methods*, sqlite3_io_methods> m_methods;
    decltype(sqlite3_io_methods::xWrite) m_write = nullptr;
    decltype(sqlite3_io_methods::xSync) m_sync = nullptr;
};

class Files : public DatabaseTest
{
protected:
    Files()
    {
        Client ann(*server, "ann");
        ann.put("host", "old", {{"site", "7"s}, {"comments", "text"s}, {"rank", 3}});
        ann.put("gateway", "gate", {{"parent", refTo("old")}});
        ann.put("group", "all", {{"members", CCont{refTo("gate")}}});
        ann.save();
    }

    ~Files() override { server.reset(); }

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
        folder.write(kFile, before);
        if (::fork() == 0)
        {
            Client ann(*server, "ann");
            draftChanges(ann);
            crashes = true;
            successesLeft = moment;
            ::_exit(ann.save() == vxS_OK ? 0 : 1);
        }
        ::wait(&status);
        ASSERT_TRUE(status == 0 || WTERMSIG(status) == SIGKILL);

        Client bob(*server, "bob");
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
    content.replace(content.find(std::string(300, 'x') + "50") / kPage * kPage, kPage, kPage, '\0');
    folder.write(kFile, content);
    {
        Client ann(*server, "ann");
        EXPECT_EQ(failureOf([&] { ann.select(""); }), NOVI_E_STORAGE);
        EXPECT_EQ(ann.select("rank = 3"), Names{"old"});
        ann.put("host", "new");
        EXPECT_EQ(ann.save(), NOVI_E_STORAGE);
        EXPECT_THAT(ann.reason, HasSubstr("damaged"));
    }
    restart();
    EXPECT_TRUE(folder.read(kFile) == content);
}

TEST_F(Files, ThatAreDamagedOrForeignAreRefusedAndLeftAlone)
{
    restart();
    const std::string sound = folder.read(kFile);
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
    changeField("site", [](auto& field) { field.type = EFieldValueType::Int64; });
    changeField("comments", [](auto& field) { field.type = EFieldValueType::Bool; });
    changeField("rank", [](auto& field) { field.name = "removed"; });
    restart();
    {
        Client ann(*server, "ann");
        EXPECT_EQ(ann.get("old").GetField("site").As<std::int64_t>(), 7);
        EXPECT_FALSE(ann.get("old").HasField("comments"));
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
        ann.remove("old");
        ann.save();
    }
    classes = sampleClasses();
    restart();
    EXPECT_FALSE(Client(*server, "ann").get("gate").HasField("parent"));

    classes[1].table = "elsewhere";
    EXPECT_THAT(failureToOpen(), HasSubstr("'gateway'"));
    classes.erase(classes.begin() + 1);
    EXPECT_THAT(failureToOpen(), HasSubstr("'gateway'"));
    classes = sampleClasses();
    restart();
    EXPECT_EQ(Client(*server, "ann").select("members = '" + uidOf("gate") + "'", "groups"), Names{"all"});
}
