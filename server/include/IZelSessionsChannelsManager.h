#pragma once

#include "IZelFramework.h"
#include "IZelLiveObjectNotifMsgSender.h"
#include "base/RecordSet.h"

struct _PlexaSession;

/// Keeps each session's object channel: the permanent sender through which its live objects reach it.
struct IZelSessionsChannelsManager : vxIUnknown
{
    /// Throws vxzel::CZelException for a session that has opened none.
    virtual IZelLiveObjectNotifMsgSenderSP getLiveObjectNotifChannel(const CkrsetSP& a_spClientSet) = 0;

    /// Empty for a session that has opened none.
    virtual IZelLiveObjectNotifMsgSenderSP findLiveObjectNotifChannel(const CkrsetSP& a_spClientSet) = 0;

    // The framework's getters.
    virtual vxStatus getEnvironment(T_env*& a_pEnvironment) = 0;
    virtual vxStatus getZelClient(vxzel::IZelClientSP& a_spClient) = 0;

    /// An earlier channel ends its request as soon as no live object holds it.
    virtual void setLiveObjectNotifChannel(const CkrsetSP& a_spClientSet,
                                           const IZelLiveObjectNotifMsgSenderSP& a_spSender) = 0;

    // The two operations of the daemon's ISessionDisconnection.
    virtual vxStatus checkDisconnectPermission(const CkrsetSP& a_spClientSet, unsigned a_uFlags,
                                               _PlexaSession* a_pSession, std::string& a_sText) = 0;
    virtual vxStatus disconnectSession(_PlexaSession* a_pSession, const CkrsetSP& a_spClientSet,
                                       std::string& a_sText) = 0;
};
