#pragma once

#include "base/Component.h"

#include <string>
#include <string_view>

// The component registry: which library serves a class id. It lives in memory, and the daemon fills it at every start
// from the libraries that its configuration lists.

struct vxIClassFactory : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{00000001-0000-0000-C000-000000000046}");

    virtual vxStatus CreateInstance(vxIUnknown* outer, const tag_vxGUID& iid, void** out) = 0;
    virtual vxStatus LockServer(bool lock) = 0;
};

/// Records that the loaded library at `libraryPath` serves the class; also under `progId`, unless that is empty.
vxStatus srvRegisterCLSID(const tag_vxGUID& clsid, std::string_view progId, const std::string& libraryPath);

/// Records a class that the running program serves itself.
void srvRegisterClassObject(const tag_vxGUID& clsid, vxatlCComPtr<vxIClassFactory> factory);

vxStatus srvUnregisterCLSID(const tag_vxGUID& clsid);

/// Names an interface, for the trace of a component that does not offer it.
void srvRegisterIIDName(const tag_vxGUID& iid, std::string_view name);
void srvUnregisterIIDName(const tag_vxGUID& iid);

/// vxE_CLASSNOTAVAILABLE for a class that nobody registered.
vxStatus vxCreateInstance(const tag_vxGUID& clsid, const tag_vxGUID& iid, void** out);
vxStatus vxCreateInstance(std::string_view progId, const tag_vxGUID& iid, void** out);

/// Creates a component by class id or programmatic id, and asks it for the interface that `out` holds.
template <class ClassKey, class Interface>
vxStatus vxCreateInstance(const ClassKey& classKey, vxatlCComPtr<Interface>& out)
{
    return vxReceive(out, [&](void** received) { return vxCreateInstance(classKey, Interface::IID, received); });
}

/// A component library, loaded and registered for as long as this object lives.
class CComponentLibrary
{
public:
    /// Throws std::runtime_error when the file is not a component library or refuses to register.
    explicit CComponentLibrary(const std::string& path);
    CComponentLibrary(const CComponentLibrary&) = delete;
    CComponentLibrary& operator=(const CComponentLibrary&) = delete;
    ~CComponentLibrary();

    /// Has the library let go of what it keeps, which may be objects of other libraries: call it on each of them before
    /// the first is unloaded.
    void unregister();

    /// An exported function, or null.
    template <class Function>
    Function* find(const char* symbol) const
    {
        return reinterpret_cast<Function*>(findSymbol(symbol));
    }

private:
    void* findSymbol(const char* symbol) const;

    void* m_handle;
    bool m_isRegistered = true;
};
