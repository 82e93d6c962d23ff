#pragma once

#include "CZelLiveEntity.h"
#include "CZelLiveObjectListeners.h"
#include "CZelLiveRows.h"
#include "IZelLivePageEntity.h"

struct IZelPagedLiveQueryEntity;

/// As a listener, a page ignores every event.
class CZelLivePageEntity final : public CZelLiveEntity<IZelLivePageEntity, IZelLiveObjectListener>
{
public:
    /// The page covers `a_uRows` rows: its objects, and those of its rows that repeat another.
    CZelLivePageEntity(vxzel::CZelString a_sID, const std::vector<CZelVirtualObjectInfoSP>& a_vObjects,
                       std::uint32_t a_uOffset, size_t a_uRows, CZelDBNotificationManager& a_oManager,
                       const IZelPagedLiveQueryEntity& a_oOwner);
    ~CZelLivePageEntity() override;

    bool isObjectInPage(const vxzel::CZelString& a_sUid) const override { return m_oRows.has(a_sUid); }
    void removeLiveObjectEntity(const vxzel::CZelString& a_sUid) override;
    void addLiveObjectEntity(const CZelVirtualObjectInfoSP& a_spObject) override { m_oRows.takeIn(a_spObject); }
    std::uint32_t getObjectsCount() const override { return static_cast<std::uint32_t>(m_oRows.size()); }
    std::uint32_t getPageOffset() const override { return m_uOffset; }
    void setPageOffset(std::uint32_t a_uOffset) override;
    void registerListener(const vxzel::CZelString& a_sKey, const IZelLiveObjectListenerSP& a_spListener) override;
    void unregisterListener(const vxzel::CZelString& a_sKey) override;

    /// The index after the page's last row. It may lie beyond 32 bits.
    std::uint64_t getPageEnd() const { return std::uint64_t{m_uOffset} + m_oRows.size() + m_uRepeatedRows; }

    bool mainObjectUpdated(novix::CTransaction&, const vxzel::IZelObjectSP&, const CkrsetSP&) override { return false; }
    void mainObjectDeleted(const vxzel::CZelString&) override {}
    bool verifyObjCompliance(novix::CTransaction&, const vxzel::IZelObjectSP&, const CkrsetSP&) override
    {
        return false;
    }
    void derefObjectAdded(const vxzel::IZelObjectSP&, const vxzel::CZelString&, const vxzel::CZelFieldPath&) override {}
    void derefObjectUpdated(const vxzel::IZelObjectSP&, const vxzel::CZelString&, const vxzel::CZelFieldPath&) override
    {}
    void derefObjectDeleted(const vxzel::CZelString&, const vxzel::CZelString&, const vxzel::CZelFieldPath&) override {}

private:
    CZelLiveRows m_oRows;
    std::uint32_t m_uOffset;
    size_t m_uRepeatedRows = 0;
    CZelLiveObjectListeners m_oListeners;
};

using CZelLivePageEntitySP = vxatlCComPtr<CZelLivePageEntity>;
