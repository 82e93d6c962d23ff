#include "CZelSharedChange.h"

#include "CZelUtils.h"
#include "CZelVirtualObjectInfo.h"
#include "IZelQueryDefinition.h"

#include <algorithm>

namespace
{

template <class Value, class Make>
Value kept(std::map<std::string, Value, std::less<>>& a_moKept, std::string a_sKey, const Make& a_fMake)
{
    if (const auto l_itKept = a_moKept.find(a_sKey); l_itKept != a_moKept.end())
        return l_itKept->second;
    Value l_oValue = a_fMake();
    return a_moKept.emplace(std::move(a_sKey), l_oValue).first->second;
}

// The columns go into the key too: a dynamic class tells the fields, not the paths that fill them.
std::string rowKey(const CZelVirtualObjectInfo& a_oObject)
{
    std::string l_sKey = a_oObject.getMainUid() + '\n' + a_oObject.getClassName();
    for (const auto& l_oElement : a_oObject.getResultSet())
        l_sKey.append("\n").append(l_oElement.getPath()).append("\t").append(l_oElement.getZelFlatName());
    return l_sKey;
}

} // namespace

CZelSharedChange* CZelSharedChange::forView(CSrvDbMgr& a_oDatabase, const CkrsetSP& a_spView)
{
    const auto l_oSaves = NOVISavedStateOf(a_oDatabase, a_spView);
    if (!l_oSaves)
        return nullptr;
    if (!m_pDatabase)
    {
        m_pDatabase = &a_oDatabase;
        m_uSaves = *l_oSaves;
    }
    return m_pDatabase == &a_oDatabase && m_uSaves == *l_oSaves ? this : nullptr;
}

CZelSharedChange::CReadObject CZelSharedChange::reload(const CZelVirtualObjectInfo& a_oObject,
                                                       const std::function<CReadObject()>& a_fRead)
{
    // An object of a static class is made by its class's handler, which may answer each session in its own way.
    if (!vxzel::CZelSchemaAttributes::isDynamicSchemaName(a_oObject.getClassName()))
        return a_fRead();
    return kept(m_moObjects, rowKey(a_oObject), a_fRead);
}

bool CZelSharedChange::complies(const IZelQueryDefinition& a_oQuery, const std::string& a_sUid,
                                const std::function<bool()>& a_fTest)
{
    if (!isPlainTableQuery(a_oQuery))
        return a_fTest();
    auto l_sKey = a_sUid + '\n' + a_oQuery.getTableName() + '\n' +
                  std::to_string(static_cast<int>(a_oQuery.getEmbeddedConditionForm())) + '\n' +
                  a_oQuery.getEmbeddedCondition();
    return kept(m_mbVerdicts, std::move(l_sKey), a_fTest);
}

bool CZelSharedChange::isPlainTableQuery(const IZelQueryDefinition& a_oQuery)
{
    return a_oQuery.isTableQuery() &&
           std::ranges::none_of(a_oQuery.getTablesNames(), vxzelserver::CZelUtils::IsHxmTable);
}
