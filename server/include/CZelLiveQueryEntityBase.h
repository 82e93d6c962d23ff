#pragma once

#include "CZelLiveEntity.h"
#include "CZelNotifMsgSenders.h"
#include "IZelLiveQueryEntityBase.h"
#include "IZelQueryDefinition.h"
#include "vxzel_internal_utils.h"

class CZelDBNotificationManager;

/// The definition, owner and senders of a live query or a paged live query.
template <class... Interfaces>
class CZelLiveQueryEntityBase : public CZelLiveEntity<Interfaces...>
{
public:
    CZelLiveQueryEntityBase(vxzel::CZelString a_sID, IZelQueryDefinitionSP a_spQuery,
                            CZelDBNotificationManager& a_oOwner)
        : CZelLiveEntity<Interfaces...>(std::move(a_sID)), m_spQuery(std::move(a_spQuery)), m_oOwner(a_oOwner)
    {}

    const IZelQueryDefinitionSP& getQueryDefinition() const override { return m_spQuery; }
    void addNotifMessageSender(const IZelLiveQueryNotifMsgSenderSP& a_spSender) override { m_oSenders.add(a_spSender); }
    bool hasNotifMessageSenders() const override { return !m_oSenders.empty(); }

    bool takeBackNotifMessageSender(const IZelLiveQueryNotifMsgSender& a_oSender) override
    {
        return m_oSenders.erase(a_oSender);
    }

    bool hasNotifMessageSender(const std::string& a_sPlexaSessionID) const override
    {
        return m_oSenders.has(a_sPlexaSessionID);
    }

    void notifyAllSenders(const vxzel::IZelObjectSP& a_spObject, EZelQueryNotification a_eKind) override
    {
        for (const auto& l_spSender : m_oSenders)
        {
            if (a_eKind == EZelQueryNotification::ObjectAdded)
                l_spSender->sendObjectAdd(a_spObject);
            else if (a_eKind == EZelQueryNotification::QueryReset)
                l_spSender->sendQueryReset(a_spObject);
        }
    }

protected:
    /// Throws `a_szFailure` and the session's id when the session has no sender.
    void _eraseSender(const std::string& a_sPlexaSessionID, bool a_bMarkLastMessageSent, const char* a_szFailure)
    {
        if (m_oSenders.erase(a_sPlexaSessionID, a_bMarkLastMessageSent))
            return;
        const auto l_sText = a_szFailure + a_sPlexaSessionID;
        ZEL_TRACE(3, "%s", l_sText);
        throwNamedException(vxzel::EZelExceptionCode::SenderNotFound, l_sText);
    }

    IZelQueryDefinitionSP m_spQuery;
    CZelDBNotificationManager& m_oOwner;
    CZelNotifMsgSenders<IZelLiveQueryNotifMsgSender> m_oSenders;
};
