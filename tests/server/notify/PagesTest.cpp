/*
 * Checks how a paged query divides its rows into pages, first on a manager without a database and
 * then through a daemon. The arithmetic tests add pages by offset and count, then ask where a new
 * page would go or which page holds a row. The daemon tests ask for pages by row index and read
 * which hosts come back, under the live ID that the first page returned. Pages may not overlap, so
 * a request inside a page already served is refused until that page is dropped.
 */
#include "CZelDBNotificationManager.h"
#include "CZelLiveQueryNotifMsgSender.h"
#include "CZelVirtualObjectInfo.h"
#include "IZelQueryDefinition.h"
#include "Watcher.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

constexpr std::uint32_t kLastIndex = 4294967295;

/// Pages as their first row and their number of rows.
using Pages = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

/// A paged query on a manager without a database.
struct PagedQuery
{
    // The manager hands out an ID for the paged query, and the entity is then fetched by it; the
    // pages can be added only after that.
    explicit PagedQuery(const Pages& pages)
    {
        std::string id;
        manager->addPagedQuery({}, vxMake<CZelLiveQueryNotifMsgSender>(nullptr), id);
        query = manager->getPagedQuery(id);
        for (const auto& [offset, count] : pages)
            add(offset, count, "row");
    }

    /// The id of the new page, or why there is none.
    std::string add(std::uint32_t offset, std::uint32_t count, const std::string& uidPrefix)
    try
    {
        std::vector<CZelVirtualObjectInfoSP> rows;
        // The counter has 64 bits, so a page near the last index gets distinct UIDs instead of
        // wrapping round to row 0.
        for (std::uint64_t i = 0; i < count; ++i)
        {
            rows.push_back(vxMake<CZelVirtualObjectInfo>());
            rows.back()->init(uidPrefix + std::to_string(offset + i), "host");
        }
        std::string id;
        query->addLivePageEntity(rows, offset, id, false);
        return id;
    }
    catch (const vxzel::CZelException& refusal)
    {
        return refusal.getUserMessage();
    }

    std::string idAt(std::uint32_t index) const
    {
        std::string id;
        return query->getPageIdFromIndex(index, id) ? id : "none";
    }

    IZelDBNotificationManagerSP manager = vxMake<CZelDBNotificationManager>(nullptr, "#", true, "");
    IZelPagedLiveQueryEntitySP query;
};

class LivePages : public DaemonTest
{
protected:
    void SetUp() override
    {
        DaemonTest::SetUp();
        client.emplace(daemon);
        // Names are padded to three digits, so that the order of the names is that of the numbers:
        // row index 0 is h001 and index 44 is h045.
        for (int i = 1; i <= 45; ++i)
            hosts.push_back(client->addHost((i < 10 ? "h00" : "h0") + std::to_string(i)));
    }

    static std::string rangeOf(const Reply& page)
    {
        const Texts names = page["object"]["objects"].texts("name");
        // A reply without rows is returned whole, so a failed comparison shows what the daemon
        // answered.
        return names.empty() ? page.line.dump() : names.front() + ".." + names.back();
    }

    const std::string kAll = "SELECT name FROM hosts";
    std::optional<Watcher> client;
    std::vector<Json> hosts;
};

} // namespace

TEST(PageArithmetic, PlacesANewPageInTheGapAroundItsRow)
{
    // A page has 20 rows and starts at the wanted row if it fits. Between 0..19 and 50..69, row 40
    // would run to 59, so the start moves back to 30. A gap smaller than a page is filled whole:
    // row 22 between 0..19 and 25..44 gives start 20 and count 5.
    const struct
    {
        Pages pages;
        std::uint32_t index, start, count;
    } cases[] = {{{}, 37, 37, 20},
                 {{{0, 20}, {50, 20}}, 25, 25, 20},
                 {{{0, 20}, {50, 20}}, 40, 30, 20},
                 {{{0, 20}, {50, 20}}, 70, 70, 20},
                 {{{10, 20}}, 3, 0, 10},
                 {{{0, 20}, {25, 20}}, 22, 20, 5},
                 {{{0, 20}}, kLastIndex, kLastIndex, 20},
                 {{{kLastIndex, 20}}, 5, 5, 20},
                 {{{kLastIndex, 20}}, kLastIndex - 1, kLastIndex - 20, 20}};
    for (const auto& [pages, index, start, count] : cases)
    {
        std::pair<std::uint32_t, std::uint32_t> page;
        PagedQuery(pages).query->getPageDimensionsFromIndex(index, page.first, page.second);
        EXPECT_EQ(page, std::pair(start, count)) << index;
    }
}

