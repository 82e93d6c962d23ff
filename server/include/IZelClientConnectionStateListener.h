#pragma once

#include "base/RecordSet.h"

namespace vxzelserver
{

/// Hears of every client that connects or disconnects, except those of the management web service.
struct IZelClientConnectionStateListener : vxIUnknown
{
    virtual vxStatus Connected(const CkrsetSP& a_spClientSet) = 0;
    virtual vxStatus Disconnected(const CkrsetSP& a_spClientSet) = 0;
};

} // namespace vxzelserver
