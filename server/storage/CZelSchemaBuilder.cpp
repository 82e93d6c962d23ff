#include "CZelSchemaBuilder.h"

#include "base/Files.h"
#include "base/Trace.h"
#include "framework/Configuration.h"
#include "framework/Schema.h"

#include <algorithm>

using vxzel::CZelString;
using vxzel::EZelExceptionCode;

namespace
{

const CZelString& requireAttribute(const CZelFlatObjectFieldProps& a_oField, const char* a_szAttribute,
                                   EZelExceptionCode a_eMissing)
{
    if (const auto* l_pValue = a_oField.findAttribute(a_szAttribute))
        return *l_pValue;

    const auto l_sText = vxFormat("%s attribute is missing", a_szAttribute);
    ZEL_TRACE(1, "CZelSchemaBuilder::_createSchemaFieldNameERROR: %s", l_sText);
    throw vxzel::CZelException(a_eMissing, "Schema name creation failure", {}, l_sText);
}

const CZelString& nameOf(const CZelFlatObjectFieldProps& a_oField)
{
    return requireAttribute(a_oField, CFieldInfo::NAME, EZelExceptionCode::MissingNameAttribute);
}

bool isPlainWord(std::string_view a_sName)
{
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    const auto isLetterOrDigit = [&](char c) { return isLetter(c) || (c >= '0' && c <= '9'); };
    return !a_sName.empty() && isLetter(a_sName.front()) && std::ranges::all_of(a_sName, isLetterOrDigit);
}

[[noreturn]] void refuseColumn(const char* a_szFormat, const CZelString& a_sName)
{
    const auto l_sText = vxFormat(a_szFormat, a_sName);
    vxzel::errorMsg("CZelSchemaBuilder::createSchemaName", l_sText);
    throw vxzel::CZelException(EZelExceptionCode::IllegalResultSet, "Illegal Result Set", l_sText);
}

} // namespace

vxzelserver::CZelSchemaNameSP CZelSchemaBuilder::createSchemaName(const CZelFieldPropsList& a_vFields)
{
    const auto l_spName = vxMake<vxzelserver::CZelNewDynSchemaName>();
    for (const auto& l_spField : _getDistinctFields(a_vFields))
        l_spName->addField(_createSchemaFieldName(*l_spField));
    return l_spName;
}

CZelFieldPropsList CZelSchemaBuilder::_getDistinctFields(const CZelFieldPropsList& a_vFields)
{
    CZelFieldPropsList l_vDistinct;
    l_vDistinct.reserve(a_vFields.size());
    std::map<std::string_view, const CZelFlatObjectFieldProps*> l_moSeen;
    for (const auto& l_spField : a_vFields)
    {
        // With '.', ':' or '-' in a name, two different lists of fields could give one schema name.
        const auto& l_sName = nameOf(*l_spField);
        if (!isPlainWord(l_sName))
            refuseColumn("'%s' cannot be the name of a column: give it another with AS", l_sName);

        const auto [l_itFirst, l_bNew] = l_moSeen.emplace(l_sName, l_spField.get());
        if (l_bNew)
            l_vDistinct.push_back(l_spField);
        else if (!l_itFirst->second->hasSameAttributes(*l_spField))
            refuseColumn("The column '%s' has two different definitions", l_sName);
    }
    return l_vDistinct;
}

CZelString CZelSchemaBuilder::_createSchemaFieldName(const CZelFlatObjectFieldProps& a_oField)
{
    CZelString l_sText = nameOf(a_oField);
    l_sText.append("_").append(requireAttribute(a_oField, CFieldInfo::TYPE, EZelExceptionCode::MissingTypeAttribute));
    for (const char* l_szAttribute : {CFieldInfo::MAX_OCCURS, CFieldInfo::MIN_OCCURS, CFieldInfo::NILLABLE})
        _appendAttribute(a_oField, l_szAttribute, l_sText);
    std::ranges::replace(l_sText, ':', '.');
    return l_sText;
}

