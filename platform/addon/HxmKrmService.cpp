#include "addon/HxmKrmService.h"

#include "addon/ServiceTransport.h"
#include "base/Registry.h"
#include "base/Trace.h"

void HxmKrmService::verifyNetObjNameUnique(const std::string& name, const std::string& uid,
                                           std::function<void(vxStatus status, bool isUnique)> done)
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
        return done(status, false);
    }
    transport->Call(m_address, m_port, *request,
                    [self = shared_from_this(), done = std::move(done)](vxStatus status, const CkrsetSP& reply,
                                                                        const std::string& error) {
                        if (vxFailed(status))
                        {
                            self->m_fault = error;
                            return done(status, false);
                        }
                        const auto& result = krobj_gettext(*reply, "result");
                        if (result != "true" && result != "false")
                        {
                            self->m_fault = "its reply has no boolean \"result\"";
                            return done(vxE_FAIL, false);
                        }
                        done(vxS_OK, result == "true");
                    });
}

void HxmKrmService::logFault(const char* context) const
{
    vxError("%s: the management web service at %s, port %u, failed: %s", context, m_address, m_port, m_fault);
}
