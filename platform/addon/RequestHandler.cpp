#include "addon/RequestHandler.h"

vxStatus CSrvKrmHandler::SetExecuteParams(IKrmApplicationSP application, const IKrmCommandParamsSP& params,
                                          IAppSendReplySP reply)
{
    if (!params)
        return vxE_POINTER;
    m_application = std::move(application);
    m_reply = std::move(reply);
    VX_RETURN_IF_FAILED(params->GetClientSet(m_clientSet));
    return params->GetCommandSet(m_requestSet);
}

vxStatus CSrvKrmHandler::Execute()
{
    return HandleRequest(m_clientSet, m_requestSet);
}

void CSrvKrmHandler::SetRequestDoneParams()
{
    m_clientSet = nullptr;
    m_requestSet = nullptr;
    m_application = nullptr;
    m_reply = nullptr;
}

vxStatus CSrvKrmHandler::SendReplySet(vxStatus status, const CkrsetSP& reply, bool isFinal, std::string_view text)
{
    return m_reply ? m_reply->SendReply(status, reply, isFinal, text) : vxE_UNEXPECTED;
}

vxStatus CSrvKrmHandler::GetSendReplyObj(IAppSendReplySP& reply) const
{
    reply = m_reply;
    return reply ? vxS_OK : vxE_UNEXPECTED;
}

vxStatus CSrvKrmHandler::GetApplicationObj(IKrmApplicationSP& application) const
{
    application = m_application;
    return application ? vxS_OK : vxE_UNEXPECTED;
}
