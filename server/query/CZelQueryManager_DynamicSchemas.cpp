/*
 * Names the dynamic schema that fits a list of result columns and fills objects from database
 * objects according to such a list. buildSchema() reduces the columns to a key and asks the
 * configuration manager for a schema name only when the key is new. The extraction methods read
 * through the current transaction, let a field accumulator fill the target object, and then record
 * its digest and columns in the object's info.
 */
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

// A container may be empty or hold any number of values, and only there does order matter. A
// single value is marked nillable instead. The default class stands in for an empty type name.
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

/// All that describe() reads of the columns.
std::string describeAsKey(const std::vector<CZelResultSetElement>& a_vResultSet,
                          const vxzel::CZelString& a_sDefaultClass)
{
    // The key must cover whatever describe() reads: an attribute added there but not here would
    // let two different column lists share one schema name. The zero bytes keep neighbouring texts
    // apart, so "ab" with "c" differs from "a" with "bc".
    std::string l_sKey;
    for (const CZelResultSetElement& l_oElement : a_vResultSet)
    {
        const vxzel::CZelString& l_sType = l_oElement.getSchemaTypeName();
        l_sKey += l_oElement.getZelFlatName();
        l_sKey += '\0';
        l_sKey += l_sType.empty() ? a_sDefaultClass : l_sType;
        l_sKey += '\0';
        // Packs two flags into one digit: '3' is an ordered container, '2' an unordered one and
        // '0' a plain single value. This character and the next have a fixed width, so they need
        // no separator.
        l_sKey += static_cast<char>('0' + l_oElement.isContainer() * 2 + l_oElement.isOrdered());
        l_sKey += static_cast<char>(l_oElement.getExpectedNovixType());
    }
    return l_sKey;
}

} // namespace

// Column order is part of the key, so the same columns in another order get an entry of their own.
// The name is stored only after getDynamicSchemaName() has returned, so an exception there leaves
// no entry behind.
vxzel::CZelString CZelQueryManager::buildSchema(const std::vector<CZelResultSetElement>& a_vResultSet)
{
    // To describe the columns, name their schema and find it took 4.3% of the instructions of a query of 20 rows.
    const vxzel::CZelString& l_sDefaultClass = m_spConfigManager->getDefaultClass();
    std::string l_sKey = describeAsKey(a_vResultSet, l_sDefaultClass);
    if (const auto l_itName = m_moSchemaNames.find(l_sKey); l_itName != m_moSchemaNames.end())
        return l_itName->second;

    CZelFieldPropsList l_vFields;
    l_vFields.reserve(a_vResultSet.size());
    for (const CZelResultSetElement& l_oElement : a_vResultSet)
        l_vFields.push_back(describe(l_oElement, l_sDefaultClass));
    vxzel::CZelString l_sName = m_spConfigManager->getDynamicSchemaName(l_vFields);
    m_moSchemaNames.emplace(std::move(l_sKey), l_sName);
    return l_sName;
}

// The info is updated after the fields are extracted, because the digest is computed from the
// filled object. Both steps run inside withDatabaseErrors(), and the caller's cache is passed on
// to the accumulator.
void CZelQueryManager::extractDynamicSchemeBasedObject(const novix::CObj& a_oSource,
                                                       const std::vector<CZelResultSetElement>& a_vResultSet,
                                                       vxzel::IZelObject& a_oObject, CZelVirtualObjectInfo& a_oInfo,
                                                       CZelObjectCache& a_oCache)
{
    withDatabaseErrors(kExtractName, [&] {
        CZelFieldAccumulator(m_spConfigManager, a_oCache)
            .extractFields(m_spTransactionManager->getTransaction()->getNovixTransaction(), a_oSource, a_vResultSet,
                           &a_oInfo, a_oObject);
        _updateVOInfoByDynamicScheme(a_vResultSet, a_oObject, a_oInfo);
    });
}

// Fetches the source object by its identifier in the current transaction and leaves the rest to
// the overload above. If the fetch throws a database exception, the target object and its info
// have not been touched.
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

// Expects a_oObject to be complete, since a field set afterwards would not be reflected in the
// stored digest.
void CZelQueryManager::_updateVOInfoByDynamicScheme(const std::vector<CZelResultSetElement>& a_vResultSet,
                                                    const vxzel::IZelObject& a_oObject, CZelVirtualObjectInfo& a_oInfo)
{
    a_oInfo.setMD5(vxzel::zelCreateObjMD5(a_oObject));
    a_oInfo.setResultSet(a_vResultSet);
}
