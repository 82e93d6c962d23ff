#pragma once

#include "IZelLiveQueryEntityBase.h"

/// The result of one query, kept live for the sessions that ran it.
struct IZelLiveQueryEntity : IZelLiveQueryEntityBase
{
    /// Takes in a row without telling the sessions.
    virtual void addLiveObjectEntity(const CZelVirtualObjectInfoSP& a_spObject) = 0;

    /// Holds the row in this shape from now on. When it held it in another, the sessions get `a_spObject` as an update.
    virtual void reshapeLiveObjectEntity(const CZelVirtualObjectInfoSP& a_spInfo,
                                         const vxzel::IZelObjectSP& a_spObject) = 0;
};

using IZelLiveQueryEntitySP = vxatlCComPtr<IZelLiveQueryEntity>;
