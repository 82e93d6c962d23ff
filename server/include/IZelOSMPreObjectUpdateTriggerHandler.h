#pragma once

#include "framework/Object.h"

namespace vxzelserver
{

/// What a trigger makes of an update.
enum class EZelTriggerResult
{
    /// The update ends with success, and stores nothing.
    Handled = 0,
    Continue = 1,
    Failed = 2
};

/// Is asked before the object storage manager stores an object.
struct IZelOSMPreObjectUpdateTriggerHandler : vxIUnknown
{
    virtual EZelTriggerResult handlePreUpdate(const vxzel::IZelObjectSP& a_spObject) = 0;
};

using IZelOSMPreObjectUpdateTriggerHandlerSP = vxatlCComPtr<IZelOSMPreObjectUpdateTriggerHandler>;

} // namespace vxzelserver
