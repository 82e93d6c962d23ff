#pragma once

#include "base/Component.h"
#include "framework/Types.h"

class CZelVirtualObjectInfo;
struct IZelQueryDefinition;

using CZelVirtualObjectInfoSP = vxatlCComPtr<CZelVirtualObjectInfo>;
using IZelQueryDefinitionSP = vxatlCComPtr<IZelQueryDefinition>;

/// A live object ("LO-" and a number), a live query ("LQ-"), a paged live query ("PQ-") or one of its pages ("P-").
struct IZelLiveEntity : vxIUnknown
{
    virtual const vxzel::CZelString& getID() const = 0;
    virtual void setID(vxzel::CZelString a_sID) = 0;
};
