#include "CZelServerConfigManager.h"

#include "base/Trace.h"
#include "framework/Configuration.h"
#include "framework/XmlBuilder.h"

#include <memory>
#include <utility>

using vxzel::CZelString;
using vxzelutils::CZelXmlProductsBuilder;

namespace vxzelserver
{

namespace
{

constexpr char kAlias[] = "alias";
constexpr char kQuery[] = "query";
constexpr char kEntryName[] = "name";
constexpr char kExpression[] = "expression";

const char* orEmptyMark(const CZelString& a_sText)
{
    return a_sText.empty() ? "empty!" : a_sText.c_str();
}

[[noreturn]] void rejectEntry(const char* a_szBuilder, const CZelString& a_sText)
{
    ZEL_TRACE(1, "CZelServerConfigManager::%s::backToParent ERROR: %s", a_szBuilder, a_sText);
    throw vxzel::CZelException(vxzel::EZelExceptionCode::BadConfiguration, {}, a_sText);
}

} // namespace

/// Passes what stands inside a section to that section's builder, and drops the rest.
class CZelServerConfigManager::CQueryXMLBuilderSwitch final : public CZelXmlProductsBuilder
{
public:
    void addSection(const CZelString& a_sName, std::unique_ptr<CZelXmlProductsBuilder> a_upBuilder)
    {
        m_moSections.emplace(a_sName, std::move(a_upBuilder));
    }

    void newElement(const CZelString& a_sName) override
    {
        ++m_iDepth;
        if (m_iSectionDepth != kNoSection)
            return m_pCurrent->newElement(a_sName);

        if (const auto l_itSection = m_moSections.find(a_sName); l_itSection != m_moSections.end())
        {
            m_pCurrent = l_itSection->second.get();
            m_iSectionDepth = m_iDepth;
        }
    }

    void addElement(const CZelString& a_sName, const CZelString& a_sText) override
    {
        m_pCurrent->addElement(a_sName, a_sText);
    }

    void addAttribute(const CZelString& a_sName, const CZelString& a_sValue) override
    {
        m_pCurrent->addAttribute(a_sName, a_sValue);
    }

    void backToParent(const CZelString& a_sName) override
    {
        if (m_iDepth-- != m_iSectionDepth)
            return m_pCurrent->backToParent(a_sName);

        m_pCurrent = &m_oOutsideSections;
        m_iSectionDepth = kNoSection;
    }

private:
    static constexpr int kNoSection = -1;

    CZelXmlProductsBuilder m_oOutsideSections;
    CZelXmlProductsBuilder* m_pCurrent = &m_oOutsideSections;
    int m_iDepth = -1;
    int m_iSectionDepth = kNoSection;
    std::map<CZelString, std::unique_ptr<CZelXmlProductsBuilder>> m_moSections;
};

class CZelServerConfigManager::CAliasToResultSetBuilder final : public CZelXmlProductsBuilder
{
public:
    explicit CAliasToResultSetBuilder(CZelServerConfigManager& a_oManager) : m_oManager(a_oManager) {}

    void newElement(const CZelString& a_sName) override { m_bInsideAlias |= a_sName == kAlias; }

    void addElement(const CZelString& a_sName, const CZelString& a_sText) override
    {
        if (!m_bInsideAlias)
            return;
        if (a_sName == kEntryName)
            m_sAlias = a_sText;
        else if (a_sName == "value")
            m_oManager.parseResultSet(a_sText, m_vResultSet);
    }

