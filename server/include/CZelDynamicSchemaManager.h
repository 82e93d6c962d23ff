#pragma once

#include "CZelFlatObjectFieldProps.h"
#include "CZelSchemaOnClientMgr.h"
#include "IZelFramework.h"
#include "framework/SchemaWriter.h"

namespace vxzelserver
{
class CZelClientConnectionStateDispatcher;
}

/// Makes the classes of query results, each once, and keeps their schemas for the clients that lack them.
class CZelDynamicSchemaManager final : public vxzelserver::CZelSchemaOnClientMgr
{
public:
    explicit CZelDynamicSchemaManager(IZelFrameworkSP a_spFramework) : m_spFramework(std::move(a_spFramework)) {}

    vxStatus init(vxzelserver::CZelClientConnectionStateDispatcher& a_oDispatcher);

    vxzelserver::CZelSchemaNameSP createSchemaName(const CZelFieldPropsList& a_vFields) const;

    /// Whether the class was made in this run or an earlier one.
    bool hasSchema(const vxzelserver::CZelSchemaNameSP& a_spName) const { return m_soKnownNames.contains(a_spName); }

    /// Makes a class that hasSchema denies, loads it into the framework client, and only then appends it to the static
    /// schema's file, so that nothing in that file can fail the next start. When it throws, no file has been left
    /// behind and the call may be repeated.
    void createDynamicSchema(const CZelFieldPropsList& a_vFields, const vxzelserver::CZelSchemaNameSP& a_spName,
                             const std::string& a_sSubFolder);

    /// The XSD of a class that was made in this run; throws EntryNotFound for any other.
    void getDynamicSchema(std::string_view a_sName, std::string& a_sSchema) const;

    /// Takes note of a class of the static schema, if it is a dynamic one of an earlier run.
    void registerExistingSchema(const vxzel::CZelString& a_sClassName);

private:
    static std::string _createNewSchemaFileName();

    CSchemaWriter m_oBasicTypes;
    std::map<vxzelserver::CZelSchemaNameSP, std::string, vxzelserver::CZelSchemaNameLess> m_moSchemaTexts;
    std::set<vxzelserver::CZelSchemaNameSP, vxzelserver::CZelSchemaNameLess> m_soKnownNames;
    IZelFrameworkSP m_spFramework;
};
