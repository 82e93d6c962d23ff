#pragma once

#include "framework/Exception.h"

#include <map>

namespace vxzel
{

/// Values by a key that is a text. Adding a key twice, or removing one that is absent, throws.
template <class Key, class Value, class Less = std::less<>>
class CZelDataIndex
{
public:
    void addData(const Key& a_oKey, Value a_oValue)
    {
        if (!m_moKey2Value.try_emplace(a_oKey, std::move(a_oValue)).second)
            _fail("CZelDataIndex::addData", "Trying to add an existing entry to the index: " + a_oKey);
    }

    Value removeData(const Key& a_oKey)
    {
        auto l_oEntry = m_moKey2Value.extract(a_oKey);
        if (!l_oEntry)
            _fail("CZelQueryNotificationManager::CZelDataIndex::removeData",
                  "Trying to remove an entry not found in the index: " + a_oKey);
        return std::move(l_oEntry.mapped());
    }

    /// An empty value for an absent key.
    Value getData(const Key& a_oKey) const
    {
        const auto l_itEntry = m_moKey2Value.find(a_oKey);
        return l_itEntry == m_moKey2Value.end() ? Value() : l_itEntry->second;
    }

private:
    [[noreturn]] static void _fail(const char* a_szName, CZelString a_sText)
    {
        errorMsgWithThrow(a_szName, EZelExceptionCode::IndexInconsistency, std::move(a_sText),
                          "Internal consistency error");
    }

    std::map<Key, Value, Less> m_moKey2Value;
};

} // namespace vxzel
