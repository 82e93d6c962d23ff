#pragma once

#include "addon/ServiceTransport.h"
#include "base/EventLoop.h"

#include <asio/ip/address.hpp>

#include <optional>

/// Speaks to a service over TCP, a line of JSON each way, on the daemon's event loop.
class CServiceTransport : public vxatlCComCoClass<IKrmServiceTransport>
{
public:
    static constexpr tag_vxGUID CLSID = CLSID_KrmServiceTransport;

    void Call(const std::string& address, std::uint16_t port, const krset& request, Done done) override;

    /// The loop on which every call runs. Null drops the calls under way, whose code may lie in a library that is
    /// about to be unloaded.
    static void useLoop(CEventLoop* loop);
};

/// The address of a service: a numeric one, or localhost. No name is looked up, since that could outlast any limit.
std::optional<asio::ip::address> serviceAddress(const std::string& address);