TEST(PageArithmetic, KnowsWhichRowsAreTaken)
{
    // The second page claims more rows than there are indexes left, so it reaches the last index
    // without wrapping.
    PagedQuery paged({{10, 20}, {kLastIndex - 4, 20}});
    EXPECT_THAT((Texts{paged.idAt(9), paged.idAt(10), paged.idAt(29), paged.idAt(30), paged.idAt(kLastIndex)}),
                ElementsAre("none", "P-0", "P-0", "none", "P-1"));
    std::uint32_t start, count;
    EXPECT_THROW(paged.query->getPageDimensionsFromIndex(kLastIndex, start, count), vxzel::CZelException);

    EXPECT_EQ(paged.add(0, 0, "new"), "Trying to add an empty page!");
    // The ranges touch row 10 from below, lie on the last row 29, enclose the whole page, and run
    // into the page at the top.
    for (const auto& [offset, rows] : Pages{{6, 5}, {29, 1}, {0, 40}, {kLastIndex - 9, 20}})
        EXPECT_EQ(paged.add(offset, rows, "new"), "Trying to add a page that already exists!") << offset;
    // The refused pages have used up their numbers, and hold none of their rows.
    EXPECT_EQ(paged.add(5, 5, "new"), "P-6");

    paged.query->removeLivePageEntity("P-0");
    EXPECT_THROW(paged.query->removeLivePageEntity("P-0"), vxzel::CZelException);
    paged.query->setPageSize(7);
    // With P-0 gone, the space from row 10 is free, so row 15 starts a page of the new size 7.
    paged.query->getPageDimensionsFromIndex(15, start, count);
    EXPECT_EQ(std::pair(start, count), std::pair(15u, 7u));
}

TEST_F(LivePages, AreServedOnceUntilDroppedAndHearOfNoChange)
{
    const Reply second = client->page(kAll, 20);
    const Json id = second["liveID"];
    EXPECT_EQ(rangeOf(second), "h021..h040");
    // Rows 20 to 39 are taken, so a page for row 15 moves back to start at 0.
    EXPECT_EQ(rangeOf(client->page(kAll, 15, id)), "h001..h020");
    EXPECT_EQ(client->page(kAll, 25, id).code(), 68);

    client->update(hosts[25].with("name", "h026b"));
    EXPECT_EQ(client->dropPage(second).code(), 0);
    EXPECT_EQ(client->dropPage(second).code(), 68);
    // Once the page is dropped, row 25 is free and starts a page of its own, rows 25 to 44, which
    // shows the new name.
    EXPECT_EQ(rangeOf(client->page(kAll, 25, id)), "h026b..h045");

    EXPECT_EQ(client->stop(id).code(), 0);
    EXPECT_EQ(client->page(kAll, 0, id).code(), 68);
    EXPECT_THAT(client->takeSummary(), IsEmpty());
}

TEST_F(LivePages, OutliveADeletedRowThatComesBack)
{
    const Reply dropped = client->page(kAll, 0);
    // Without an ID this starts a second paged query over the same rows, which stays open until
    // the client closes.
    client->page(kAll, 0);
    client->remove(hosts[3]["@uid"].text());
    client->update(hosts[3]);
    client->watch(kAll);

    EXPECT_EQ(client->dropPage(dropped).code(), 0);
    client->update(hosts[3].with("name", "back"));
    EXPECT_THAT(client->takeSummary(), ElementsAre("object_update back"));
    client->close();
}

TEST_F(LivePages, ThatFailHalfWayKeepNoRow)
{
    const Reply last = client->page(kAll, 20);
    const Json id = last["liveID"];

    // Every row moves up by one, so the first page now ends with a row of the second.
    client->remove(hosts[0]["@uid"].text());
    // The first page would now be h002 to h021, and h021 is still held by the page at 20.
    EXPECT_EQ(client->page(kAll, 0, id).code(), 61);
    client->dropPage(last);
    // The same request succeeds once the other page is gone, so the failed attempt left no row
    // behind.
    EXPECT_EQ(rangeOf(client->page(kAll, 0, id)), "h002..h021");
}

TEST_F(LivePages, BeyondTheResultLeaveTheOthersFree)
{
    const Json id = client->page(kAll, 20)["liveID"];
    for (const std::uint32_t index : {45u, kLastIndex - 1, kLastIndex})
        EXPECT_FALSE(client->page(kAll, index, id).ok()) << index;
    // The failed requests leave no page behind that would block or shorten this one.
    EXPECT_EQ(rangeOf(client->page(kAll, 0, id)), "h001..h020");
}

TEST_F(LivePages, OfAUnionMayRepeatARow)
{
    const std::string twice = kAll + " UNION ALL " + kAll + " WHERE name <> 'h001'";
    const Reply first = client->page(twice, 0);
    // All names but h001 occur twice, so 20 rows are h001, nine pairs up to h010 and the first
    // h011. The next page begins with the second h011.
    EXPECT_EQ(rangeOf(first), "h001..h011");
    EXPECT_EQ(client->page(twice, 19, first["liveID"]).code(), 68);
    EXPECT_EQ(rangeOf(client->page(twice, 20, first["liveID"])), "h011..h021");
}
