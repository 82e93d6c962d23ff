#pragma once

#include "framework/Client.h"

namespace vxzelshared
{

/// Keeps a service registered with a framework client for its own lifetime.
class CZelRegisterClass2ServiceProvider
{
public:
    CZelRegisterClass2ServiceProvider(vxzel::IZelClientSP a_spClient, vxIUnknown* a_pService,
                                      const tag_vxGUID& a_oServiceId);
    /// Whichever copy goes first ends the registration.
    CZelRegisterClass2ServiceProvider(const CZelRegisterClass2ServiceProvider&) = default;
    ~CZelRegisterClass2ServiceProvider();

private:
    vxzel::IZelServiceProvider& _provider() const;

    vxzel::IZelClientSP m_spClient;
    tag_vxGUID m_oServiceId;
};

} // namespace vxzelshared
