#pragma once

#include "base/Component.h"

#include <algorithm>
#include <string>
#include <vector>

/// The senders of one live entity, in the order in which they came.
template <class Sender>
class CZelNotifMsgSenders
{
public:
    void add(vxatlCComPtr<Sender> a_spSender) { m_vSenders.push_back(std::move(a_spSender)); }

    bool has(const std::string& a_sPlexaSessionID) const { return _find(a_sPlexaSessionID) != end(); }

    /// Releases the session's first sender; false when it has none.
    bool erase(const std::string& a_sPlexaSessionID, bool a_bMarkLastMessageSent)
    {
        const auto l_itSender = _find(a_sPlexaSessionID);
        if (l_itSender == end())
            return false;
        if (a_bMarkLastMessageSent)
            (*l_itSender)->setLastMessageSent();
        m_vSenders.erase(l_itSender);
        return true;
    }

    /// Releases that very sender; false when it is not one of these.
    bool erase(const Sender& a_oSender)
    {
        return std::erase_if(m_vSenders, [&](const auto& a_spSender) { return a_spSender.get() == &a_oSender; }) > 0;
    }

    void clear() { m_vSenders.clear(); }
    bool empty() const { return m_vSenders.empty(); }
    size_t size() const { return m_vSenders.size(); }
    auto begin() const { return m_vSenders.begin(); }
    auto end() const { return m_vSenders.end(); }

private:
    auto _find(const std::string& a_sPlexaSessionID) const
    {
        return std::find_if(begin(), end(), [&](const auto& a_spSender) {
            return a_spSender->getPlexaSessionID() == a_sPlexaSessionID;
        });
    }

    std::vector<vxatlCComPtr<Sender>> m_vSenders;
};
