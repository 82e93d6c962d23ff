#include "CZelServerNotificationManager.h"

#include "base/Trace.h"
#include "framework/Sessions.h"

using vxzel::CZelString;
using vxzelutils::getClientSetSessionId;

namespace
{

constexpr char kTopic[] = "topic";
constexpr char kEvent[] = "event";
constexpr char kParams[] = "params";
constexpr char kSelfNotification[] = "self_notification";
constexpr char kAllowSelfNotification[] = "allow_self_notification";

CZelString makeSubscriptionId()
{
    return vxStringFromGUID2(vxCreateGuid());
}

CZelString makeSubscriptionKey(const CZelString& a_sDbName, const CZelString& a_sSubject, const CZelString& a_sTopic)
{
    return a_sDbName + ';' + a_sSubject + ';' + a_sTopic;
}

CZelString makeSubscriptionKey(const CZelString& a_sTopicKey, const CZelString& a_sEvent)
{
    return a_sTopicKey + ';' + a_sEvent;
}

const char* asText(bool a_bValue)
{
    return a_bValue ? "true" : "false";
}

} // namespace

void CZelServerNotificationManager::registerClient(const CkrsetSP& a_spClientSet,
                                                   vxzelserver::IZelClientNotificationChannelSP a_spChannel)
{
    constexpr auto kName = "CZelServerNotificationManager::registerClient";
    ZEL_TRACE_SCOPE(kName);
    const auto& l_sSession = getClientSetSessionId(a_spClientSet);
    ZEL_TRACE(3, "%s: client = %s", kName, l_sSession);

    if (m_moSession2Client.contains(l_sSession))
    {
        ZEL_TRACE(1, "%s: the client has been registered already", kName);
        unregisterClient(a_spClientSet);
    }
    m_moSession2Client[l_sSession].m_spChannel = std::move(a_spChannel);
}

void CZelServerNotificationManager::unregisterClient(const CkrsetSP& a_spClientSet)
{
    constexpr auto kName = "CZelServerNotificationManager::unregisterClient";
    ZEL_TRACE_SCOPE(kName);
    const auto& l_sSession = getClientSetSessionId(a_spClientSet);
    ZEL_TRACE(3, "%s: client = %s", kName, l_sSession);

    const auto l_oClient = m_moSession2Client.extract(l_sSession);
    if (!l_oClient)
        return ZEL_TRACE(2, "%s: the client is not registered", kName);
    for (const auto& [l_sSubscriptionID, l_vKeys] : l_oClient.mapped().m_moSubscription2Keys)
        _removeSubscriber(l_sSubscriptionID, l_vKeys);
}

CZelString CZelServerNotificationManager::subscribeForNotifications(const CkrsetSP& a_spClientSet,
                                                                    const CZelString& a_sDbName,
                                                                    const CZelString& a_sSubject,
                                                                    const CZelString& a_sTopic,
                                                                    const std::vector<CZelString>* a_pEvents)
{
    constexpr auto kName = "CZelServerNotificationManager::subscribeForNotifications";
    ZEL_TRACE_SCOPE(kName);
    const auto& l_sSession = getClientSetSessionId(a_spClientSet);
    const auto l_itClient = m_moSession2Client.find(l_sSession);
    if (l_itClient == m_moSession2Client.end())
        vxzel::errorMsgWithThrow(kName, vxzel::EZelExceptionCode::Unspecified, "Unregistered client");

    auto l_sSubscriptionID = makeSubscriptionId();
    const auto l_fSubscribe = [&](const CZelString& a_sKey) {
        m_moKey2Subscribers[a_sKey].push_back({l_sSession, l_sSubscriptionID});
        l_itClient->second.m_moSubscription2Keys[l_sSubscriptionID].push_back(a_sKey);
        ZEL_TRACE(4, "'%s' -> (%s, %s)", a_sKey, l_sSession, l_sSubscriptionID);
    };

    const auto l_sTopicKey = makeSubscriptionKey(a_sDbName, a_sSubject, a_sTopic);
    if (a_pEvents)
    {
        for (const auto& l_sEvent : *a_pEvents)
            l_fSubscribe(makeSubscriptionKey(l_sTopicKey, l_sEvent));
    }
    else
        l_fSubscribe(l_sTopicKey);
    return l_sSubscriptionID;
}

