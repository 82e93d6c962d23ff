#pragma once

#include "IZelLiveObjectListener.h"

#include <algorithm>
#include <utility>
#include <vector>

/// The listeners of one live object or page, by key. An entry may be empty: it then only keeps its place.
class CZelLiveObjectListeners
{
public:
    /// Each throws in the name of `a_szOwner`: for a key that is taken, and for one that is not.
    void add(const char* a_szOwner, const vxzel::CZelString& a_sKey, const IZelLiveObjectListenerSP& a_spListener);
    void remove(const char* a_szOwner, const vxzel::CZelString& a_sKey);

    bool has(const vxzel::CZelString& a_sKey) const { return _isAt(_find(a_sKey), a_sKey); }
    bool empty() const { return m_vEntries.empty(); }
    void clear() { m_vEntries.clear(); }

    /// Calls `a_fTell(key, listener)` for each listener in key order, and removes those for which it answers false.
    /// A listener must not change these entries while it is told.
    template <class Tell>
    void tell(Tell a_fTell)
    {
        std::erase_if(m_vEntries, [&](const auto& a_oEntry) {
            return a_oEntry.second && !a_fTell(a_oEntry.first, *a_oEntry.second);
        });
    }

private:
    using CEntry = std::pair<vxzel::CZelString, IZelLiveObjectListenerSP>;

    // Most live objects have one listener, the row of one query: a node each would cost more than the entry.
    std::vector<CEntry>::const_iterator _find(const vxzel::CZelString& a_sKey) const
    {
        return std::ranges::lower_bound(m_vEntries, a_sKey, {}, &CEntry::first);
    }
    /// Whether the place that _find gave holds the key's entry.
    bool _isAt(std::vector<CEntry>::const_iterator a_itEntry, const vxzel::CZelString& a_sKey) const
    {
        return a_itEntry != m_vEntries.end() && a_itEntry->first == a_sKey;
    }

    /// In key order.
    std::vector<CEntry> m_vEntries;
};
