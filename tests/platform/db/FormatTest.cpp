#include "Fixture.h"

#include "base/Text.h"
#include "db/engine/Fields.h"

#include <sqlite3.h>

#include <filesystem>

using namespace novix;
using novix::engine::itemsOf;

namespace
{

// Made by the daemon of the first format, with the sample classes: twelve hosts, of which h3, h7 and h11 have no rank
// and the others the rank 20 - i, and a group.
constexpr char kFirstFormat[] = ZEL_SOURCE_DIR "/tests/platform/db/files/format-1.sqlite";
// Made by the daemon of the second format, which indexed every reference a second time, under a path for all those of
// its strength: h1 and h2 have the parent h0, h3 has the peers h1 and gw, and the group g the members h1 and h2 and
// the exit gw.
constexpr char kSecondFormat[] = ZEL_SOURCE_DIR "/tests/platform/db/files/format-2.sqlite";

std::int64_t integerIn(const std::filesystem::path& file, const char* sql)
{
    sqlite3* connection = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    const std::int64_t integer = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return integer;
}

std::int64_t formatOf(const std::filesystem::path& file)
{
    return integerIn(file, "PRAGMA user_version");
}

Names targetsOf(const CObj& object, const char* field)
{
    Names uids;
    if (object.HasField(field))
        for (const auto& item : itemsOf(object.GetField(field)))
            uids.push_back(item.As<CRef>().uid);
    return uids;
}

class Formats : public DatabaseTest
{
protected:
    /// Opens a copy of the file as the database, and answers the copy's path.
    std::filesystem::path open(const char* made)
    {
        server.reset();
        auto file = folder / "db/demo.sqlite";
        std::filesystem::copy_file(made, file, std::filesystem::copy_options::overwrite_existing);
        restart();
        return file;
    }

    std::string firstByRank(Client& client, ESortDirection direction, std::uint32_t limit)
    {
        return vxJoin(
            namesOf(client.transaction.Query({{{.table = "hosts", .sortPaths = {"rank"}}}, {direction}, limit})), " ");
    }
};

} // namespace

TEST_F(Formats, OfTheFirstFileOpenWithTheirObjectsAndAreCountedOnce)
{
    const auto file = open(kFirstFormat);
    {
        Client ann(*server, "ann");
        EXPECT_EQ(ann.select("").size(), 12U);
        EXPECT_EQ(ann.select("site > 's0' AND site < 's2'"), (Names{"h1", "h10", "h4", "h7"}));
        EXPECT_EQ(ann.select("members = '" + uidOf("h2") + "'", "groups"), Names{"g"});
        EXPECT_EQ(ann.get("h4").GetField("tags").As<CCont>().size(), 2U);
        // Those that lack the rank come first, which only the counts tell without reading every host.
        EXPECT_EQ(firstByRank(ann, ESortDirection::Ascending, 5), "h11 h3 h7 h10 h9");
        EXPECT_EQ(firstByRank(ann, ESortDirection::Descending, 3), "h0 h1 h2");

        ann.remove("h3");
        ann.put("host", "h12", {{"rank", 30}});
        ASSERT_EQ(ann.save(), vxS_OK);
    }
    server.reset();
    EXPECT_EQ(formatOf(file), 3);

    restart();
    Client bob(*server, "bob");
    EXPECT_EQ(firstByRank(bob, ESortDirection::Ascending, 3), "h11 h7 h10");
    EXPECT_EQ(firstByRank(bob, ESortDirection::Descending, 2), "h12 h0");
}

TEST_F(Formats, OfTheSecondFileOpenWithTheHoldersOfEachObjectFoundByTheirOwnFields)
{
    const auto file = open(kSecondFormat);
    {
        Client ann(*server, "ann");
        EXPECT_EQ(ann.select("parent = '" + uidOf("h0") + "'"), (Names{"h1", "h2"}));
        ann.remove("h1");
        EXPECT_EQ(failureOf([&] { ann.remove("h0"); }), NOVI_E_BROKEN_REFERENCE);
        ann.remove("gw");
        ASSERT_EQ(ann.save(), vxS_OK);
        EXPECT_EQ(targetsOf(ann.get("g"), "members"), Names{uidOf("h2")});
        EXPECT_EQ(targetsOf(ann.get("g"), "exit"), Names{});
        EXPECT_EQ(targetsOf(ann.get("h3"), "peers"), Names{});
    }
    server.reset();
    EXPECT_EQ(formatOf(file), 3);
    // Of the references in the objects' own fields, the index holds no second row.
    EXPECT_EQ(integerIn(file, "SELECT count(*) FROM terms WHERE path IN (0, 1)"), 0);
}
