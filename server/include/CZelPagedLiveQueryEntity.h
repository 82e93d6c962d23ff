#pragma once

#include "CZelDataIndex.h"
#include "CZelLivePageEntity.h"
#include "CZelLiveQueryEntityBase.h"
#include "IZelPagedLiveQueryEntity.h"

#include <optional>

/// As a listener, a paged query refuses every event.
class CZelPagedLiveQueryEntity final : public CZelLiveQueryEntityBase<IZelPagedLiveQueryEntity, IZelLiveObjectListener>
{
public:
    CZelPagedLiveQueryEntity(vxzel::CZelString a_sID, const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                             IZelQueryDefinitionSP a_spQuery, CZelDBNotificationManager& a_oOwner);

    void eraseNotifMessageSender(const std::string& a_sPlexaSessionID, bool a_bMarkLastMessageSent) override;
    bool isObjectInQuery(const vxzel::CZelString&) const override { return false; }
    EZelLiveQueryKind getLiveQueryKind() const override { return EZelLiveQueryKind::Paged; }
    void removeLiveObjectEntity(const vxzel::CZelString&) override {}
    bool isCountQuery() const override { return false; }

    void setPageSize(std::uint32_t a_uPageSize) override { m_uPageSize = a_uPageSize; }
    void reservedPagedOperation(std::uint32_t, std::uint32_t) override {}
    void addLivePageEntity(const std::vector<CZelVirtualObjectInfoSP>& a_vObjects, std::uint32_t a_uOffset,
                           vxzel::CZelString& a_sPageID, bool a_bRowsMayRepeat) override;
    void removeLivePageEntity(const vxzel::CZelString& a_sPageID) override;
    void getPageDimensionsFromIndex(std::uint32_t a_uIndex, std::uint32_t& a_uStart,
                                    std::uint32_t& a_uCount) const override;
    bool getPageIdFromIndex(std::uint32_t a_uIndex, vxzel::CZelString& a_sPageID) const override;

    bool mainObjectUpdated(novix::CTransaction&, const vxzel::IZelObjectSP&, const CkrsetSP&) override { _refuse(); }
    void mainObjectDeleted(const vxzel::CZelString&) override { _refuse(); }
    bool verifyObjCompliance(novix::CTransaction&, const vxzel::IZelObjectSP&, const CkrsetSP&) override { _refuse(); }
    void derefObjectAdded(const vxzel::IZelObjectSP&, const vxzel::CZelString&, const vxzel::CZelFieldPath&) override
    {
        _refuse();
    }
    void derefObjectUpdated(const vxzel::IZelObjectSP&, const vxzel::CZelString&, const vxzel::CZelFieldPath&) override
    {
        _refuse();
    }
    void derefObjectDeleted(const vxzel::CZelString&, const vxzel::CZelString&, const vxzel::CZelFieldPath&) override
    {
        _refuse();
    }

private:
    /// Rows that no page holds. Behind the last page they have no end.
    struct CFreeRange
    {
        std::uint32_t m_uStart;
        std::optional<std::uint32_t> m_uEnd;
    };

    /// The free rows around a row; nothing when a page holds it.
    std::optional<CFreeRange> findFreeRange(std::uint32_t a_uIndex) const;
    std::vector<CZelVirtualObjectInfoSP> _withoutHeldRows(std::vector<CZelVirtualObjectInfoSP> a_vObjects) const;
    [[noreturn]] static void _refuse();

    std::map<std::uint32_t, CZelLivePageEntitySP> m_moOffset2Page;
    vxzel::CZelDataIndex<vxzel::CZelString, CZelLivePageEntitySP> m_oPageIdIndex;
    std::uint32_t m_uPageCounter = 0;
    std::uint32_t m_uPageSize = 20;
};
