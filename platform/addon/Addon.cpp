#include "addon/Addon.h"

#include "base/Registry.h"

void registerAddonInterfaceNames(bool registering)
{
    if (registering)
    {
        srvRegisterIIDName(ISrvRequestHandler::IID, "ISrvRequestHandler");
        srvRegisterIIDName(IKrmAddon::IID, "IKrmAddon");
    }
    else
    {
        srvUnregisterIIDName(ISrvRequestHandler::IID);
        srvUnregisterIIDName(IKrmAddon::IID);
    }
}