void CZelServerNotificationManager::unsubscribeFromNotifications(const CkrsetSP& a_spClientSet,
                                                                 const CZelString& a_sSubscriptionID)
{
    ZEL_TRACE_SCOPE("CZelServerNotificationManager::unsubscribeFromNotifications");
    const auto& l_sSession = getClientSetSessionId(a_spClientSet);
    const auto l_itClient = m_moSession2Client.find(l_sSession);
    if (l_itClient == m_moSession2Client.end())
        return ZEL_TRACE(1, "no subsription record found for session %s", l_sSession);

    const auto l_oSubscription = l_itClient->second.m_moSubscription2Keys.extract(a_sSubscriptionID);
    if (!l_oSubscription)
        return ZEL_TRACE(1, "no subsription id %s found for session %s", a_sSubscriptionID, l_sSession);
    _removeSubscriber(a_sSubscriptionID, l_oSubscription.mapped());
}

void CZelServerNotificationManager::_removeSubscriber(const CZelString& a_sSubscriptionID,
                                                      const std::vector<CZelString>& a_vKeys)
{
    for (const auto& l_sKey : a_vKeys)
    {
        auto& l_vSubscribers = m_moKey2Subscribers[l_sKey];
        std::erase_if(l_vSubscribers, [&](const CSubscriber& a_oSubscriber) {
            return a_oSubscriber.m_sSubscriptionID == a_sSubscriptionID;
        });
        if (l_vSubscribers.empty())
            m_moKey2Subscribers.erase(l_sKey);
    }
}

void CZelServerNotificationManager::publishEvent(const CkrsetSP& a_spClientSet, const CZelString& a_sDbName,
                                                 const CZelString& a_sTopic, const CZelString& a_sEvent,
                                                 const CZelString& a_sSubject, CkrsetSP a_spParams,
                                                 bool a_bAllowSelfNotification)
{
    ZEL_TRACE_SCOPE("CZelServerNotificationManager::publishEvent");
    const auto& l_sSession = getClientSetSessionId(a_spClientSet);
    ZEL_TRACE(4, "session '%s', topic '%s', event '%s', subject '%s'", l_sSession, a_sTopic, a_sEvent, a_sSubject);

    const auto l_sTopicKey = makeSubscriptionKey(a_sDbName, a_sSubject, a_sTopic);
    const auto l_sEventKey = makeSubscriptionKey(l_sTopicKey, a_sEvent);
    if (!m_moKey2Subscribers.contains(l_sTopicKey) && !m_moKey2Subscribers.contains(l_sEventKey))
        return;

    const auto l_spMessage = krobj_new();
    krobj_put(*l_spMessage, kTopic, a_sTopic);
    krobj_put(*l_spMessage, kEvent, a_sEvent);
    l_spMessage->set(kParams, a_spParams ? std::move(a_spParams) : krobj_new());
    deliverToSubscribers(*l_spMessage, l_sTopicKey, l_sSession, a_bAllowSelfNotification);
    deliverToSubscribers(*l_spMessage, l_sEventKey, l_sSession, a_bAllowSelfNotification);
}

void CZelServerNotificationManager::deliverToSubscribers(const krset& a_oMessage, const CZelString& a_sKey,
                                                         const CZelString& a_sPublisher, bool a_bAllowSelfNotification)
{
    const auto l_itSubscribers = m_moKey2Subscribers.find(a_sKey);
    if (l_itSubscribers == m_moKey2Subscribers.end())
        return;

    for (const auto& l_oSubscriber : l_itSubscribers->second)
    {
        const auto l_fCopy = [&](bool a_bAtOnce) {
            auto l_spCopy = krobj_rcopy(a_oMessage);
            krobj_put(*l_spCopy, g_szSUBSCRIPTION_ID, l_oSubscriber.m_sSubscriptionID);
            krobj_put(*l_spCopy, kSelfNotification, asText(l_oSubscriber.m_sSession == a_sPublisher));
            krobj_put(*l_spCopy, kAllowSelfNotification, asText(a_bAtOnce));
            return l_spCopy;
        };
        if (a_bAllowSelfNotification)
            sendNotificationToSession(l_oSubscriber.m_sSession, l_fCopy(true));
        m_loPendingNotifications.emplace_back(l_oSubscriber.m_sSession, l_fCopy(false));
    }
}

void CZelServerNotificationManager::sendNotificationToSession(const CZelString& a_sSession, const CkrsetSP& a_spMessage)
{
    const auto l_itClient = m_moSession2Client.find(a_sSession);
    if (l_itClient == m_moSession2Client.end())
        return;
    ZEL_TRACE(4, "sending notification to session %s", a_sSession);
    l_itClient->second.m_spChannel->sendNotification(a_spMessage);
}

void CZelServerNotificationManager::flushPendingNotifications()
{
    for (const auto& [l_sSession, l_spMessage] : std::exchange(m_loPendingNotifications, {}))
        sendNotificationToSession(l_sSession, l_spMessage);
}
