#pragma once

#include "IZelLiveObjectListener.h"

#include <map>

/// The listeners of one live object or page, by key. An entry may be empty: it then only keeps its place.
class CZelLiveObjectListeners
{
public:
    /// Each throws in the name of `a_szOwner`: for a key that is taken, and for one that is not.
    void add(const char* a_szOwner, const vxzel::CZelString& a_sKey, const IZelLiveObjectListenerSP& a_spListener);
    void remove(const char* a_szOwner, const vxzel::CZelString& a_sKey);

    bool has(const vxzel::CZelString& a_sKey) const { return m_moKey2Listener.contains(a_sKey); }
    bool empty() const { return m_moKey2Listener.empty(); }
    void clear() { m_moKey2Listener.clear(); }

    /// Calls `a_fTell(key, listener)` for each listener in key order, and removes those for which it answers false.
    template <class Tell>
    void tell(Tell a_fTell)
    {
        std::erase_if(m_moKey2Listener, [&](const auto& a_oEntry) {
            return a_oEntry.second && !a_fTell(a_oEntry.first, *a_oEntry.second);
        });
    }

private:
    std::map<vxzel::CZelString, IZelLiveObjectListenerSP> m_moKey2Listener;
};
