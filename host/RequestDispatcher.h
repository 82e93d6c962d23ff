/*
 * Declares the dispatcher and the little state it keeps between calls. Init must supply a factory
 * before Execute can run anything, and AddClient must come before AddSession for the same client
 * set.
 */
#pragma once

#include "addon/RequestDispatcher.h"

#include <map>

/// The component through which an add-on has its commands run by the handlers of its factory.
class CRequestDispatcher : public vxatlCComCoClass<ISrvRequestDispatcher>
{
public:
    static constexpr tag_vxGUID CLSID = CLSID_SrvRequestDispatcher;

    vxStatus Init(vxatlCComPtr<ISrvRequestHandlerFactory> factory, T_env* environment, unsigned flags) override;
    vxStatus AddClient(const CkrsetSP& clientSet, vxatlCComPtr<vxIUnknown> clientInfo) override;
    vxStatus RemoveClient(const CkrsetSP& clientSet) override;
    vxStatus AddSession(const CkrsetSP& clientSet, vxatlCComPtr<vxIUnknown> clientInfo,
                        std::uint32_t& sessionNumber) override;
    vxStatus Execute(const CkrsetSP& clientSet, unsigned flags, IKrmApplicationSP application,
                     const IKrmCommandParamsSP& params, IAppSendReplySP reply, const std::string& command,
                     const CRequestRecord& record) override;

private:
    vxatlCComPtr<ISrvRequestHandlerFactory> m_factory;
    // Keyed by the address of the set, which the key does not keep alive: a client is found again
    // only through the same object, not through an equal copy.
    std::map<const krset*, vxatlCComPtr<vxIUnknown>> m_clients;
    std::uint32_t m_lastSessionNumber = 0;
};
