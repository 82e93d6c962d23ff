#pragma once

#include "base/RecordSet.h"

namespace vxzelserver
{

/// Where the published events of one session go.
struct IZelClientNotificationChannel : vxIUnknown
{
    virtual void sendNotification(CkrsetSP a_spMessage) = 0;
};

using IZelClientNotificationChannelSP = vxatlCComPtr<IZelClientNotificationChannel>;

} // namespace vxzelserver
