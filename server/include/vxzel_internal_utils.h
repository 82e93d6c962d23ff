#pragma once

#include "base/Component.h"
#include "base/Trace.h"
#include "framework/Exception.h"

/// The class behind an interface pointer, or null for an empty one. An object of another class is traced, and then
/// throws or gives null. The result holds no reference.
template <class Implementation, class Interface>
Implementation* smartPointerCast(const vxatlCComPtr<Interface>& a_spObject, bool a_bThrow = true)
{
    auto* const l_pObject = dynamic_cast<Implementation*>(a_spObject.get());
    if (l_pObject || !a_spObject)
        return l_pObject;

    constexpr auto kText = "Invalid cast from a Smart Pointer";
    ZEL_TRACE(1, "ERROR: %s", kText);
    if (a_bThrow)
        throw vxzel::CZelException(vxzel::EZelExceptionCode::InvalidCast, kText);
    return nullptr;
}
