#include "CZelVirtualObjectInfo.h"

#include "CZelResultSetElement.h"
#include "IZelVirtualObjectListener.h"
#include "base/Md5.h"

#include <gmock/gmock.h>

#include <optional>

using testing::ElementsAre;

namespace
{

/// Notes each call in the drop list.
struct Listener : vxatlCComObjectRootEx<IZelVirtualObjectListener>
{
    explicit Listener(CZelVirtualObjectInfo& watched) : info(watched) {}

    void objectUpdated(novix::CTransaction&, const vxzel::IZelObjectSP&, CZelDropList& calls, const CkrsetSP&) override
    {
        calls.push_back("updated to " + info.getMD5());
    }

    void verifyObjCompliance(novix::CTransaction&, const vxzel::IZelObjectSP&, CZelDropList& calls,
                             const CkrsetSP&) override
    {
        calls.push_back("verified");
    }

    void objectDeleted(const vxzel::CZelString& uid, CZelDropList& calls) override
    {
        info.unregisterListener(nullptr);
        calls.push_back("deleted " + uid + " of " + info.getClassName());
    }

    CZelVirtualObjectInfo& info;
};

} // namespace

TEST(VirtualObjectInfo, TellsItsOneListenerWhoMayLeaveMeanwhile)
{
    CZelVirtualObjectInfo info("demo", "host");
    info.addDependent("old");
    EXPECT_THROW(info.getResultSet(), vxzel::CZelException);
    info.registerListener(vxMake<Listener>(info));
    EXPECT_THROW(info.registerListener(vxMake<Listener>(info)), vxzel::CZelException);

    const auto reloaded = vxMake<CZelVirtualObjectInfo>(CZelVirtualObjectInfo::MainUid{"uid"}, "other");
    reloaded->setMD5("digest");
    reloaded->addDependent("new");

    novix::CTransaction transaction;
    CZelDropList calls;
    info._notify(transaction, {}, calls, {});
    info._update(transaction, {}, reloaded, calls, {});
    info._delete(calls);
    info._delete(calls);
    EXPECT_THAT(calls, ElementsAre("verified", "updated to digest", "deleted uid of host"));
    EXPECT_THAT(info.getDependentVector(), ElementsAre("new"));
    EXPECT_THROW(info.unregisterListener(nullptr), vxzel::CZelException);
}

TEST(VirtualObjectInfo, KeepsEveryDigestTextAsItWasGiven)
{
    const std::string digest = vx_md5_sig_create("host");
    for (const std::string& text : {digest, digest.substr(1), digest + "0", std::string(32, 'F'), std::string(32, 'g'),
                                    std::string("digest"), std::string()})
    {
        CZelVirtualObjectInfo info;
        info.setMD5(digest);
        info.setMD5(text);
        EXPECT_EQ(info.getMD5(), text);
        EXPECT_EQ(CZelVirtualObjectInfo(info).getMD5(), text);

        CZelVirtualObjectInfo updated;
        novix::CTransaction transaction;
        CZelDropList calls;
        updated._update(transaction, {}, vxMake<CZelVirtualObjectInfo>(info), calls, {});
        EXPECT_EQ(updated.getMD5(), text);
    }
}

TEST(VirtualObjectInfo, RowsOfOneResultSetShareIt)
{
    const std::vector<CZelResultSetElement> columns{CZelResultSetElement("name"), CZelResultSetElement("site")};
    const std::vector<CZelResultSetElement> others{columns[0], CZelResultSetElement("site")};
    std::optional<CZelVirtualObjectInfo> first(std::in_place);
    CZelVirtualObjectInfo second;
    CZelVirtualObjectInfo third;
    first->setResultSet(columns);
    second.setResultSet(columns);
    third.setResultSet(others);
    EXPECT_EQ(&first->getResultSet(), &second.getResultSet());
    EXPECT_NE(&first->getResultSet(), &third.getResultSet());
    ASSERT_EQ(third.getResultSet().size(), 2);
    EXPECT_TRUE(third.getResultSet()[0].isSameAs(columns[0]));
    EXPECT_FALSE(third.getResultSet()[1].isSameAs(columns[1]));

    // Once the last set made is gone, the next one is made anew.
    third.setResultSet({});
    EXPECT_FALSE(third.hasResultSet());
    first.reset();
    second = CZelVirtualObjectInfo();
    third.setResultSet(columns);
    EXPECT_EQ(third.getResultSet().size(), 2);
    EXPECT_EQ(CZelVirtualObjectInfo(third).getResultSet().data(), third.getResultSet().data());
}

TEST(VirtualObjectInfo, IsMadeOfItsRecordsAsItWas)
{
    const std::vector<CZelResultSetElement> columns{CZelResultSetElement("name")};
    const std::string digest = vx_md5_sig_create("host");
    const auto records = vxMake<CZelVirtualObjectInfoRecords>();
    for (const std::string& text : {digest, std::string("digest"), std::string()})
    {
        CZelVirtualObjectInfo info(CZelVirtualObjectInfo::MainUid{"uid of " + text}, "host");
        info.setDbName("demo");
        info.setMD5(text);
        if (!text.empty())
        {
            info.addDependent("a referenced " + text);
            info.setResultSet(columns);
        }
        records->keep(info);
    }
    CZelVirtualObjectInfo watched("demo", "host");
    watched.registerListener(vxMake<Listener>(watched));
    EXPECT_THROW(records->keep(watched), vxzel::CZelException);

    const auto infos = records->take();
    EXPECT_EQ(records->size(), 0u);
    ASSERT_EQ(infos.size(), 3u);
    for (size_t row = 0; row < infos.size(); ++row)
    {
        const CZelVirtualObjectInfo& info = *infos[row];
        const std::string text = std::vector<std::string>{digest, "digest", ""}[row];
        EXPECT_EQ(info.getMainUid(), "uid of " + text);
        EXPECT_EQ(info.getClassName(), "host");
        EXPECT_EQ(info.getDbName(), "demo");
        EXPECT_EQ(info.getMD5(), text);
        EXPECT_EQ(info.getDependentVector(),
                  text.empty() ? std::vector<std::string>{} : std::vector<std::string>{"a referenced " + text});
        EXPECT_EQ(info.hasResultSet(), !text.empty());
        EXPECT_FALSE(info.hasRegisteredListeners());
    }
    watched.unregisterListener(nullptr);
}
