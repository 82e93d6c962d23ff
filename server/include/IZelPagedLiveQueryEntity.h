#pragma once

#include "IZelLiveQueryEntityBase.h"

/// A query whose result a client holds page by page. No two pages overlap, and no change is reported to it.
struct IZelPagedLiveQueryEntity : IZelLiveQueryEntityBase
{
    /// The most rows that a page may have; 20 at first.
    virtual void setPageSize(std::uint32_t a_uPageSize) = 0;

    /// Does nothing.
    virtual void reservedPagedOperation(std::uint32_t, std::uint32_t) = 0;

    /// Throws for a page without rows, and for one that overlaps another. A row that another page holds shows
    /// that the result has shifted, and throws too, unless the query's rows may repeat, as those of a union do.
    virtual void addLivePageEntity(const std::vector<CZelVirtualObjectInfoSP>& a_vObjects, std::uint32_t a_uOffset,
                                   vxzel::CZelString& a_sPageID, bool a_bRowsMayRepeat) = 0;
    virtual void removeLivePageEntity(const vxzel::CZelString& a_sPageID) = 0;

    /// The rows that a new page around the row should cover. Throws when a page holds that row already.
    virtual void getPageDimensionsFromIndex(std::uint32_t a_uIndex, std::uint32_t& a_uStart,
                                            std::uint32_t& a_uCount) const = 0;

    /// False when no page holds the row.
    virtual bool getPageIdFromIndex(std::uint32_t a_uIndex, vxzel::CZelString& a_sPageID) const = 0;
};

using IZelPagedLiveQueryEntitySP = vxatlCComPtr<IZelPagedLiveQueryEntity>;
