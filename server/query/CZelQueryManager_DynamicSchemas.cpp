#include "CZelQueryManager.h"

#include "CZelQueryFieldsAccumulator.h"
#include "CZelVirtualObjectInfo.h"
#include "IZelServerConfigManager.h"
#include "IZelTransactionManager.h"
#include "base/Trace.h"
#include "framework/SchemaWriter.h"

using vxzel::EZelExceptionCode;

namespace
{

constexpr auto kExtractName = "CZelQueryManager::extractDynamicSchemeBasedObject";

CZelFlatObjectFieldPropsSP describe(const CZelResultSetElement& a_oElement, const vxzel::CZelString& a_sDefaultClass)
{
    // Only a reference that is followed goes without a type.
    const vxzel::CZelString& l_sType = a_oElement.getSchemaTypeName();
    auto l_spProps = vxMake<CZelFlatObjectFieldProps>();
    l_spProps->addAttribute(CFieldInfo::NAME, a_oElement.getZelFlatName());
    l_spProps->addAttribute(CFieldInfo::TYPE, l_sType.empty() ? a_sDefaultClass : l_sType);
    if (a_oElement.isContainer())
    {
        l_spProps->addAttribute(CFieldInfo::MIN_OCCURS, "0");
        l_spProps->addAttribute(CFieldInfo::MAX_OCCURS, "unbounded");
        if (a_oElement.isOrdered())
            l_spProps->addAttribute(CFieldInfo::VXS_ORDERED, "true");
    }
    else
        l_spProps->addAttribute(CFieldInfo::NILLABLE, "true");
    l_spProps->setFieldType(a_oElement.getExpectedNovixType());
    return l_spProps;
}

} // namespace

vxzel::CZelString CZelQueryManager::buildSchema(const std::vector<CZelResultSetElement>& a_vResultSet)
{
    CZelFieldPropsList l_vFields;
    l_vFields.reserve(a_vResultSet.size());
    for (const CZelResultSetElement& l_oElement : a_vResultSet)
        l_vFields.push_back(describe(l_oElement, m_spConfigManager->getDefaultClass()));
    return m_spConfigManager->getDynamicSchemaName(l_vFields);
}

void CZelQueryManager::extractDynamicSchemeBasedObject(const novix::CObj& a_oSource,
                                                       const std::vector<CZelResultSetElement>& a_vResultSet,
                                                       vxzel::IZelObject& a_oObject, CZelVirtualObjectInfo& a_oInfo,
                                                       CZelObjectCache& a_oCache)
{
    _withDatabaseErrors(kExtractName, [&] {
        CZelFieldAccumulator(m_spConfigManager, a_oCache)
            .extractFields(m_spTransactionManager->getTransaction()->getNovixTransaction(), a_oSource, a_vResultSet,
                           &a_oInfo, a_oObject);
        _updateVOInfoByDynamicScheme(a_vResultSet, a_oObject, a_oInfo);
    });
}

void CZelQueryManager::extractDynamicSchemeBasedObject(const std::string& a_sUid,
                                                       const std::vector<CZelResultSetElement>& a_vResultSet,
                                                       vxzel::IZelObject& a_oObject, CZelVirtualObjectInfo& a_oInfo,
                                                       CZelObjectCache& a_oCache)
{
    novix::CObj l_oSource;
    try
    {
        transactionGetObjectByUid(m_spTransactionManager->getTransaction()->getNovixTransaction(), l_oSource, a_sUid);
    }
    catch (const novix::CNovixException& l_oException)
    {
        const std::string l_sText = vxFormat("%s --> Object not found in NOVI", kExtractName);
        if (l_oException.GetCode() == novix::NOVI_E_NOT_FOUND)
            ZEL_TRACE(1, "%s", l_sText);
        throw vxzel::CZelException(EZelExceptionCode::NotFound, "Object Not Found", l_sText);
    }
    extractDynamicSchemeBasedObject(l_oSource, a_vResultSet, a_oObject, a_oInfo, a_oCache);
}

void CZelQueryManager::_updateVOInfoByDynamicScheme(const std::vector<CZelResultSetElement>& a_vResultSet,
                                                    const vxzel::IZelObject& a_oObject, CZelVirtualObjectInfo& a_oInfo)
{
    a_oInfo.setMD5(vxzel::zelCreateObjMD5(a_oObject));
    a_oInfo.setResultSet(a_vResultSet);
}
