#include "CZelServerConfigManager.h"

#include "base/Trace.h"
#include "framework/Configuration.h"
#include "framework/DateTime.h"
#include "framework/FeaturesCache.h"
#include "framework/Plugins.h"
#include "framework/XmlBuilder.h"

#include <optional>

using vxzel::CZelString;
using vxzelutils::CPluginInfo;

namespace vxzelserver
{

/// Reads one file of each plugin that has it. A file that is not well formed is reported and passed over.
class CZelServerConfigManager::CPluginXmlParser : public vxzelutils::CPluginConfigBuilder,
                                                  public vxzelutils::CZelXmlProductsBuilder
{
public:
    /// `a_szPurpose` ends the progress message.
    CPluginXmlParser(const char* a_szFileName, const char* a_szPurpose)
        : m_szFileName(a_szFileName), m_szPurpose(a_szPurpose)
    {}

    void onPlugin(const CPluginInfo& a_oPlugin) final
    {
        constexpr auto kName = "CZelServerConfigManager::CPluginXmlParser::onPlugin";
        m_sPath = vxzelutils::addSlashToPath(a_oPlugin.folder) + m_szFileName;
        ZEL_TRACE(3, "Parsing %s for %s", m_sPath, m_szPurpose);
        if (!vxzelutils::fileExists(m_sPath))
            return ZEL_TRACE(2, "%s File %sdoes not exist for plugin %s", kName, m_szFileName, a_oPlugin.name);

        m_bDone = false;
        try
        {
            vxzelutils::parseXMLFile(a_oPlugin.folder, m_szFileName, *this);
        }
        catch (const vxzel::CXmlException& l_oException)
        {
            vxzel::errorMsg(kName, "Error while parsing XML file " + m_sPath);
            vxError("Ignoring a file of the plugin '%s': %s", a_oPlugin.name, l_oException.getDetails());
        }
        catch (const vxzel::CZelException& l_oException)
        {
            throw vxzel::CZelException(l_oException.getErrorCode(), l_oException.getUserMessage(), m_sPath);
        }
    }

    bool isDone() const final { return m_bDone; }

protected:
    bool m_bDone = false;
    /// The file being read.
    std::string m_sPath;

private:
    const char* m_szFileName;
    const char* m_szPurpose;
};

/// Chooses the query file: of the plugins' copies with a Version, the first with the latest one; else the
/// configuration folder's own.
class CZelServerConfigManager::CLatestQueryManagerFileFinder final : public CPluginXmlParser
{
public:
    CLatestQueryManagerFileFinder() : CPluginXmlParser(kQueryFile, "version in order to pick the latest file") {}

    void addElement(const CZelString& a_sName, const CZelString& a_sText) override
    {
        if (a_sName != "Version")
            return;

        const vxzel::CZelDateTime l_oVersion(a_sText);
        if (!m_oLatestVersion || *m_oLatestVersion < l_oVersion)
        {
            m_oLatestVersion = l_oVersion;
            m_sChosenPath = m_sPath;
        }
        m_bDone = true;
    }

    const std::string& getChosenPath() const { return m_sChosenPath; }

private:
    std::string m_sChosenPath = vxzelutils::ZelGetPath2ConfDirFile("", kQueryFile);
    std::optional<vxzel::CZelDateTime> m_oLatestVersion;
};

class CZelServerConfigManager::CPluginFeaturesLoader final : public CPluginXmlParser
{
public:
    explicit CPluginFeaturesLoader(vxzelutils::CFeaturesCache& a_oCache)
        : CPluginXmlParser("features.xml", "features cache"), m_oCache(a_oCache)
    {}

    void newElement(const CZelString& a_sName) override { m_bInsidePlugin |= a_sName == kPlugin; }
    void backToParent(const CZelString& a_sName) override { m_bInsidePlugin &= a_sName != kPlugin; }

    void addElement(const CZelString& a_sName, const CZelString& a_sText) override
    {
        if (!m_bInsidePlugin || a_sName != "feature")
            return;
        if (a_sText.empty())
            vxzel::errorMsgWithThrow("CZelServerConfigManager::CPluginFeaturesLoader::addElement",
                                     vxzel::EZelExceptionCode::BadConfiguration, "Incorrectly formed XML file");
        m_oCache.addFeature(a_sText);
    }

private:
    static constexpr char kPlugin[] = "plugin";

    vxzelutils::CFeaturesCache& m_oCache;
    bool m_bInsidePlugin = false;
};

std::string CZelServerConfigManager::_walkPlugins()
{
    CLatestQueryManagerFileFinder l_oFinder;
    CPluginFeaturesLoader l_oFeaturesLoader(m_oFeaturesCache);

    vxzelutils::CPluginConfigBuilderContainer l_oWalkers;
    l_oWalkers.addPluginConfigBuilder(l_oFinder);
    l_oWalkers.addPluginConfigBuilder(l_oFeaturesLoader);
    vxzelutils::createPluginProducts(l_oWalkers);

    ZEL_TRACE(3, "%s", m_oFeaturesCache.printFeatures());
    return l_oFinder.getChosenPath();
}

} // namespace vxzelserver
