/*
 * Fills a KeyFilter to the capacity it was built with and checks that it misses no added key and
 * wrongly claims few others.
 */
#include "db/engine/KeyFilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using novix::engine::KeyFilter;

TEST(KeyFilters, HaveEveryKeyAddedAndFewOthersUpToTheirCapacity)
{
    constexpr int kKeys = 20000;
    const auto hashOf = [](int key) { return std::hash<std::string>()("{key " + std::to_string(key) + "}"); };
    KeyFilter filter(kKeys);
    for (int key = 0; key < kKeys; ++key)
        filter.add(hashOf(key));

    EXPECT_EQ(filter.size(), static_cast<size_t>(kKeys));
    int missed = 0;
    int others = 0;
    for (int key = 0; key < kKeys; ++key)
    {
        missed += !filter.mayHave(hashOf(key));
        // These keys, 20000 to 39999, were not added; fewer than 400 of them, or 2 percent, may be
        // claimed.
        others += filter.mayHave(hashOf(kKeys + key));
    }
    EXPECT_EQ(missed, 0);
    EXPECT_LT(others, kKeys / 50);
}
