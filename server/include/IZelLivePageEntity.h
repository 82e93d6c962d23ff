#pragma once

#include "IZelLiveEntity.h"
#include "IZelLiveObjectListener.h"

/// One page of a paged live query. It keeps its rows as they were delivered, also those deleted since.
struct IZelLivePageEntity : IZelLiveEntity
{
    virtual bool isObjectInPage(const vxzel::CZelString& a_sUid) const = 0;

    /// Throws for a row that the page does not hold.
    virtual void removeLiveObjectEntity(const vxzel::CZelString& a_sUid) = 0;

    /// Throws for a row that another page of the query holds.
    virtual void addLiveObjectEntity(const CZelVirtualObjectInfoSP& a_spObject) = 0;
    virtual std::uint32_t getObjectsCount() const = 0;

    /// The index of the page's first row.
    virtual std::uint32_t getPageOffset() const = 0;
    virtual void setPageOffset(std::uint32_t a_uOffset) = 0;

    virtual void registerListener(const vxzel::CZelString& a_sKey, const IZelLiveObjectListenerSP& a_spListener) = 0;
    virtual void unregisterListener(const vxzel::CZelString& a_sKey) = 0;
};
