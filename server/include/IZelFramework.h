#pragma once

#include "base/Component.h"
#include "base/EventLoop.h"

struct IZelObjectStorageManager;
struct IZelQueryManager;
struct IZelServerNotificationManager;
struct IZelSessionsChannelsManager;

using IZelObjectStorageManagerSP = vxatlCComPtr<IZelObjectStorageManager>;
using IZelQueryManagerSP = vxatlCComPtr<IZelQueryManager>;
using IZelServerNotificationManagerSP = vxatlCComPtr<IZelServerNotificationManager>;
using IZelSessionsChannelsManagerSP = vxatlCComPtr<IZelSessionsChannelsManager>;

namespace vxzel
{
struct IZelClient;
using IZelClientSP = vxatlCComPtr<IZelClient>;
} // namespace vxzel

namespace vxzelserver
{
struct IZelServerConfigManager;
struct IZelRulebaseStorageManager;
struct IZelTransactionManager;

using IZelServerConfigManagerSP = vxatlCComPtr<IZelServerConfigManager>;
using IZelRulebaseStorageManagerSP = vxatlCComPtr<IZelRulebaseStorageManager>;
using IZelTransactionManagerSP = vxatlCComPtr<IZelTransactionManager>;
} // namespace vxzelserver

/// The server's service locator. A getter gives the current manager, or an empty pointer while there is none yet.
struct IZelFramework : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{08A9239F-0046-4BA8-B7E4-4C6AB05965F3}");

    virtual vxStatus getEnvironment(T_env*& a_pEnvironment) = 0;
    virtual vxStatus getZelClient(vxzel::IZelClientSP& a_spClient) = 0;
    virtual vxStatus getObjectStorageManager(IZelObjectStorageManagerSP& a_spManager) = 0;
    virtual vxStatus getQueryManager(IZelQueryManagerSP& a_spManager) = 0;
    virtual vxStatus getNotificationManager(IZelServerNotificationManagerSP& a_spManager) = 0;
    virtual vxStatus getServerConfigManager(vxzelserver::IZelServerConfigManagerSP& a_spManager) = 0;
    virtual vxStatus getSessionsChannelsManager(IZelSessionsChannelsManagerSP& a_spManager) = 0;
    virtual vxStatus getRulebaseStorageManager(vxzelserver::IZelRulebaseStorageManagerSP& a_spManager) = 0;
    virtual vxStatus getTransactionManager(vxzelserver::IZelTransactionManagerSP& a_spManager) = 0;

    /// A getter as an expression: `get(&IZelFramework::getQueryManager)`.
    template <class Service>
    vxatlCComPtr<Service> get(vxStatus (IZelFramework::*a_pGetter)(vxatlCComPtr<Service>&))
    {
        vxatlCComPtr<Service> l_spService;
        (this->*a_pGetter)(l_spService);
        return l_spService;
    }
};

using IZelFrameworkSP = vxatlCComPtr<IZelFramework>;
