#include "CZelVirtualObjectInfo.h"

#include "IZelVirtualObjectListener.h"

#include <gmock/gmock.h>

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
