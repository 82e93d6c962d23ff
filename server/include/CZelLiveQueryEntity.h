#pragma once

#include "CZelLiveQueryEntityBase.h"
#include "CZelLiveRows.h"
#include "IZelLiveQueryEntity.h"

class CZelLiveQueryEntity final : public CZelLiveQueryEntityBase<IZelLiveQueryEntity>
{
public:
    CZelLiveQueryEntity(vxzel::CZelString a_sID, const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                        IZelQueryDefinitionSP a_spQuery, const std::vector<CZelVirtualObjectInfoSP>& a_vResults,
                        CZelDBNotificationManager& a_oOwner);
    ~CZelLiveQueryEntity() override;

    void eraseNotifMessageSender(const std::string& a_sPlexaSessionID, bool a_bMarkLastMessageSent) override;
    bool isObjectInQuery(const vxzel::CZelString& a_sUid) const override { return m_oRows.has(a_sUid); }
    EZelLiveQueryKind getLiveQueryKind() const override { return EZelLiveQueryKind::Live; }
    void removeLiveObjectEntity(const vxzel::CZelString& a_sUid) override;
    bool isCountQuery() const override;
    void addLiveObjectEntity(const CZelVirtualObjectInfoSP& a_spObject) override;
    void reshapeLiveObjectEntity(const CZelVirtualObjectInfoSP& a_spInfo,
                                 const vxzel::IZelObjectSP& a_spObject) override;

private:
    friend class CZelLiveObjectListener;

    CZelLiveRows m_oRows;
};
