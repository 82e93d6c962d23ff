#pragma once

#include "base/Guid.h"
#include "base/Status.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

/// The root of every interface. An interface that can be asked for by id declares its own `IID`.
struct vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{00000000-0000-0000-C000-000000000046}");

    virtual vxStatus QueryInterface(const tag_vxGUID& iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~vxIUnknown() = default;
};

/// How vxatlCComPtr counts references to a T.
template <class T>
struct vxCounting
{
    static void hold(T* object) { object->AddRef(); }
    static void drop(T* object) { object->Release(); }
};

/// A counted pointer. Making one from a plain pointer takes a reference of its own.
template <class T>
class vxatlCComPtr
{
public:
    vxatlCComPtr() = default;
    vxatlCComPtr(std::nullptr_t) {}
    vxatlCComPtr(const vxatlCComPtr& other) : vxatlCComPtr(other.m_object) {}
    vxatlCComPtr(vxatlCComPtr&& other) noexcept : m_object(other.detach()) {}

    vxatlCComPtr(T* object) : m_object(object)
    {
        if (m_object)
            vxCounting<T>::hold(m_object);
    }

    template <class Derived, std::enable_if_t<std::is_convertible_v<Derived*, T*>, int> = 0>
    vxatlCComPtr(const vxatlCComPtr<Derived>& other) : vxatlCComPtr(other.get())
    {}

    ~vxatlCComPtr()
    {
        if (m_object)
            vxCounting<T>::drop(m_object);
    }

    vxatlCComPtr& operator=(vxatlCComPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    /// Takes over a reference that the caller already owns.
    static vxatlCComPtr adopt(T* object)
    {
        vxatlCComPtr pointer;
        pointer.m_object = object;
        return pointer;
    }

    /// Hands the reference over to the caller.
    T* detach() { return std::exchange(m_object, nullptr); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    friend bool operator==(const vxatlCComPtr&, const vxatlCComPtr&) = default;

private:
    T* m_object = nullptr;
};

/// Makes a counted object. Its constructor must not let a counted pointer to it come and go.
template <class T, class... Arguments>
vxatlCComPtr<T> vxMake(Arguments&&... arguments)
{
    return vxatlCComPtr<T>(new T(std::forward<Arguments>(arguments)...));
}

/// Gives a class one plain, single-threaded reference count for all of its bases. It offers no interface by id.
/// Constructor arguments go to the first base.
template <class First = vxIUnknown, class... Others>
class vxatlCComObjectRootEx : public First, public Others...
{
public:
    using First::First;
    virtual ~vxatlCComObjectRootEx() = default; // NOLINT(modernize-use-override): few bases have a virtual one

    vxStatus QueryInterface(const tag_vxGUID&, void** out) override
    {
        if (!out)
            return vxE_POINTER;
        *out = nullptr;
        return vxE_NOINTERFACE;
    }

    std::uint32_t AddRef() override { return ++m_count.value; }

    [[gnu::noinline]] std::uint32_t Release() override
    {
        if (--m_count.value > 0)
            return m_count.value;
        // A reference that comes and goes during destruction must not destroy the object again.
        m_count.value = 1;
        delete this;
        return 0;
    }

protected:
    /// Whether the object has more than one holder.
    bool isShared() const { return m_count.value > 1; }

private:
    /// A copy of an object has holders of its own.
    struct Count
    {
        Count() = default;
        Count(const Count&) {}
        Count& operator=(const Count&) { return *this; }
        std::uint32_t value = 0;
    };

    Count m_count;
};

/// A counted class that offers each of its bases under that base's `IID`, and the first as vxIUnknown.
template <class First, class... Others>
class vxatlCComCoClass : public vxatlCComObjectRootEx<First, Others...>
{
public:
    vxStatus QueryInterface(const tag_vxGUID& iid, void** out) override { return queryOwnInterface(iid, out); }

    vxStatus queryOwnInterface(const tag_vxGUID& iid, void** out)
    {
        if (!out)
            return vxE_POINTER;
        *out = nullptr;
        if (iid == vxIUnknown::IID)
            *out = static_cast<vxIUnknown*>(static_cast<First*>(this));
        else if (!(offer<First>(iid, out) || ... || offer<Others>(iid, out)))
            return vxE_NOINTERFACE;
        this->AddRef();
        return vxS_OK;
    }

private:
    template <class Base>
    bool offer(const tag_vxGUID& iid, void** out)
    {
        if (iid == Base::IID)
            *out = static_cast<Base*>(this);
        return *out != nullptr;
    }
};

/// Receives an interface from a call that hands it out through `void**` with a reference.
template <class Interface, class Call>
vxStatus vxReceive(vxatlCComPtr<Interface>& out, Call&& call)
{
    void* received = nullptr;
    const vxStatus status = call(&received);
    out = vxatlCComPtr<Interface>::adopt(static_cast<Interface*>(received));
    return status;
}

/// Asks `object` for the interface that `out` holds.
template <class Object, class Interface>
vxStatus vxQueryInterface(Object& object, vxatlCComPtr<Interface>& out)
{
    return vxReceive(out, [&](void** received) { return object.QueryInterface(Interface::IID, received); });
}
