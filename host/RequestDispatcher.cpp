/*
 * Runs commands through the factory that Init stores: Execute asks it for a handler by the
 * command's name, gives the handler the application, the parameters and the reply, and runs it.
 * Clients and session numbers are kept beside this, and Execute consults neither.
 */
#include "host/RequestDispatcher.h"

vxStatus CRequestDispatcher::Init(vxatlCComPtr<ISrvRequestHandlerFactory> factory, T_env*, unsigned)
{
    m_factory = std::move(factory);
    return m_factory ? vxS_OK : vxE_POINTER;
}

vxStatus CRequestDispatcher::AddClient(const CkrsetSP& clientSet, vxatlCComPtr<vxIUnknown> clientInfo)
{
    m_clients[clientSet.get()] = std::move(clientInfo);
    return vxS_OK;
}

vxStatus CRequestDispatcher::RemoveClient(const CkrsetSP& clientSet)
{
    return m_clients.erase(clientSet.get()) ? vxS_OK : vxE_INVALIDARG;
}

vxStatus CRequestDispatcher::AddSession(const CkrsetSP& clientSet, vxatlCComPtr<vxIUnknown>,
                                        std::uint32_t& sessionNumber)
{
    if (!m_clients.contains(clientSet.get()))
        return vxE_INVALIDARG;
    // Numbers count up from 1 across all clients, and removing a client does not give its numbers
    // back.
    sessionNumber = ++m_lastSessionNumber;
    return vxS_OK;
}

vxStatus CRequestDispatcher::Execute(const CkrsetSP&, unsigned, IKrmApplicationSP application,
                                     const IKrmCommandParamsSP& params, IAppSendReplySP reply,
                                     const std::string& command, const CRequestRecord&)
{
    if (!m_factory)
        return vxE_UNEXPECTED;

    ISrvRequestHandlerSP handler;
    std::uint32_t unused[2] = {};
    // Whatever status the factory fails with, the caller sees an unknown command; a failure of
    // SetExecuteParams is passed on as it is.
    if (vxFailed(m_factory->GetRequestHandler(command, handler, unused[0], unused[1])))
        return KRM_E_UNKNOWN_COMMAND;

    VX_RETURN_IF_FAILED(handler->SetExecuteParams(std::move(application), params, std::move(reply)));
    return handler->Execute();
}
