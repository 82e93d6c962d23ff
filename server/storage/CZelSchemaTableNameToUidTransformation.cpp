#include "CZelSchemaTableNameToUidTransformation.h"

#include "base/Text.h"
#include "base/Trace.h"
#include "db/NovixException.h"
#include "db/Transaction.h"
#include "framework/Schema.h"

namespace vxzelserver
{

void CZelSchemaTableNameToUidTransformation::onComplexType(CComplexTypeInfo a_oType)
{
    for (auto& l_oElement : a_oType.getElements())
        for (const auto& l_sAttribute : m_vAttributes)
            _transformAttribute(l_oElement, l_sAttribute);
}

void CZelSchemaTableNameToUidTransformation::_transformAttribute(CFieldInfo& a_oElement,
                                                                 const std::string& a_sAttribute) const
{
    try
    {
        if (a_oElement.hasAttribute(a_sAttribute))
            a_oElement.setAttribute(a_sAttribute, _transformValue(a_oElement.getAttribute(a_sAttribute)));
    }
    catch (const std::runtime_error& l_oError)
    {
        ZEL_TRACE(1, "CZelSchemaTableNameToUidTransformation::onComplexType--> Runtime exception [%s]",
                  l_oError.what());
    }
}

std::string CZelSchemaTableNameToUidTransformation::_transformValue(std::string_view a_sValue) const
{
    auto l_vOptions = vxSplit(a_sValue, vxzel::sMULTI_OPTIONS_SEPERATOR);
    if (a_sValue.ends_with(vxzel::sMULTI_OPTIONS_SEPERATOR))
        l_vOptions.pop_back();
    for (auto& l_sOption : l_vOptions)
        l_sOption = _getUid(l_sOption);
    return vxJoin(l_vOptions, {&vxzel::sMULTI_OPTIONS_SEPERATOR, 1});
}

std::string CZelSchemaTableNameToUidTransformation::_getUid(const std::string& a_sOption) const
{
    constexpr auto kName = "CZelSchemaTableNameToUidTransformation::_getUid";
    if (!vxFailed(vxGUIDFromString(a_sOption)))
        return a_sOption;

    const size_t l_uSeparator = a_sOption.find(vxzel::sTABLE_OBJ_NAME_SEPERATOR);
    if (l_uSeparator == std::string::npos)
    {
        ZEL_TRACE(1, "%s--> attribute [%s] is illegal", kName, a_sOption);
        return {};
    }

    const auto l_sTable = a_sOption.substr(0, l_uSeparator);
    const auto l_sObjectName = a_sOption.substr(l_uSeparator + 1);
    try
    {
        novix::CObj l_oObject;
        m_oTransaction.Get(l_oObject, l_sTable, l_sObjectName);
        return l_oObject.GetObjectUid();
    }
    catch (const novix::CNovixException& l_oException)
    {
        ZEL_TRACE(1,
                  "%s --> Error while trying to find uid for object Table: '%s', Name: '%s'. Exception description %s",
                  kName, l_sTable, l_sObjectName, l_oException.what());
        return {};
    }
}

} // namespace vxzelserver
