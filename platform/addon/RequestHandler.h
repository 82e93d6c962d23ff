#pragma once

#include "base/RecordSet.h"

/// The way back to the client for one request. When the last reference goes before a final reply was sent, the daemon
/// ends the request itself.
struct IAppSendReply : vxIUnknown
{
    /// Fails, and writes nothing, after the final reply or when the client is gone. `text` is an error for the client.
    virtual vxStatus SendReply(vxStatus status, const CkrsetSP& reply, bool isFinal, std::string_view text) = 0;

    /// Says that the final reply comes on a later turn of the event loop. Until it is sent, or the last reference
    /// goes, the client's later requests wait, so that their replies keep the order of the requests.
    virtual void Defer() = 0;
};

using IAppSendReplySP = vxatlCComPtr<IAppSendReply>;

/// The daemon, as an object that handlers only pass on.
using IKrmApplicationSP = vxatlCComPtr<vxIUnknown>;

struct IKrmCommandParams : vxIUnknown
{
    virtual vxStatus GetClientSet(CkrsetSP& clientSet) = 0;
    virtual vxStatus GetCommandSet(CkrsetSP& commandSet) = 0;
};

using IKrmCommandParamsSP = vxatlCComPtr<IKrmCommandParams>;

/// Runs commands: SetExecuteParams, then Execute.
struct ISrvRequestHandler : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{7029B321-99DE-485E-A20C-83E712F0BE04}");

    virtual vxStatus SetExecuteParams(IKrmApplicationSP application, const IKrmCommandParamsSP& params,
                                      IAppSendReplySP reply) = 0;
    virtual vxStatus Execute() = 0;

    /// Lets go of the request. The daemon calls it on an add-on, which outlives every request.
    virtual void SetRequestDoneParams() = 0;
};

using ISrvRequestHandlerSP = vxatlCComPtr<ISrvRequestHandler>;

/// The base of a request handler. It holds the current request, and can reply to it for as long as it does.
class CSrvKrmHandler : public ISrvRequestHandler
{
public:
    vxStatus SetExecuteParams(IKrmApplicationSP application, const IKrmCommandParamsSP& params,
                              IAppSendReplySP reply) override;
    vxStatus Execute() override;
    void SetRequestDoneParams() override;

    /// Either set may be empty.
    virtual vxStatus HandleRequest(const CkrsetSP& clientSet, const CkrsetSP& commandSet) = 0;

    /// Answers whether the reply was taken, not the `status` that it carries.
    vxStatus SendReplySet(vxStatus status, const CkrsetSP& reply, bool isFinal, std::string_view text = {});

    vxStatus GetSendReplyObj(IAppSendReplySP& reply) const;
    vxStatus GetApplicationObj(IKrmApplicationSP& application) const;

protected:
    ~CSrvKrmHandler() = default;

    CkrsetSP m_clientSet;
    CkrsetSP m_requestSet;

private:
    IKrmApplicationSP m_application;
    IAppSendReplySP m_reply;
};

/// The base of a handler that serves one request, and takes its client from m_clientSet.
class CSrvKrmHandlerEx : public CSrvKrmHandler
{
public:
    vxStatus HandleRequest(const CkrsetSP&, const CkrsetSP& commandSet) override { return handleRequest(commandSet); }

    virtual vxStatus handleRequest(CkrsetSP request) = 0;

protected:
    ~CSrvKrmHandlerEx() = default;
};
