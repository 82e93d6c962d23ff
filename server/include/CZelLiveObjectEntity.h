#pragma once

#include "CZelLiveEntity.h"
#include "CZelLiveObjectListeners.h"
#include "IZelLiveObjectEntity.h"
#include "IZelVirtualObjectListener.h"

class CZelDBNotificationManager;

class CZelLiveObjectEntity final : public CZelLiveEntity<IZelLiveObjectEntity>
{
public:
    /// Files the virtual object with its owner under the key, and listens to it.
    CZelLiveObjectEntity(CZelVirtualObjectInfoSP a_spObject, CZelLiveObjectKey a_oKey, vxzel::CZelString a_sID,
                         CZelDBNotificationManager& a_oOwner);
    ~CZelLiveObjectEntity() override;

    const CZelVirtualObjectInfoSP& getVirtualObjectInfo() const override { return m_spObject; }
    /// Throws for every UID: an object that shows fields of another is read again as a whole when that one changes, so
    /// a live object holds no dereferenced objects of its own.
    const vxzel::CZelString& getDerefFieldPath(const vxzel::CZelString& a_sUid) const override;

    void registerListener(const vxzel::CZelString& a_sKey, const IZelLiveObjectListenerSP& a_spListener) override;
    void unregisterListener(const vxzel::CZelString& a_sKey) override;
    bool hasListeners() const override { return !m_oListeners.empty(); }
    bool hasListener(const vxzel::CZelString& a_sKey) const override { return m_oListeners.has(a_sKey); }

    void addNotifMessageSender(const IZelLiveObjectNotifMsgSenderSP& a_spSender) override;
    void eraseNotifMessageSender(const std::string& a_sPlexaSessionID, bool a_bMarkLastMessageSent) override;
    bool hasNotifMessageSenders() const override { return !m_oSenders.empty(); }
    bool hasNotifMessageSender(const std::string& a_sPlexaSessionID) const override;
    const CZelNotifMsgSenders<IZelLiveObjectNotifMsgSender>& getNotifMessageSenders() const override;

    const CZelLiveObjectKey& getKey() const override { return m_oKey; }
    void retire() override;

private:
    friend class CZelVirtualObjectListener;

    CZelVirtualObjectInfoSP m_spObject;
    CZelLiveObjectListeners m_oListeners;
    IZelVirtualObjectListenerSP m_spOwnListener;
    /// Null once retired.
    CZelDBNotificationManager* m_pOwner;
    CZelLiveObjectKey m_oKey;
    CZelNotifMsgSenders<IZelLiveObjectNotifMsgSender> m_oSenders;
};
