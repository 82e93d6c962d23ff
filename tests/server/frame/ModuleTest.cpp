#include "base/Module.h"
#include "CZelServer.h"

#include <gtest/gtest.h>

namespace
{

vxatlCComPtr<vxIClassFactory> factoryOf(const tag_vxGUID& classId, vxStatus expected = vxS_OK)
{
    vxatlCComPtr<vxIClassFactory> factory;
    EXPECT_EQ(vxReceive(factory, [&](void** out) { return vxDllGetClassObject(classId, vxIClassFactory::IID, out); }),
              expected);
    return factory;
}

} // namespace

TEST(Module, CanBeUnloadedOnlyWhileNothingOfItIsHeld)
{
    EXPECT_FALSE(factoryOf(vxCreateGuid(), vxE_CLASSNOTAVAILABLE));
    EXPECT_EQ(factoryOf(CLSID_CZelServer), factoryOf(CLSID_CZelServer));
    EXPECT_EQ(vxDllCanUnloadNow(), vxS_OK);

    factoryOf(CLSID_CZelServer)->LockServer(true);
    EXPECT_EQ(vxDllCanUnloadNow(), vxS_FALSE);
    factoryOf(CLSID_CZelServer)->LockServer(false);

    vxatlCComPtr<IKrmAddon> addon;
    vxReceive(addon,
              [](void** out) { return factoryOf(CLSID_CZelServer)->CreateInstance(nullptr, IKrmAddon::IID, out); });
    EXPECT_EQ(vxDllCanUnloadNow(), vxS_FALSE);
    addon = nullptr;
    EXPECT_EQ(vxDllCanUnloadNow(), vxS_OK);
}

TEST(Module, LetsAnAggregatedInstanceAnswerAsItsOuterObject)
{
    const auto outer = vxMake<vxatlCComObjectRootEx<>>();
    const auto create = [&](auto& instance, const tag_vxGUID& iid) {
        return vxReceive(
            instance, [&](void** out) { return factoryOf(CLSID_CZelServer)->CreateInstance(outer.get(), iid, out); });
    };

    IZelFrameworkSP framework;
    EXPECT_EQ(create(framework, IZelFramework::IID), vxE_NOAGGREGATION);

    vxatlCComPtr<vxIUnknown> inner;
    ASSERT_EQ(create(inner, vxIUnknown::IID), vxS_OK);
    ASSERT_EQ(vxQueryInterface(*inner, framework), vxS_OK);
    vxatlCComPtr<IKrmAddon> addon;
    EXPECT_EQ(vxQueryInterface(*framework, addon), vxE_NOINTERFACE);
    framework = nullptr;
}
