#include "Fixture.h"

#include "base/Text.h"

#include <sqlite3.h>

#include <filesystem>

using namespace novix;

namespace
{

// Made by the daemon of the first format, with the sample classes: twelve hosts, of which h3, h7 and h11 have no rank
// and the others the rank 20 - i, and a group.
constexpr char kFirstFormat[] = ZEL_SOURCE_DIR "/tests/platform/db/files/format-1.sqlite";

std::int64_t formatOf(const std::filesystem::path& file)
{
    sqlite3* connection = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, "PRAGMA user_version", -1, &statement, nullptr);
    const std::int64_t format = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return format;
}

class Formats : public DatabaseTest
{
protected:
    std::string firstByRank(Client& client, ESortDirection direction, std::uint32_t limit)
    {
        return vxJoin(
            namesOf(client.transaction.Query({{{.table = "hosts", .sortPaths = {"rank"}}}, {direction}, limit})), " ");
    }
};

} // namespace

TEST_F(Formats, OfTheFirstFileOpenWithTheirObjectsAndAreCountedOnce)
{
    server.reset();
    const auto file = folder / "db/demo.sqlite";
    std::filesystem::copy_file(kFirstFormat, file, std::filesystem::copy_options::overwrite_existing);
    restart();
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
    EXPECT_EQ(formatOf(file), 2);

    restart();
    Client bob(*server, "bob");
    EXPECT_EQ(firstByRank(bob, ESortDirection::Ascending, 3), "h11 h7 h10");
    EXPECT_EQ(firstByRank(bob, ESortDirection::Descending, 2), "h12 h0");
}
