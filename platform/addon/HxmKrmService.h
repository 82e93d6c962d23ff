#pragma once

#include "base/Status.h"

#include <cstdint>
#include <functional>
#include <memory>

/// The proxy of the management web service. Each call is a connection of its own, which ends with the call. It is
/// made with std::make_shared, since a call holds it.
class HxmKrmService : public std::enable_shared_from_this<HxmKrmService>
{
public:
    HxmKrmService(std::string address, std::uint16_t port) : m_address(std::move(address)), m_port(port) {}

    /// The secret by which the service knows the client's session. It is sent with each call, and never traced.
    void setToken(std::string token) { m_token = std::move(token); }

    /// Answers whether no network object but the one with that UID has the name. The event loop goes on meanwhile:
    /// `done` runs on it once the service has answered or its time is up, and the proxy lives until then.
    void verifyNetObjNameUnique(const std::string& name, const std::string& uid,
                                std::function<void(vxStatus status, bool isUnique)> done);

    /// Reports why the last call failed, as an error of `context`.
    void logFault(const char* context) const;

private:
    std::string m_address;
    std::uint16_t m_port;
    std::string m_token;
    std::string m_fault;
};
