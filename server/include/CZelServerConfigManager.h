#pragma once

#include "CZelDynamicSchemaManager.h"
#include "CZelResultSetElement.h"
#include "IZelServerConfigManager.h"

namespace vxzelserver
{

/// The one holder of the server's configuration (docs/configuration.md). After `init` only its dynamic schemas change.
class CZelServerConfigManager final : public vxatlCComObjectRootEx<IZelServerConfigManager>
{
public:
    using ResultSet = std::vector<CZelResultSetElement>;

    /// `a_sSubFolder` of the configuration folder holds the schema file; it is empty except in local mode.
    CZelServerConfigManager(IZelFrameworkSP a_spFramework, std::string a_sSubFolder);

    /// Reads the plugins, the query file and the loaded schema. When it fails it has reported what to mend.
    vxStatus init(CZelClientConnectionStateDispatcher& a_oDispatcher);

    vxStatus getDefaultClassName(const vxzel::CZelString& a_sPrimaryClassName,
                                 vxzel::CZelString& a_sClassName) const override;
    vxStatus getHandlerId(const vxzel::CZelString& a_sClassName, tag_vxGUID& a_oHandlerId) const override;
    void getDynamicSchema(const vxzel::CZelString& a_sSchemaName, std::string& a_sSchema) const override;
    void getFullSchema(const CkrsetSP& a_spClientSet, std::string& a_sSchema) override;
    std::string getSchemaMD5() override;
    bool isSchemaOnClient(const CkrsetSP& a_spClientSet, const vxzel::CZelString& a_sClassName) const override;
    void setSchemaOnClient(const CkrsetSP& a_spClientSet, const vxzel::CZelString& a_sClassName) override;
    vxzel::CZelString getDynamicSchemaName(const CZelFieldPropsList& a_vFields) override;
    void translateAliases(ResultSet& a_vResultSet) const override;
    const vxzel::CZelString& getQueryString(const vxzel::CZelString& a_sQueryId) const override;
    const ResultSet& getDefaultResultSet() const override { return m_vDefaultResultSet; }
    void parseResultSet(const vxzel::CZelString& a_sExpression, ResultSet& a_vResultSet) const override;
    void parseResultSetWithDefaults(const vxzel::CZelString& a_sExpression, ResultSet& a_vResultSet) const override;
    const vxzel::CZelString& getDefaultClass() const override { return m_sDefaultClass; }
    vxzelutils::CFeaturesCache& getFeaturesCache() const override { return m_oFeaturesCache; }
    const std::vector<vxzel::CZelString>& getQueryTables(const vxzel::CZelString& a_sQueryId) const override;

    /// Throws EntryNotFound for an unknown alias.
    const ResultSet& getAliasResultSet(const vxzel::CZelString& a_sAlias) const;
    bool hasAlias(const vxzel::CZelString& a_sAlias) const { return m_moAliases.contains(a_sAlias); }

private:
    friend class CZelVirtualObjectTablesBuilder;

    static constexpr char kQueryFile[] = "zel_query_manager.xml";

    class CQueryXMLBuilderSwitch;
    class CAliasToResultSetBuilder;
    class CQueryIdSetBuilder;
    class CQueryDefaults;
    class CPluginXmlParser;
    class CLatestQueryManagerFileFinder;
    class CPluginFeaturesLoader;

    /// Loads the plugins' features, and answers the path of the query file to use.
    std::string _walkPlugins();
    void _parseQueryFile(const std::string& a_sPath);
    /// Throws when the add-on has no framework client.
    vxzel::IZelClientSP _getZelClient() const;
    void _scanSchema();
    bool _calculateSchemaMD5();
    void validateInitInputs();
    std::string _getSchemaPath() const;

    std::map<CZelSchemaNameSP, tag_vxGUID, CZelSchemaNameLess> m_moHandlerIds;
    std::map<vxzel::CZelString, vxzel::CZelString> m_moDefaultClasses;
    std::map<vxzel::CZelString, ResultSet> m_moAliases;
    std::map<vxzel::CZelString, vxzel::CZelString> m_moQueries;
    std::map<vxzel::CZelString, std::vector<vxzel::CZelString>> m_moQueryTables;
    vxatlCComPtr<CZelDynamicSchemaManager> m_spDynamicSchemaManager;
    vxzelutils::CFeaturesCache& m_oFeaturesCache;
    ResultSet m_vDefaultResultSet;
    vxzel::CZelString m_sDefaultClass;
    IZelFrameworkSP m_spFramework;
    std::string m_sSchemaMD5;
    bool m_bSchemaMD5Stale = true;
    std::string m_sSubFolder;
};

} // namespace vxzelserver
