#pragma once

#include "addon/RequestHandler.h"
#include "base/EventLoop.h"

/// What ISrvRequestDispatcher::Execute answers for a command that has no handler.
inline constexpr vxStatus KRM_E_UNKNOWN_COMMAND = static_cast<vxStatus>(0x80041001);

struct ISrvRequestHandlerFactory : vxIUnknown
{
    /// A handler for one request. The two values beside it are the factory's own; the daemon does not use them.
    virtual vxStatus GetRequestHandler(const std::string& command, ISrvRequestHandlerSP& handler, std::uint32_t& value1,
                                       std::uint32_t& value2) = 0;

    /// The same for a numbered command, which this daemon never sends.
    virtual vxStatus GetRequestHandlerById(std::uint32_t command, ISrvRequestHandlerSP& handler, std::uint32_t& value1,
                                           std::uint32_t& value2) = 0;
};

/// Where a request comes from.
struct CRequestRecord
{
    std::uint64_t sequence = 0;
    std::string sessionId;
};

/// The daemon's component that finds the handler of a command and runs it.
struct ISrvRequestDispatcher : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{4B15B1AC-E48A-4336-ABD5-904159FDFB70}");

    virtual vxStatus Init(vxatlCComPtr<ISrvRequestHandlerFactory> factory, T_env* environment, unsigned flags) = 0;

    /// The dispatcher holds `clientInfo` until the client is removed.
    virtual vxStatus AddClient(const CkrsetSP& clientSet, vxatlCComPtr<vxIUnknown> clientInfo) = 0;
    virtual vxStatus RemoveClient(const CkrsetSP& clientSet) = 0;
    virtual vxStatus AddSession(const CkrsetSP& clientSet, vxatlCComPtr<vxIUnknown> clientInfo,
                                std::uint32_t& sessionNumber) = 0;

    virtual vxStatus Execute(const CkrsetSP& clientSet, unsigned flags, IKrmApplicationSP application,
                             const IKrmCommandParamsSP& params, IAppSendReplySP reply, const std::string& command,
                             const CRequestRecord& record) = 0;
};

using ISrvRequestDispatcherSP = vxatlCComPtr<ISrvRequestDispatcher>;

inline constexpr tag_vxGUID CLSID_SrvRequestDispatcher = vxGuid("{34C65B7E-1F37-453F-A3EC-B7B63342F025}");
