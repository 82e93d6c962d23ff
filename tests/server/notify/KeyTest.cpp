/*
 * Checks that live object keys compare, order and print by their text alone, whichever way they
 * were made. One test copies and moves keys into a map and then finds them again. The other builds
 * keys both from objects and from plain text, and holds their comparison against that of the
 * texts.
 */
#include "CZelLiveObjectKey.h"
#include "CZelResultSetElement.h"
#include "CZelVirtualObjectInfo.h"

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
    // The lookup key is made afresh from text, so it is found only if equality rests on the text
    // and not on a common origin.
    EXPECT_EQ(keys.at(CZelLiveObjectKey("{A}_host")), 1);
    EXPECT_EQ(keys.begin()->first, first);
    EXPECT_LT(first, second);
    EXPECT_NE(first, second);
}

TEST(LiveObjectKeys, OrderAsTheirTextsWhicheverWayTheyWereMade)
{
    // Columns are set only when given, so a key for a static class is made from an object that has
    // no result set.
    const auto object = [](const char* uid, const char* className, std::vector<CZelResultSetElement> columns = {}) {
        auto info = vxMake<CZelVirtualObjectInfo>(CZelVirtualObjectInfo::MainUid{uid}, className);
        if (!columns.empty())
            info->setResultSet(columns);
        return CZelLiveObjectKey(*info);
    };
    const vxzel::CZelString dynamic(vxzel::CZelSchemaAttributes::DYNAMIC_PREFIX);
    const std::vector<CZelResultSetElement> columns{CZelResultSetElement("name"), CZelResultSetElement("site")};
    // A static class whose key has the same text around the UID as a dynamic object's.
    const auto lookalike = dynamic.substr(1) + "__" + columns[0].serialize() + "_" + columns[1].serialize();
    const std::vector<CZelLiveObjectKey> keys{
        object("{A}", "host"),
        object("{A}", "hos"),
        object("{A}_", "host"),
        object("{B}", "host"),
        object("{A}", "__dynamic-1", columns),
        object("{A}", "__dynamic-2", {columns[0]}),
        object("{B}", "__dynamic-1", columns),
        object("{A}", lookalike.c_str()),
        object("{B}", lookalike.c_str()),
        CZelLiveObjectKey("{A}_host"),
        CZelLiveObjectKey("{A}_hos"),
        CZelLiveObjectKey("{A}_hostx"),
        CZelLiveObjectKey("{A}"),
        CZelLiveObjectKey(""),
        CZelLiveObjectKey(object("{A}", "__dynamic-1", columns).getText()),
        CZelLiveObjectKey(dynamic + "_{A}"),
    };
    EXPECT_EQ(keys[0].getText(), "{A}_host");
    // A dynamic class's own name does not appear in the key: the prefix, the UID and the
    // serialized columns stand in its place.
    EXPECT_EQ(keys[4].getText(), dynamic + "_{A}_" + columns[0].serialize() + "_" + columns[1].serialize());
    // The 16 keys are paired with themselves and in both directions, 256 pairs in all, so equality
    // and both orders are covered.
    for (const auto& left : keys)
        for (const auto& right : keys)
        {
            EXPECT_EQ(left <=> right, left.getText() <=> right.getText()) << left.getText() << " " << right.getText();
            EXPECT_EQ(left == right, left.getText() == right.getText()) << left.getText() << " " << right.getText();
        }
}
