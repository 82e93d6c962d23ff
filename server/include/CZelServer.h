#pragma once

#include "CZelReqHandlerFactory.h"
#include "addon/Addon.h"
#include "base/Messages.h"

/// The add-on that the daemon loads: it starts the server, receives every command, and is the service locator.
/// From `Init` on it lives until the library is unregistered, just before it is unloaded.
class CZelServer : public vxatlCComCoClass<CSrvKrmHandler, IKrmAddon, IZelFramework>
{
public:
    static constexpr tag_vxGUID CLSID = CLSID_CZelServer;
    static void registrationHook(bool a_bRegister);

    CZelServer();
    ~CZelServer() override;

    vxStatus Init(IKrmAddonSiteSP a_spSite) override;
    vxStatus HandleRequest(const CkrsetSP& a_spClientSet, const CkrsetSP& a_spCommandSet) override;

    /// Makes every manager anew. After a failure, commands are refused until it succeeds.
    vxStatus ReInit();

    vxStatus getEnvironment(T_env*& a_pEnvironment) override;
    vxStatus getZelClient(vxzel::IZelClientSP& a_spClient) override;
    vxStatus getObjectStorageManager(IZelObjectStorageManagerSP& a_spManager) override;
    vxStatus getQueryManager(IZelQueryManagerSP& a_spManager) override;
    vxStatus getNotificationManager(IZelServerNotificationManagerSP& a_spManager) override;
    vxStatus getServerConfigManager(vxzelserver::IZelServerConfigManagerSP& a_spManager) override;
    vxStatus getSessionsChannelsManager(IZelSessionsChannelsManagerSP& a_spManager) override;
    vxStatus getRulebaseStorageManager(vxzelserver::IZelRulebaseStorageManagerSP& a_spManager) override;
    vxStatus getTransactionManager(vxzelserver::IZelTransactionManagerSP& a_spManager) override;

private:
    class CProcessHold;

    vxStatus _initFactory(const char* a_szName, const std::string& a_sDbName);
    vxStatus _initDispatchers(const IKrmAddonSiteSP& a_spSite);
    vxStatus _checkInitialized(const CkrsetSP& a_spClientSet, const krset& a_oCommandSet);
    vxStatus _dispatch(const CkrsetSP& a_spClientSet, const CkrsetSP& a_spCommandSet);
    void registerToHaFullSync();
    void haFullSyncCb();

    template <class Pointer>
    vxStatus _getManager(Pointer CZelReqHandlerFactory::Managers::*a_pMember, Pointer& a_spManager) const;

    ISrvRequestDispatcherSP m_spRequestDispatcher;
    vxatlCComPtr<CZelReqHandlerFactory> m_spFactory;
    T_env* m_pEnvironment = nullptr;
    vxzelserver::CZelClientConnectionStateDispatcherSP m_spStateDispatcher;
    bool m_bFactoryReady = false;
    bool m_bInitOk = false;
    ISessionDisconnectionSP m_spSessionDisconnection;
    T_msg_handle m_hFullSync = 0;
};
