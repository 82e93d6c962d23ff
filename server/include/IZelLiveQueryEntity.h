#pragma once

#include "IZelLiveQueryEntityBase.h"

/// The result of one query, kept live for the sessions that ran it.
struct IZelLiveQueryEntity : IZelLiveQueryEntityBase
{
    /// Takes in a row without telling the sessions.
    virtual void addLiveObjectEntity(const CZelVirtualObjectInfoSP& a_spObject) = 0;
};
