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

/// Throws an exception whose user message is the name of its code.
[[noreturn]] inline void throwNamedException(vxzel::EZelExceptionCode a_eCode, vxzel::CZelString a_sDetails,
                                             const char* a_szSource = __builtin_FILE(), int a_iLine = __builtin_LINE())
{
    throw vxzel::CZelException(a_eCode, vxzel::EZelExceptionCode2String(a_eCode), std::move(a_sDetails), {}, {},
                               a_szSource, a_iLine);
}
