#pragma once

#include "addon/ServiceTransport.h"

/// Speaks to a service over TCP, a line of JSON each way. The event loop stands still meanwhile, hence the time limit.
class CServiceTransport : public vxatlCComCoClass<IKrmServiceTransport>
{
public:
    static constexpr tag_vxGUID CLSID = CLSID_KrmServiceTransport;

    vxStatus Call(const std::string& address, std::uint16_t port, const krset& request, CkrsetSP& reply,
                  std::string& error) override;
};
