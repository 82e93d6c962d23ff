#include "CZelLiveObjectKey.h"

#include <gtest/gtest.h>

#include <map>

TEST(LiveObjectKeys, CompareByTextWhereverTheyWereCopiedOrMovedFrom)
{
    const CZelLiveObjectKey first("{A}_host");
    CZelLiveObjectKey copy = first;
    const CZelLiveObjectKey second("{B}_host");

    std::map<CZelLiveObjectKey, int> keys;
    keys.emplace(std::move(copy), 1);
    keys.emplace(second, 2);

    // A table takes its key over while the caller still names the row by its own.
    EXPECT_EQ(copy.getText(), "{A}_host");
    EXPECT_EQ(keys.at(CZelLiveObjectKey("{A}_host")), 1);
    EXPECT_EQ(keys.begin()->first, first);
    EXPECT_LT(first, second);
    EXPECT_NE(first, second);
}
