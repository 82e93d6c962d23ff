#pragma once

#include "addon/ServiceTransport.h"

#include <asio/ip/address.hpp>

#include <optional>

/// Speaks to a service over TCP, a line of JSON each way. The event loop stands still meanwhile, hence the time limit.
class CServiceTransport : public vxatlCComCoClass<IKrmServiceTransport>
{
public:
    static constexpr tag_vxGUID CLSID = CLSID_KrmServiceTransport;

    vxStatus Call(const std::string& address, std::uint16_t port, const krset& request, CkrsetSP& reply,
                  std::string& error) override;
};

/// The address of a service: a numeric one, or localhost. No name is looked up, since that could outlast any limit.
std::optional<asio::ip::address> serviceAddress(const std::string& address);
