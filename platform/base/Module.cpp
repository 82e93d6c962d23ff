#include "base/Module.h"

#include "base/Trace.h"

#include <algorithm>

namespace
{

/// Makes the instances of one class. Every reference to it beyond the module's own locks the module.
class vxatlCComClassFactory final : public vxatlCComCoClass<vxIClassFactory>
{
public:
    vxatlCComClassFactory(vxatlCComModule& module, _vxatlOBJMAP_ENTRY::InstanceCreator* createInstance)
        : m_module(module), m_createInstance(createInstance)
    {}

    std::uint32_t AddRef() override
    {
        const std::uint32_t count = vxatlCComCoClass::AddRef();
        if (count == 2)
            m_module.Lock();
        return count;
    }

    std::uint32_t Release() override
    {
        vxatlCComModule& module = m_module;
        const std::uint32_t count = vxatlCComCoClass::Release();
        if (count == 1)
            module.Unlock();
        return count;
    }

    vxStatus CreateInstance(vxIUnknown* outer, const tag_vxGUID& iid, void** out) override
    {
        if (!out)
            return vxE_POINTER;
        *out = nullptr;
        if (outer && iid != vxIUnknown::IID)
            return vxE_NOAGGREGATION;
        return m_createInstance(m_module, outer, iid, out);
    }

    vxStatus LockServer(bool lock) override
    {
        lock ? m_module.Lock() : m_module.Unlock();
        return vxS_OK;
    }

private:
    vxatlCComModule& m_module;
    _vxatlOBJMAP_ENTRY::InstanceCreator* m_createInstance;
};

} // namespace

vxStatus vxatlCComModule::GetClassObject(const tag_vxGUID& clsid, const tag_vxGUID& iid, void** out)
{
    if (!out)
        return vxE_POINTER;
    *out = nullptr;

    const auto entry = std::find_if(m_objectMap.begin(), m_objectMap.end(), [&](auto& e) { return e.clsid == clsid; });
    if (entry == m_objectMap.end())
        return vxE_CLASSNOTAVAILABLE;

    const std::lock_guard lock(m_objectMapMutex);
    if (!entry->factory)
        entry->factory = vxMake<vxatlCComClassFactory>(*this, entry->createInstance);
    return entry->factory->QueryInterface(iid, out);
}

vxStatus vxatlCComModule::RegisterServer(const char* szDllPath)
{
    for (const auto& entry : m_objectMap)
    {
        if (entry.registrationHook)
            entry.registrationHook(true);
        if (!VXASSERT(szDllPath))
            return vxE_INVALIDARG;
        VX_RETURN_IF_FAILED(srvRegisterCLSID(entry.clsid, entry.progId, szDllPath));
    }
    return vxS_OK;
}

void vxatlCComModule::RegisterClassObjects()
{
    for (const auto& entry : m_objectMap)
        srvRegisterClassObject(entry.clsid, vxMake<vxatlCComClassFactory>(*this, entry.createInstance));
}

vxStatus vxatlCComModule::UnregisterServer()
{
    for (const auto& entry : m_objectMap)
    {
        if (entry.registrationHook)
            entry.registrationHook(false);
        srvUnregisterCLSID(entry.clsid);
    }
    return vxS_OK;
}
