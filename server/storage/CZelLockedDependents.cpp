#include "CZelLockedDependents.h"

#include "CZelVirtualObjectInfo.h"

#include <algorithm>

void CZelLockedDependents::add(const std::string& a_sSession, const CZelVirtualObjectInfo& a_oInfo)
{
    const auto& l_vNamed = a_oInfo.getDependentVector();
    if (l_vNamed.empty())
        return;
    auto& l_vTaken = m_moDependents[{a_sSession, a_oInfo.getDbName(), a_oInfo.getMainUid()}];
    for (const auto& l_sDependent : l_vNamed)
        if (std::ranges::find(l_vTaken, l_sDependent) == l_vTaken.end())
            l_vTaken.push_back(l_sDependent);
}

std::vector<std::string> CZelLockedDependents::take(const std::string& a_sSession, const CZelVirtualObjectInfo& a_oInfo)
{
    const auto l_itTaken = m_moDependents.find({a_sSession, a_oInfo.getDbName(), a_oInfo.getMainUid()});
    if (l_itTaken == m_moDependents.end())
        return {};
    auto l_vFormer = std::move(l_itTaken->second);
    m_moDependents.erase(l_itTaken);
    std::erase_if(l_vFormer, [&](const std::string& a_sDependent) {
        return std::ranges::find(a_oInfo.getDependentVector(), a_sDependent) != a_oInfo.getDependentVector().end();
    });
    return l_vFormer;
}

void CZelLockedDependents::forget(const std::string& a_sSession, const std::string& a_sDbName)
{
    std::erase_if(m_moDependents, [&](const auto& a_oEntry) {
        return std::get<0>(a_oEntry.first) == a_sSession && std::get<1>(a_oEntry.first) == a_sDbName;
    });
}

void CZelLockedDependents::forget(const std::string& a_sSession)
{
    std::erase_if(m_moDependents, [&](const auto& a_oEntry) { return std::get<0>(a_oEntry.first) == a_sSession; });
}
