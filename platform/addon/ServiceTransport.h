#pragma once

#include "base/RecordSet.h"

/// The daemon's component through which an add-on calls a service on the network.
struct IKrmServiceTransport : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{5E0F7C52-8B1A-4D36-9E47-0C3A92D6B871}");

    /// Sends one request to a numeric address and waits for its one reply, two seconds at most in all.
    /// On failure `error` says why, and quotes neither of the two: they may hold secrets.
    virtual vxStatus Call(const std::string& address, std::uint16_t port, const krset& request, CkrsetSP& reply,
                          std::string& error) = 0;
};

inline constexpr tag_vxGUID CLSID_KrmServiceTransport = vxGuid("{B7D14A09-63C5-4E2F-8A1D-47F0E95C2B36}");
