#pragma once

#include "CZelSharedText.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

    struct CUid
    {
        /// What the entries are filed under.
        CZelSharedText m_oUid;
        CEntries m_lEntries;
    };

    /// Where an entry stands, until it is erased.
    struct CPlace
    {
        std::string_view getUid() const { return m_pUid->first; }

        std::pair<const std::string_view, CUid>* m_pUid;
        CEntries::iterator m_itEntry;
    };

    /// The places of one object, in the order added. Most objects stand under their main UID alone, and then these
    /// need no vector.
    class CPlaces
    {
    public:
        void push_back(const CPlace& a_oPlace)
        {
            if (!m_oFirst.m_pUid)
                m_oFirst = a_oPlace;
            else if (m_pRest)
                m_pRest->push_back(a_oPlace);
            else
                m_pRest = std::make_unique<std::vector<CPlace>>(1, a_oPlace);
        }

        size_t size() const { return m_oFirst.m_pUid ? 1 + (m_pRest ? m_pRest->size() : 0) : 0; }

        template <class Visit>
        void forEach(Visit a_fVisit) const
        {
            if (!m_oFirst.m_pUid)
                return;
            a_fVisit(m_oFirst);
            if (m_pRest)
                for (const auto& l_oPlace : *m_pRest)
                    a_fVisit(l_oPlace);
        }

    private:
        CPlace m_oFirst{};
        std::unique_ptr<std::vector<CPlace>> m_pRest;
    };

    CPlace add(const CZelSharedText& a_oUid, CEntry a_oEntry)
    {
        auto& l_oUid = *m_moUid2Entries.try_emplace(a_oUid, CUid{a_oUid, {}}).first;
        auto& l_lEntries = l_oUid.second.m_lEntries;
        return {&l_oUid, l_lEntries.insert(l_lEntries.end(), a_oEntry)};
    }

    void erase(const CPlace& a_oPlace)
    {
        a_oPlace.m_pUid->second.m_lEntries.erase(a_oPlace.m_itEntry);
        if (a_oPlace.m_pUid->second.m_lEntries.empty())
            m_moUid2Entries.erase(m_moUid2Entries.find(a_oPlace.getUid()));
    }

    bool has(const std::string& a_sUid) const { return m_moUid2Entries.contains(a_sUid); }

    /// The number of entries under all UIDs. It counts them one by one.
    size_t countEntries() const
    {
        size_t l_uCount = 0;
        for (const auto& l_oUid : m_moUid2Entries)
            l_uCount += l_oUid.second.m_lEntries.size();
        return l_uCount;
    }

    /// A copy, which the caller may walk while the index changes.
    CEntries getEntries(const std::string& a_sUid) const
    {
        const auto l_itUid = m_moUid2Entries.find(a_sUid);
        return l_itUid == m_moUid2Entries.end() ? CEntries() : l_itUid->second.m_lEntries;
    }

private:
    std::unordered_map<std::string_view, CUid, CZelTextHash> m_moUid2Entries;
};
