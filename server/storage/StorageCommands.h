#pragma once

#include "CCommandBody.h"
#include "framework/Validation.h"

// What the handlers of the object commands have in common.

inline constexpr char g_szVIRTUAL_OBJECT_CLASS_NAME[] = "virtual_object_class_name";

inline constexpr char g_szTRACE_NO_UID[] = "%s --> Failed to extract UID from body";
inline constexpr char g_szTRACE_NO_CLASS_NAME[] = "%s --> Failed to extract virtual object class name from command";
inline constexpr char g_szTRACE_NO_OBJECT_TYPE[] = "%s --> Failed to extract object type";
inline constexpr char g_szTRACE_NO_OBJECT[] = "%s --> Failed to extract Object from command";
inline constexpr char g_szTRACE_NO_XML[] = "%s --> Failed convertin object from set to XML";
inline constexpr char g_szTRACE_NO_TRANSACTION[] = "%s --> Novix Transaction could not initialized";
inline constexpr char g_szTRACE_EXCEPTION[] = "%s --> ZEL Exception %s";

inline constexpr char g_szUNSPECIFIED_ERROR[] = "Unspecified error";
inline constexpr char g_szINVALID_DB_ERROR[] = "General Error: Invalid DB";
inline constexpr char g_szNO_DB_MANAGER[] = "Failed to extract CSrvDbMgr";

/// The body's "VIP", or empty parameters.
inline vxzel::CZelValidationInputParametersSP readValidationInput(const CCommandBody& a_oBody)
{
    auto l_spInput = vxzel::vxzelCreateValidationInputParameters();
    if (auto l_spSet = a_oBody.set("VIP"))
        l_spInput->fromKrset(std::move(l_spSet));
    return l_spInput;
}
