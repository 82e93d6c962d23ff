#pragma once

#include <list>
#include <string>
#include <unordered_map>

class CZelLiveObjectKey;
class CZelVirtualObjectInfo;

/// From the UID of a database object to the virtual objects that were made from it, in the order in which they came.
/// No operation searches, however many rows there are and however many of them refer to one object.
class CZelUidIndex
{
public:
    /// Holds neither.
    struct CEntry
    {
        const CZelLiveObjectKey* m_pKey;
        CZelVirtualObjectInfo* m_pObject;
    };

    using CEntries = std::list<CEntry>;

    /// Where an entry stands, until it is erased.
    struct CPlace
    {
        const std::string& getUid() const { return m_pUid->first; }

        std::pair<const std::string, CEntries>* m_pUid;
        CEntries::iterator m_itEntry;
    };

    CPlace add(std::string_view a_sUid, CEntry a_oEntry)
    {
        auto& l_oUid = *m_moUid2Entries.try_emplace(std::string(a_sUid)).first;
        return {&l_oUid, l_oUid.second.insert(l_oUid.second.end(), a_oEntry)};
    }

    void erase(const CPlace& a_oPlace)
    {
        a_oPlace.m_pUid->second.erase(a_oPlace.m_itEntry);
        if (a_oPlace.m_pUid->second.empty())
            m_moUid2Entries.erase(m_moUid2Entries.find(a_oPlace.getUid()));
    }

    bool has(const std::string& a_sUid) const { return m_moUid2Entries.contains(a_sUid); }

    /// The number of entries under all UIDs. It counts them one by one.
    size_t countEntries() const
    {
        size_t l_uCount = 0;
        for (const auto& l_oUid : m_moUid2Entries)
            l_uCount += l_oUid.second.size();
        return l_uCount;
    }

    /// A copy, which the caller may walk while the index changes.
    CEntries getEntries(const std::string& a_sUid) const
    {
        const auto l_itUid = m_moUid2Entries.find(a_sUid);
        return l_itUid == m_moUid2Entries.end() ? CEntries() : l_itUid->second;
    }

private:
    std::unordered_map<std::string, CEntries> m_moUid2Entries;
};