    void backToParent(const CZelString& a_sName) override
    {
        if (a_sName != kAlias)
            return;

        const bool l_bExists = m_oManager.hasAlias(m_sAlias);
        if (m_sAlias.empty() || m_vResultSet.empty() || l_bExists)
            rejectEntry("CAliasToResultSetBuilder",
                        vxFormat("Data error while parsing alias to result set in query manager configuration file"
                                 " Entry %s: %s%s",
                                 kEntryName, orEmptyMark(m_sAlias), l_bExists ? " Entry already exist!" : ""));

        m_oManager.m_moAliases.emplace(std::exchange(m_sAlias, {}), std::exchange(m_vResultSet, {}));
        m_bInsideAlias = false;
    }

private:
    CZelString m_sAlias;
    bool m_bInsideAlias = false;
    ResultSet m_vResultSet;
    CZelServerConfigManager& m_oManager;
};

class CZelServerConfigManager::CQueryIdSetBuilder final : public CZelXmlProductsBuilder
{
public:
    explicit CQueryIdSetBuilder(CZelServerConfigManager& a_oManager) : m_oManager(a_oManager) {}

    void newElement(const CZelString& a_sName) override { m_bInsideQuery |= a_sName == kQuery; }

    void addElement(const CZelString& a_sName, const CZelString& a_sText) override
    {
        if (!m_bInsideQuery)
            return;
        if (a_sName == kEntryName)
            m_sQueryId = a_sText;
        else if (a_sName == kExpression)
            m_sQueryText = a_sText;
        else if (a_sName == "noviTable")
            m_vTables.push_back(a_sText);
    }

    void backToParent(const CZelString& a_sName) override
    {
        if (a_sName != kQuery)
            return;

        const bool l_bExists = m_oManager.m_moQueries.contains(m_sQueryId);
        if (m_sQueryId.empty() || m_sQueryText.empty() || l_bExists)
            rejectEntry("CQueryIdSetBuilder",
                        vxFormat("Data missing while parsing query id to query in query manager configuration file"
                                 " Entry %s: %s entry %s: %s%s",
                                 kEntryName, orEmptyMark(m_sQueryId), kExpression, orEmptyMark(m_sQueryText),
                                 l_bExists ? " entry already exist!" : ""));

        if (!m_vTables.empty())
            m_oManager.m_moQueryTables.emplace(m_sQueryId, std::exchange(m_vTables, {}));
        m_oManager.m_moQueries.emplace(std::exchange(m_sQueryId, {}), std::exchange(m_sQueryText, {}));
        m_bInsideQuery = false;
    }

private:
    CZelString m_sQueryId;
    CZelString m_sQueryText;
    std::vector<CZelString> m_vTables;
    bool m_bInsideQuery = false;
    CZelServerConfigManager& m_oManager;
};

class CZelServerConfigManager::CQueryDefaults final : public CZelXmlProductsBuilder
{
public:
    explicit CQueryDefaults(CZelServerConfigManager& a_oManager) : m_oManager(a_oManager) {}

    void addElement(const CZelString& a_sName, const CZelString& a_sText) override
    {
        ZEL_TRACE(3, "CZelServerConfigManager::CQueryDefaults::addElement name= %s, value=%s", a_sName, a_sText);
        if (a_sName == "ClassName")
            m_oManager.m_sDefaultClass = a_sText;
        else if (a_sName == "ResultSet")
            m_oManager.parseResultSet(a_sText, m_oManager.m_vDefaultResultSet);
    }

private:
    CZelServerConfigManager& m_oManager;
};

void CZelServerConfigManager::_parseQueryFile(const std::string& a_sPath)
{
    ZEL_TRACE(3, "Selected query manager file is %s", a_sPath);
    if (!vxzelutils::fileExists(a_sPath))
        return ZEL_TRACE(3, "CZelServerConfigManager::init WARN: conf file doesn't exists %s", a_sPath);

    CQueryXMLBuilderSwitch l_oSwitch;
    l_oSwitch.addSection("ResultSetAliases", std::make_unique<CAliasToResultSetBuilder>(*this));
    l_oSwitch.addSection("QueryDefinitions", std::make_unique<CQueryIdSetBuilder>(*this));
    l_oSwitch.addSection("Defaults", std::make_unique<CQueryDefaults>(*this));
    vxzelutils::parseXMLFile("", a_sPath, l_oSwitch);
}

} // namespace vxzelserver