void CZelSchemaBuilder::_appendAttribute(const CZelFlatObjectFieldProps& a_oField, const char* a_szAttribute,
                                         CZelString& a_sText)
{
    if (const auto* l_pValue = a_oField.findAttribute(a_szAttribute))
        a_sText.append("_").append(a_szAttribute).append("_").append(*l_pValue);
}

CZelSchemaBuilder::CZelSchemaBuilder(CSchemaWriter a_oBasicTypes, const std::string& a_sSubFolder)
    : m_sStaticSchemaPath(vxzelutils::ZelGetPath2ConfDirFile(a_sSubFolder, vxzelutils::g_szSCHEMA_FILE)),
      m_oOutput(std::move(a_oBasicTypes))
{
    m_oStaticSchema.deserialize(m_sStaticSchemaPath);
}

std::string CZelSchemaBuilder::buildSchema(const CZelFieldPropsList& a_vFields,
                                           const vxzelserver::CZelSchemaName& a_oName, const std::string& a_sPath)
{
    _fillComplexType(_getDistinctFields(a_vFields), a_oName.getName());
    _copyComplexClass(CComplexTypeInfo(m_oNewType));

    auto l_sSchema = m_oOutput.toString(false);
    vxzel::writeSchemaFile(a_sPath, l_sSchema);
    return l_sSchema;
}

void CZelSchemaBuilder::addToStaticSchema()
{
    // The file has the class already when an earlier attempt failed only after it had replaced the file.
    if (m_oStaticSchema.hasClass(CComplexTypeInfo(m_oNewType).getName()))
        return;
    m_oStaticSchema.add(m_oNewType);
    m_oStaticSchema.serialize(m_sStaticSchemaPath);
}

void CZelSchemaBuilder::_fillComplexType(const CZelFieldPropsList& a_vFields, const CZelString& a_sName)
{
    std::vector<vxzel::CXmlElement> l_vElements;
    for (const auto& l_spField : a_vFields)
    {
        CFieldInfo l_oElement(l_vElements.emplace_back(vxzel::CXmlElement{.name = CSchemaWriter::ELEMENT}));
        for (int i = 0; i < l_spField->getAttributeCount(); ++i)
        {
            CZelString l_sAttribute, l_sValue;
            l_spField->getAttributeAt(i, l_sAttribute, l_sValue);
            l_oElement.setAttribute(l_sAttribute, std::move(l_sValue));
        }
    }
    m_oNewType = CComplexTypeInfo::makeNode(a_sName, CZelString(vxzel::sTYPE_PREFIX) + vxzel::sCLASS_OBJECT_BASE,
                                            std::move(l_vElements));
}

void CZelSchemaBuilder::_copyComplexClass(const CComplexTypeInfo& a_oType)
{
    _copyClass(a_oType.getExtensionBase());
    for (const auto& l_oElement : a_oType.getElements())
        _copyClass(l_oElement.getAttribute(CFieldInfo::TYPE));
    m_oOutput.add(a_oType.getNode());
}

void CZelSchemaBuilder::_copyClass(std::string_view a_sPrefixedName)
{
    if (!a_sPrefixedName.starts_with(vxzel::sTYPE_PREFIX))
        return;
    const auto l_sName = a_sPrefixedName.substr(vxzel::sTYPE_PREFIX.size());
    if (m_oOutput.hasClass(l_sName) || !m_soVisited.emplace(l_sName).second)
        return;

    const auto l_eKind = m_oStaticSchema.getClassKind(l_sName);
    if (l_eKind == CSchemaWriter::EClassKind::Complex)
    {
        _copyComplexClass(m_oStaticSchema.getComplexType(l_sName));
    }
    else if (l_eKind == CSchemaWriter::EClassKind::Simple)
    {
        const auto l_oType = m_oStaticSchema.getSimpleType(l_sName);
        _copyClass(l_oType.getRestrictionBase());
        m_oOutput.add(l_oType.getNode());
    }
}
