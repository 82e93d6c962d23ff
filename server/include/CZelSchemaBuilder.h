#pragma once

#include "CZelFlatObjectFieldProps.h"
#include "CZelSchemaName.h"
#include "framework/SchemaWriter.h"

/// Writes one dynamic class: first as a schema of its own, and then, once that has loaded, into the static schema.
class CZelSchemaBuilder
{
public:
    /// The name of the class with these fields. Throws when a field lacks its name or type, when a name is not a plain
    /// word, or when one name has two different definitions.
    static vxzelserver::CZelSchemaNameSP createSchemaName(const CZelFieldPropsList& a_vFields);

    /// Reads the static schema of the configuration's sub-folder.
    CZelSchemaBuilder(CSchemaWriter a_oBasicTypes, const std::string& a_sSubFolder);

    /// Writes the basic types, every type that the class needs, and last the class to `a_sPath`; answers that XSD.
    std::string buildSchema(const CZelFieldPropsList& a_vFields, const vxzelserver::CZelSchemaName& a_oName,
                            const std::string& a_sPath);

    /// Appends the class just built to the static schema's file.
    void addToStaticSchema();

private:
    static vxzel::CZelString _createSchemaFieldName(const CZelFlatObjectFieldProps& a_oField);
    static void _appendAttribute(const CZelFlatObjectFieldProps& a_oField, const char* a_szAttribute,
                                 vxzel::CZelString& a_sText);
    static CZelFieldPropsList _getDistinctFields(const CZelFieldPropsList& a_vFields);

    void _fillComplexType(const CZelFieldPropsList& a_vFields, const vxzel::CZelString& a_sName);
    void _copyComplexClass(const CComplexTypeInfo& a_oType);
    void _copyClass(std::string_view a_sPrefixedName);

    std::string m_sStaticSchemaPath;
    CSchemaWriter m_oStaticSchema;
    CSchemaWriter m_oOutput;
    vxzel::CXmlElement m_oNewType;
    /// A type reaches the output only after those that it needs, so a cycle must be told by this set.
    std::set<vxzel::CZelString> m_soVisited;
};
