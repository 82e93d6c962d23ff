#include "base/Registry.h"

#include "base/Module.h"
#include "base/ScopeExit.h"
#include "base/Trace.h"

#include <dlfcn.h>

#include <map>
#include <stdexcept>

namespace
{

struct RegisteredClass
{
    std::string libraryPath;
    vxatlCComPtr<vxIClassFactory> factory;
};

std::map<tag_vxGUID, RegisteredClass> g_classes;
std::map<std::string, tag_vxGUID, std::less<>> g_progIds;
std::map<tag_vxGUID, std::string> g_interfaceNames;

vxStatus fetchFactory(const tag_vxGUID& clsid, RegisteredClass& registered)
{
    void* const library = ::dlopen(registered.libraryPath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return vxE_CLASSNOTAVAILABLE;
    const ScopeExit close([&] { ::dlclose(library); });

    auto* const getClassObject =
        reinterpret_cast<decltype(vxDllGetClassObject)*>(::dlsym(library, "vxDllGetClassObject"));
    if (!getClassObject)
        return vxE_CLASSNOTAVAILABLE;
    return vxReceive(registered.factory, [&](void** out) { return getClassObject(clsid, vxIClassFactory::IID, out); });
}

std::string interfaceName(const tag_vxGUID& iid)
{
    const auto name = g_interfaceNames.find(iid);
    return name == g_interfaceNames.end() ? vxStringFromGUID2(iid) : name->second;
}

} // namespace

vxStatus srvRegisterCLSID(const tag_vxGUID& clsid, std::string_view progId, const std::string& libraryPath)
{
    g_classes[clsid] = {libraryPath, nullptr};
    if (!progId.empty())
        g_progIds[std::string(progId)] = clsid;
    return vxS_OK;
}

void srvRegisterClassObject(const tag_vxGUID& clsid, vxatlCComPtr<vxIClassFactory> factory)
{
    g_classes[clsid] = {{}, std::move(factory)};
}

vxStatus srvUnregisterCLSID(const tag_vxGUID& clsid)
{
    std::erase_if(g_progIds, [&](const auto& entry) { return entry.second == clsid; });
    return g_classes.erase(clsid) ? vxS_OK : vxE_CLASSNOTAVAILABLE;
}

void srvRegisterIIDName(const tag_vxGUID& iid, std::string_view name)
{
    g_interfaceNames[iid] = name;
}

void srvUnregisterIIDName(const tag_vxGUID& iid)
{
    g_interfaceNames.erase(iid);
}

vxStatus vxCreateInstance(const tag_vxGUID& clsid, const tag_vxGUID& iid, void** out)
{
    const auto found = g_classes.find(clsid);
    if (found == g_classes.end())
        return vxE_CLASSNOTAVAILABLE;

    RegisteredClass& registered = found->second;
    if (!registered.factory)
        VX_RETURN_IF_FAILED(fetchFactory(clsid, registered));

    const vxStatus status = registered.factory->CreateInstance(nullptr, iid, out);
    if (status == vxE_NOINTERFACE)
        VX_TRACE("components", 1, "class %s does not offer %s", vxStringFromGUID2(clsid), interfaceName(iid));
    return status;
}

vxStatus vxCreateInstance(std::string_view progId, const tag_vxGUID& iid, void** out)
{
    const auto found = g_progIds.find(progId);
    return found == g_progIds.end() ? vxE_CLASSNOTAVAILABLE : vxCreateInstance(found->second, iid, out);
}

CComponentLibrary::CComponentLibrary(const std::string& path) : m_handle(::dlopen(path.c_str(), RTLD_NOW))
{
    if (!m_handle)
        throw std::runtime_error(::dlerror());
    ScopeExit close([&] { ::dlclose(m_handle); });

    auto* const registerServer = find<decltype(vxDllRegisterServer)>("vxDllRegisterServer");
    if (!registerServer || !findSymbol("vxDllUnregisterServer"))
        throw std::runtime_error(path + " is not a component library");
    if (const vxStatus status = registerServer(path.c_str()); vxFailed(status))
        throw std::runtime_error(vxFormat("%s did not register its classes (status %u)", path, status));
    close.dismiss();
}

CComponentLibrary::~CComponentLibrary()
{
    unregister();
    ::dlclose(m_handle);
}

void CComponentLibrary::unregister()
{
    if (std::exchange(m_isRegistered, false))
        find<decltype(vxDllUnregisterServer)>("vxDllUnregisterServer")();
}

void* CComponentLibrary::findSymbol(const char* symbol) const
{
    return ::dlsym(m_handle, symbol);
}
