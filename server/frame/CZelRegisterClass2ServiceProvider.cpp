#include "CZelRegisterClass2ServiceProvider.h"

#include "vxzel_internal_utils.h"

namespace vxzelshared
{

CZelRegisterClass2ServiceProvider::CZelRegisterClass2ServiceProvider(vxzel::IZelClientSP a_spClient,
                                                                     vxIUnknown* a_pService,
                                                                     const tag_vxGUID& a_oServiceId)
    : m_spClient(std::move(a_spClient)), m_oServiceId(a_oServiceId)
{
    _provider().registerService(m_oServiceId, a_pService);
}

CZelRegisterClass2ServiceProvider::~CZelRegisterClass2ServiceProvider()
{
    vxGuard("unregistering a service", [this] { _provider().unregisterService(m_oServiceId); });
}

vxzel::IZelServiceProvider& CZelRegisterClass2ServiceProvider::_provider() const
{
    return *smartPointerCast<vxzel::CZelClient>(m_spClient)->getServiceProvider();
}

} // namespace vxzelshared
