#include "CZelUtils.h"
#include "base/Text.h"
#include "framework/Exception.h"

#include <gtest/gtest.h>

#include <random>

using vxzelserver::CZelUtils;

TEST(OrderKeys, FallBetweenTheirNeighbours)
{
    const struct
    {
        const char *low, *high, *key;
    } cases[] = {{"", "", "U"},    {"6", "", "X"},    {"y", "", "z"},    {"z", "", "zU"},     {"zz", "", "zzU"},
                 {"6zz", "", "X"}, {"", "6", "3"},    {"", "1", "0U"},   {"", "0U", "0B"},    {"", "01", "00U"},
                 {"6", "7", "6U"}, {"6", "6U", "6B"}, {"6U", "7", "6g"}, {"61", "62", "61U"}, {"6", "G", "A"},
                 {"9", "A", "9U"}, {"9", "B", "A"},   {"Z", "a", "ZU"},  {"Z", "b", "a"},     {"6zz", "7", "6zzU"},
                 {"6", "6", "6U"}, {"7", "6", "7U"}};
    for (const auto& [low, high, key] : cases)
        EXPECT_EQ(CZelUtils::getMiddleKey(low, high), key) << low << " .. " << high;

    EXPECT_EQ(CZelUtils::getMiddleChar(std::nullopt, '0'), std::nullopt);
    EXPECT_EQ(CZelUtils::getMiddleChar(std::nullopt, '1'), '0');
    EXPECT_EQ(CZelUtils::getKeyAfter(""), "U");
}

TEST(OrderKeys, KeepTheirStoredSequences)
{
    std::vector<std::string> appended{"6"}, prepended{"6"};
    while (appended.size() < 12)
    {
        appended.push_back(CZelUtils::getMiddleKey(appended.back(), ""));
        prepended.push_back(CZelUtils::getMiddleKey("", prepended.back()));
    }
    EXPECT_EQ(vxJoin(appended, " "), "6 X i q u w x y z zU zg zp");
    EXPECT_EQ(vxJoin(prepended, " "), "6 3 1 0U 0B 09 04 02 01 00U 00B 009");
}

TEST(OrderKeys, AlwaysLeaveRoom)
{
    std::mt19937 random(1);
    std::vector<std::string> keys{"6"};
    for (size_t at = 0; keys.size() < 3000;)
    {
        // Mostly stays near the last place, so that gaps get crowded.
        at = random() % 50 == 0 ? random() % (keys.size() + 1) : at + random() % 2;
        const std::string low = at > 0 ? keys[at - 1] : "", high = at < keys.size() ? keys[at] : "";
        const std::string key = CZelUtils::getMiddleKey(low, high);
        ASSERT_TRUE(low < key && (high.empty() || key < high) && key.back() != '0') << low << " " << key << " " << high;
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), key);
    }
}

TEST(OrderKeys, OutsideTheAlphabetAreRefused)
{
    EXPECT_THROW(CZelUtils::getMiddleKey(":", "@"), vxzel::CZelException);
    EXPECT_THROW(CZelUtils::getMiddleKey("6", "6\xC3\xA9"), vxzel::CZelException);
    EXPECT_THROW(CZelUtils::getMiddleChar('[', '`'), vxzel::CZelException);
    EXPECT_THROW(CZelUtils::getKeyAfter("6~"), vxzel::CZelException);
}
