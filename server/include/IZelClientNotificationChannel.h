#pragma once

#include "base/RecordSet.h"

inline constexpr char g_szSUBSCRIPTION_ID[] = "subscription_id";

namespace vxzelserver
{

/// Where the published events of one session go.
struct IZelClientNotificationChannel : vxIUnknown
{
    virtual void sendNotification(CkrsetSP a_spMessage) = 0;
};

using IZelClientNotificationChannelSP = vxatlCComPtr<IZelClientNotificationChannel>;

} // namespace vxzelserver
