#pragma once

#include "CZelBaseReqHandler.h"
#include "CZelClientConnectionStateDispatcher.h"
#include "CZelRegisterClass2ServiceProvider.h"
#include "framework/Commands.h"

#include <list>

// The ids under which two managers are services of the framework client.
inline constexpr tag_vxGUID SID_ZelObjectStorageManager = vxGuid("{8C1D6F3E-C27B-44A5-A385-7AF1E8D5DB26}");
inline constexpr tag_vxGUID SID_ZelQueryManager = vxGuid("{6E8CA045-2D2F-468E-B6F0-C71DB579E6CD}");

/// Owns what the server builds at start-up: the framework client, the managers, and one prototype handler for each
/// command, of which every request gets a clone.
///
/// Each successful initialisation makes a new generation of them. Earlier generations stay alive until the factory
/// goes, because open requests still use them and they must hear their clients disconnect.
class CZelReqHandlerFactory final : public vxatlCComObjectRootEx<ISrvRequestHandlerFactory>
{
public:
    using Dispatcher = vxzelserver::CZelClientConnectionStateDispatcher;

    /// The current generation; all empty before a successful initialisation and after a failed one.
    struct Managers
    {
        IZelObjectStorageManagerSP objectStorage;
        vxzel::IZelClientSP client;
        IZelQueryManagerSP query;
        vxzelserver::IZelServerConfigManagerSP config;
        IZelServerNotificationManagerSP notification;
        IZelSessionsChannelsManagerSP sessionsChannels;
        vxzelserver::IZelRulebaseStorageManagerSP rulebaseStorage;
        vxzelserver::IZelTransactionManagerSP transaction;
    };

    CZelReqHandlerFactory();
    ~CZelReqHandlerFactory() override;

    /// `a_sDbName` is empty except in local mode, where it names the sub-folder of the configuration.
    vxStatus init(const IZelFrameworkSP& a_spFramework, Dispatcher& a_oDispatcher,
                  const ISessionDisconnectionSP& a_spDisconnection, const std::string& a_sDbName);
    vxStatus ReInit(Dispatcher& a_oDispatcher, const ISessionDisconnectionSP& a_spDisconnection);

    vxStatus GetRequestHandler(const std::string& a_sCommand, ISrvRequestHandlerSP& a_spHandler,
                               std::uint32_t& a_uValue1, std::uint32_t& a_uValue2) override;
    vxStatus GetRequestHandlerById(std::uint32_t, ISrvRequestHandlerSP&, std::uint32_t&, std::uint32_t&) override;

    const Managers& getManagers() const { return m_oManagers; }

private:
    vxStatus _createZelClient(const std::string& a_sDbName);
    vxStatus _runSchemaTransformation(const std::string& a_sDbName, const CkrsetSP& a_spClientSet);
    vxStatus _createManagers(Dispatcher& a_oDispatcher, const ISessionDisconnectionSP& a_spDisconnection,
                             const std::string& a_sDbName);
    void _registerServices();
    void _registerHandlers();
    void _releaseManagers();

    template <class Handler>
    void _registerHandler(vxzel::EZelCommand a_eCommand);

    std::map<std::string, const CZelBaseReqHandler*> m_moCommand2Prototype;
    Managers m_oManagers;
    IZelFrameworkSP m_spFramework;

    // Of every generation.
    std::vector<CZelBaseReqHandlerSP> m_vPrototypes;
    std::list<vxzelshared::CZelRegisterClass2ServiceProvider> m_loServices;
};
