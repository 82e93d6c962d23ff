#pragma once

#include "base/RecordSet.h"

#include <functional>

/// The daemon's component through which an add-on calls a service on the network.
struct IKrmServiceTransport : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{5E0F7C52-8B1A-4D36-9E47-0C3A92D6B871}");

    /// The outcome of a call: the status, the reply when it succeeded, and otherwise why it failed. That text quotes
    /// neither the request nor the reply: they may hold secrets.
    using Done = std::function<void(vxStatus status, const CkrsetSP& reply, const std::string& error)>;

    /// Sends one request to a numeric address and hands its one reply to `done`, two seconds at most after the call.
    /// The event loop goes on meanwhile, and `done` runs on it on a later turn. Should the daemon stop first, `done` is
    /// dropped without being run.
    virtual void Call(const std::string& address, std::uint16_t port, const krset& request, Done done) = 0;
};

inline constexpr tag_vxGUID CLSID_KrmServiceTransport = vxGuid("{B7D14A09-63C5-4E2F-8A1D-47F0E95C2B36}");
