#include "CZelSharedText.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

TEST(SharedTexts, EqualTextsShareOneCopyThatLivesAsLongAsOneOfThem)
{
    std::optional<CZelSharedText> first(std::in_place, "host");
    const CZelSharedText second(std::string("ho") + "st");
    const CZelSharedText other("hosts");
    EXPECT_EQ(&first->get(), &second.get());
    EXPECT_NE(&first->get(), &other.get());

    first.reset();
    EXPECT_EQ(second.get(), "host");
    // The copy that stays is found again.
    EXPECT_EQ(&CZelSharedText("host").get(), &second.get());

    CZelSharedText assigned = other;
    EXPECT_EQ(assigned.get(), "hosts");
    assigned = CZelSharedText();
    EXPECT_EQ(assigned.get(), "");
    EXPECT_EQ(other.get(), "hosts");
}

TEST(SharedTexts, ATextOfItsOwnIsSharedWithItsCopiesAlone)
{
    std::optional<CZelSharedText> own(CZelSharedText::own("{A}"));
    const CZelSharedText copy = *own;
    const CZelSharedText looked("{A}");
    EXPECT_EQ(&own->get(), &copy.get());
    EXPECT_NE(&own->get(), &looked.get());

    // Going, it leaves the text that is looked up where it was.
    own.reset();
    EXPECT_EQ(&CZelSharedText("{A}").get(), &looked.get());
    EXPECT_EQ(copy.get(), "{A}");
}

TEST(SharedTextsDeathTest, BelongToTheThreadThatUsedThemFirst)
{
    EXPECT_DEATH(
        {
            const CZelSharedText here("host");
            std::thread([] { const CZelSharedText there("hosts"); }).join();
        },
        "one thread alone");
}
