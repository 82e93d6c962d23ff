#pragma once

#include "base/Registry.h"

#include <mutex>
#include <vector>

// What a component library is made of. A library lists its classes and exports its module:
//
//     static vxatlCComModule g_module{vxObjectEntry<CGreeter>("acme.greeter")};
//     VX_EXPORT_MODULE(g_module)
//
// Each class derives from vxatlCComCoClass, is not final, and has a default constructor and a `CLSID`.

extern "C" {
vxStatus vxDllCanUnloadNow();
vxStatus vxDllGetClassObject(const tag_vxGUID& clsid, const tag_vxGUID& iid, void** out);
vxStatus vxDllRegisterServer(const char* libraryPath);
vxStatus vxDllUnregisterServer();
}

class vxatlCComModule;

/// One class of a module.
struct _vxatlOBJMAP_ENTRY
{
    using InstanceCreator = vxStatus(vxatlCComModule&, vxIUnknown* outer, const tag_vxGUID& iid, void** out);

    tag_vxGUID clsid;
    std::string_view progId;
    InstanceCreator* createInstance;
    /// Called with true before the class is registered, and with false before it is unregistered. May be null.
    void (*registrationHook)(bool);
    /// Made when it is first asked for.
    vxatlCComPtr<vxIClassFactory> factory;
};

/// The classes of one library, and the count of its objects that are alive.
class vxatlCComModule
{
public:
    vxatlCComModule(std::initializer_list<_vxatlOBJMAP_ENTRY> objectMap) : m_objectMap(objectMap) {}

    vxStatus CanUnloadNow() const { return m_lockCount == 0 ? vxS_OK : vxS_FALSE; }
    vxStatus GetClassObject(const tag_vxGUID& clsid, const tag_vxGUID& iid, void** out);
    vxStatus RegisterServer(const char* szDllPath);
    vxStatus UnregisterServer();

    /// Registers the classes of a module that is part of the running program, not of a library.
    void RegisterClassObjects();

    void Lock() { ++m_lockCount; }
    void Unlock() { --m_lockCount; }

private:
    int m_lockCount = 0;
    std::recursive_mutex m_objectMapMutex;
    std::vector<_vxatlOBJMAP_ENTRY> m_objectMap;
};

/// An instance of T that keeps its module from being unloaded.
template <class T>
class vxatlCComObject : public T
{
public:
    explicit vxatlCComObject(vxatlCComModule& module) : m_module(module) { m_module.Lock(); }
    ~vxatlCComObject() override { m_module.Unlock(); }

private:
    vxatlCComModule& m_module;
};

/// The inner unknown of a T that is part of another object. T's own interfaces count and answer as the outer object.
template <class T>
class vxatlCComAggObject : public vxatlCComObjectRootEx<>
{
public:
    vxatlCComAggObject(vxatlCComModule& module, vxIUnknown& outer) : m_contained(module, outer) {}

    vxStatus QueryInterface(const tag_vxGUID& iid, void** out) override
    {
        if (!out || iid != vxIUnknown::IID)
            return m_contained.queryOwnInterface(iid, out);
        *out = vxatlCComPtr<vxIUnknown>(this).detach();
        return vxS_OK;
    }

private:
    struct Contained : vxatlCComObject<T>
    {
        Contained(vxatlCComModule& module, vxIUnknown& outer) : vxatlCComObject<T>(module), m_outer(outer) {}

        vxStatus QueryInterface(const tag_vxGUID& iid, void** out) override { return m_outer.QueryInterface(iid, out); }
        std::uint32_t AddRef() override { return m_outer.AddRef(); }
        std::uint32_t Release() override { return m_outer.Release(); }

        vxIUnknown& m_outer;
    };

    Contained m_contained;
};

template <class T>
_vxatlOBJMAP_ENTRY vxObjectEntry(std::string_view progId = {}, void (*registrationHook)(bool) = nullptr)
{
    const auto create = [](vxatlCComModule& module, vxIUnknown* outer, const tag_vxGUID& iid, void** out) {
        return outer ? vxMake<vxatlCComAggObject<T>>(module, *outer)->QueryInterface(iid, out)
                     : vxMake<vxatlCComObject<T>>(module)->QueryInterface(iid, out);
    };
    return {T::CLSID, progId, create, registrationHook, nullptr};
}

#define VX_EXPORT_MODULE(module)                                                                                       \
    vxStatus vxDllCanUnloadNow()                                                                                       \
    {                                                                                                                  \
        return module.CanUnloadNow();                                                                                  \
    }                                                                                                                  \
    vxStatus vxDllGetClassObject(const tag_vxGUID& clsid, const tag_vxGUID& iid, void** out)                           \
    {                                                                                                                  \
        return module.GetClassObject(clsid, iid, out);                                                                 \
    }                                                                                                                  \
    vxStatus vxDllRegisterServer(const char* libraryPath)                                                              \
    {                                                                                                                  \
        return module.RegisterServer(libraryPath);                                                                     \
    }                                                                                                                  \
    vxStatus vxDllUnregisterServer()                                                                                   \
    {                                                                                                                  \
        return module.UnregisterServer();                                                                              \
    }
