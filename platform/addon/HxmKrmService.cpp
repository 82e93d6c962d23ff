#include "addon/HxmKrmService.h"

#include "addon/ServiceTransport.h"
#include "base/Registry.h"
#include "base/Trace.h"

vxStatus HxmKrmService::verifyNetObjNameUnique(const std::string& name, const std::string& uid, bool& isUnique)
{
    const auto request = krobj_new();
    krobj_put(*request, "method", "verifyNetObjNameUnique");
    krobj_put(*request, "token", m_token);
    krobj_put(*request, "name", name);
    krobj_put(*request, "uid", uid);

    vxatlCComPtr<IKrmServiceTransport> transport;
    if (const vxStatus status = vxCreateInstance(CLSID_KrmServiceTransport, transport); vxFailed(status))
    {
        m_fault = "the daemon has no transport to it";
        return status;
    }
    CkrsetSP reply;
    VX_RETURN_IF_FAILED(transport->Call(m_address, m_port, *request, reply, m_fault));

    const auto& result = krobj_gettext(*reply, "result");
    if (result != "true" && result != "false")
    {
        m_fault = "its reply has no boolean \"result\"";
        return vxE_FAIL;
    }
    isUnique = result == "true";
    return vxS_OK;
}

void HxmKrmService::logFault(const char* context) const
{
    vxError("%s: the management web service at %s, port %u, failed: %s", context, m_address, m_port, m_fault);
}
