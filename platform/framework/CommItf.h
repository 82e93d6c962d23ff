/*
 * Declares the calls by which a framework client links up with a server process and sends it
 * record sets, each under a subject text. Connection settings, state and sending share one
 * interface, and replies come back through listeners that the caller hands in.
 */
#pragma once

#include "base/RecordSet.h"

namespace vxzel
{

/// The channel over which a framework client reaches a server in another process.
struct ICommItfGeneric : vxIUnknown
{
    using Listener = vxatlCComPtr<vxIUnknown>;

    virtual bool isConnected() = 0;
    virtual void setIdentity(const std::string& user, const std::string& application) = 0;
    virtual int connect() = 0;
    virtual void setServerName(const std::string& name) = 0;
    virtual std::string getServerName() = 0;
    virtual void setPort(int port) = 0;
    virtual int getPort() = 0;
    virtual bool isSecure() = 0;
    virtual bool isReadOnly() = 0;
    virtual void setTimeout(int milliseconds) = 0;
    virtual int getTimeout() = 0;
    virtual void disconnect() = 0;
    virtual bool hasPendingRequests() = 0;
    virtual void setStateListener(Listener listener) = 0;
    virtual Listener getStateListener() = 0;
    virtual void cancelRequest(int requestId) = 0;
    virtual int getLastError() = 0;
    // Of the four ways to send, this one alone answers a status; the others return nothing, so
    // their callers cannot tell from the call whether it worked.
    virtual vxStatus sendRequest(const std::string& subject, const CkrsetSP& body, Listener onReply) = 0;
    virtual void sendOneWay(const std::string& subject, const CkrsetSP& body, int flags) = 0;
    virtual void sendAsync(const std::string& subject, const CkrsetSP& body, int flags, Listener onReply) = 0;
    virtual void sendKeptOpen(const std::string& subject, const CkrsetSP& body, int flags, Listener onReply) = 0;
};

} // namespace vxzel
