/*
 * Answers each call of the channel interface with a constant and keeps no state. Values that are
 * set are dropped: after setPort(80), getPort() still gives 0.
 */
#pragma once

#include "framework/CommItf.h"

/// The channel of the server's own framework client. There is no other process to reach, so it does nothing.
class CCommItf final : public vxatlCComObjectRootEx<vxzel::ICommItfGeneric>
{
public:
    // Connected from the start, without a call to connect(), and still so after disconnect().
    bool isConnected() override { return true; }
    void setIdentity(const std::string&, const std::string&) override {}
    int connect() override { return 0; }
    void setServerName(const std::string&) override {}
    std::string getServerName() override { return {}; }
    void setPort(int) override {}
    int getPort() override { return 0; }
    bool isSecure() override { return false; }
    bool isReadOnly() override { return false; }
    void setTimeout(int) override {}
    int getTimeout() override { return 0; }
    void disconnect() override {}
    bool hasPendingRequests() override { return false; }
    void setStateListener(Listener) override {}
    Listener getStateListener() override { return nullptr; }
    void cancelRequest(int) override {}
    int getLastError() override { return 0; }
    // The one send that reports that nothing was sent; the others return nothing, and no listener
    // is ever called.
    vxStatus sendRequest(const std::string&, const CkrsetSP&, Listener) override { return vxE_NOTIMPL; }
    void sendOneWay(const std::string&, const CkrsetSP&, int) override {}
    void sendAsync(const std::string&, const CkrsetSP&, int, Listener) override {}
    void sendKeptOpen(const std::string&, const CkrsetSP&, int, Listener) override {}
};
