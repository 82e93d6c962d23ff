/*
 * Keeps at most one live-object notification channel for each session and answers the questions
 * that arise when a session is to be disconnected. Channels are stored by
 * `setLiveObjectNotifChannel`, looked up by the client's set, and let go on disconnection. The
 * environment and the client are not kept here but asked of the framework each time.
 */
#pragma once

#include "CZelClientConnectionStateDispatcher.h"
#include "IZelSessionsChannelsManager.h"

#include <map>

/// A channel holds its request handler, which holds this manager: only the session's disconnection frees them.
class CZelSessionsChannelsManager final
    : public vxatlCComObjectRootEx<IZelSessionsChannelsManager, vxzelserver::IZelClientConnectionStateListener>
{
public:
    CZelSessionsChannelsManager(vxzelserver::CZelClientConnectionStateDispatcher& a_oDispatcher,
                                IZelFrameworkSP a_spFramework, ISessionDisconnectionSP a_spSessionDisconnection);

    IZelLiveObjectNotifMsgSenderSP getLiveObjectNotifChannel(const CkrsetSP& a_spClientSet) override;
    IZelLiveObjectNotifMsgSenderSP findLiveObjectNotifChannel(const CkrsetSP& a_spClientSet) override;
    // The framework's status is passed on unchanged, so a caller must check it before using the
    // pointer.
    vxStatus getEnvironment(T_env*& a_pEnvironment) override { return m_spFramework->getEnvironment(a_pEnvironment); }
    vxStatus getZelClient(vxzel::IZelClientSP& a_spClient) override { return m_spFramework->getZelClient(a_spClient); }
    void setLiveObjectNotifChannel(const CkrsetSP& a_spClientSet,
                                   const IZelLiveObjectNotifMsgSenderSP& a_spSender) override;
    // Both this and `disconnectSession` have `a_sText` to hand a text back beside the status.
    vxStatus checkDisconnectPermission(const CkrsetSP& a_spClientSet, unsigned a_uFlags, _PlexaSession* a_pSession,
                                       std::string& a_sText) override;
    vxStatus disconnectSession(_PlexaSession* a_pSession, const CkrsetSP& a_spClientSet, std::string& a_sText) override;

    // Nothing to prepare: a session has no entry until a channel is set for it.
    vxStatus Connected(const CkrsetSP&) override { return vxS_OK; }
    vxStatus Disconnected(const CkrsetSP& a_spClientSet) override;

private:
    // Holds a counted reference to each channel, so an entry left behind would keep the whole ring
    // of channel, handler and manager alive.
    std::map<std::string, IZelLiveObjectNotifMsgSenderSP> m_moSession2Channel;
    IZelFrameworkSP m_spFramework;
    ISessionDisconnectionSP m_spSessionDisconnection;
};
