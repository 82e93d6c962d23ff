// A plug-in command: answers the host that it is given, with a greeting in its comments.

#include "IZelCommandHandler.h"
#include "base/Module.h"

class CGreeter : public vxatlCComCoClass<IZelCommandHandler>
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid("{5C1E7A90-42B6-4D0F-8E3A-97D1B2C4F608}");

    void init(IZelFrameworkSP) override {}

    void handle(vxzel::IZelObjectSP host, vxzel::IZelReplySP reply) override
    {
        host->setFieldValue("comments", "Hello, " + host->getName());
        reply->sendReply(host, true);
    }
};

static vxatlCComModule g_module{vxObjectEntry<CGreeter>("acme.greeter")};
VX_EXPORT_MODULE(g_module)
