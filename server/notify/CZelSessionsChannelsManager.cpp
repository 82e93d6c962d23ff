#include "CZelSessionsChannelsManager.h"

#include "base/Trace.h"
#include "framework/Sessions.h"

using vxzelutils::getClientSetSessionId;

CZelSessionsChannelsManager::CZelSessionsChannelsManager(
    vxzelserver::CZelClientConnectionStateDispatcher& a_oDispatcher, IZelFrameworkSP a_spFramework,
    ISessionDisconnectionSP a_spSessionDisconnection)
    : m_spFramework(std::move(a_spFramework)), m_spSessionDisconnection(std::move(a_spSessionDisconnection))
{
    ZEL_TRACE(3, "%s-->c'tor", "CZelSessionsChannelsManager::CZelSessionsChannelsManager");
    a_oDispatcher.addListener(this);
}

IZelLiveObjectNotifMsgSenderSP CZelSessionsChannelsManager::getLiveObjectNotifChannel(const CkrsetSP& a_spClientSet)
{
    if (auto l_spChannel = findLiveObjectNotifChannel(a_spClientSet))
        return l_spChannel;
    const auto l_sText = "Session " + getClientSetSessionId(a_spClientSet) + " has NO registered LO Notif Sender.";
    throw vxzel::CZelException(vxzel::EZelExceptionCode::Unspecified, l_sText, {}, l_sText);
}

IZelLiveObjectNotifMsgSenderSP CZelSessionsChannelsManager::findLiveObjectNotifChannel(const CkrsetSP& a_spClientSet)
{
    const auto l_itChannel = m_moSession2Channel.find(getClientSetSessionId(a_spClientSet));
    return l_itChannel == m_moSession2Channel.end() ? nullptr : l_itChannel->second;
}

void CZelSessionsChannelsManager::setLiveObjectNotifChannel(const CkrsetSP& a_spClientSet,
                                                            const IZelLiveObjectNotifMsgSenderSP& a_spSender)
{
    constexpr auto kName = "CZelSessionsChannelsManager::setLiveObjectNotifChannel";
    const auto& l_sSession = getClientSetSessionId(a_spClientSet);
    ZEL_TRACE(1, "%s --> Session id <%s> has requested to open dereference notification channel", kName, l_sSession);

    auto& l_spChannel = m_moSession2Channel[l_sSession];
    if (l_spChannel)
    {
        vxzel::errorMsg(kName, "Session " + l_sSession +
                                   " already registered LO Notif Sender previously. Closing existing and reopening");
        l_spChannel->removePermanence();
    }
    l_spChannel = a_spSender;
}

vxStatus CZelSessionsChannelsManager::checkDisconnectPermission(const CkrsetSP& a_spClientSet, unsigned a_uFlags,
                                                                _PlexaSession* a_pSession, std::string& a_sText)
{
    return m_spSessionDisconnection->CheckDisconnectPermission(a_spClientSet, a_uFlags, a_pSession, a_sText);
}

vxStatus CZelSessionsChannelsManager::disconnectSession(_PlexaSession* a_pSession, const CkrsetSP& a_spClientSet,
                                                        std::string& a_sText)
{
    return m_spSessionDisconnection->DisconnectSession(a_pSession, a_spClientSet, a_sText);
}

vxStatus CZelSessionsChannelsManager::Disconnected(const CkrsetSP& a_spClientSet)
{
    m_moSession2Channel.erase(getClientSetSessionId(a_spClientSet));
    return vxS_OK;
}
