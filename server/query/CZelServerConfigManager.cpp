#include "CZelServerConfigManager.h"

#include "CZelVirtualObjectTablesBuilder.h"
#include "IZelOSMObjectHandler.h"
#include "ZelqlParser.h"
#include "base/Files.h"
#include "base/Md5.h"
#include "base/Trace.h"
#include "framework/Client.h"
#include "framework/Configuration.h"
#include "framework/FeaturesCache.h"

#include <algorithm>
#include <system_error>

using vxzel::CZelException;
using vxzel::CZelString;
using vxzel::EZelExceptionCode;

namespace vxzelserver
{

namespace
{

/// Traces `a_sText` and throws it as the details.
[[noreturn]] void traceAndThrow(EZelExceptionCode a_eCode, const CZelString& a_sText)
{
    ZEL_TRACE(1, "%s", a_sText);
    throw CZelException(a_eCode, {}, a_sText);
}

/// The same for an error of an operation, which only the trace names.
[[noreturn]] void traceAndThrow(const char* a_szName, EZelExceptionCode a_eCode, const CZelString& a_sText)
{
    vxzel::errorMsg(a_szName, a_sText);
    throw CZelException(a_eCode, {}, a_sText);
}

/// Runs one step of the start-up. What it throws is reported as a fault of `a_sSource`, whatever the trace level.
/// Without `a_szFailure`, the trace carries the exception's own text.
template <class Step>
vxStatus runInitStep(const std::string& a_sSource, const char* a_szFailure, Step&& a_fStep)
{
    try
    {
        a_fStep();
        return vxS_OK;
    }
    catch (...)
    {
        const auto l_sCause = vxDescribeCurrentException();
        vxError("Cannot use %s: %s", a_sSource, l_sCause);
        ZEL_TRACE(1, "CZelServerConfigManager::init ERROR: %s", a_szFailure ? a_szFailure : l_sCause.c_str());
        return vxE_FAIL;
    }
}

} // namespace

CZelServerConfigManager::CZelServerConfigManager(IZelFrameworkSP a_spFramework, std::string a_sSubFolder)
    : m_spDynamicSchemaManager(vxMake<CZelDynamicSchemaManager>(a_spFramework)),
      m_oFeaturesCache(vxzelutils::CFeaturesCache::instance()), m_spFramework(std::move(a_spFramework)),
      m_sSubFolder(std::move(a_sSubFolder))
{}

vxStatus CZelServerConfigManager::init(CZelClientConnectionStateDispatcher& a_oDispatcher)
{
    constexpr auto kBadQueryFile = "Failed to parse query configuration file";

    std::string l_sQueryFile;
    VX_RETURN_IF_FAILED(runInitStep("the plugins", kBadQueryFile, [&] { l_sQueryFile = _walkPlugins(); }));
    VX_RETURN_IF_FAILED(runInitStep(l_sQueryFile, kBadQueryFile, [&] { _parseQueryFile(l_sQueryFile); }));
    VX_RETURN_IF_FAILED(runInitStep("the schema", "Failed to parse schema file", [&] { _scanSchema(); }));
    m_spDynamicSchemaManager->init(a_oDispatcher);
    if (!_calculateSchemaMD5())
        return vxE_FAIL;
    return runInitStep(l_sQueryFile, nullptr, [&] { validateInitInputs(); });
}

void CZelServerConfigManager::_scanSchema()
{
    CZelVirtualObjectTablesBuilder l_oBuilder(*this);
    vxzel::createSchemaProducts(*_getZelClient(), l_oBuilder);
    if (!l_oBuilder.getProduct())
        throw CZelException(EZelExceptionCode::Unspecified, {}, l_oBuilder.getError());
}

vxzel::IZelClientSP CZelServerConfigManager::_getZelClient() const
{
    auto l_spClient = m_spFramework->get(&IZelFramework::getZelClient);
    if (!l_spClient)
        traceAndThrow(EZelExceptionCode::Unspecified,
                      "CZelServerConfigManager::validateInitInputs ERROR: Could not extract ZEL Client");
    return l_spClient;
}

void CZelServerConfigManager::validateInitInputs()
{
    const CZelString l_sError = "CZelServerConfigManager::validateInitInputs ERROR: ";

    if (m_vDefaultResultSet.empty() || m_sDefaultClass.empty())
        traceAndThrow(EZelExceptionCode::NotFound,
                      l_sError + "Mandatory fields are not set: " +
                          (m_vDefaultResultSet.empty() ? "Default Result Set" : "Default Static Schema"));
    const auto l_spClient = _getZelClient();
    if (!m_sDefaultClass.starts_with(vxzel::sTYPE_PREFIX))
        traceAndThrow(EZelExceptionCode::Unspecified, l_sError + "default class name doesn't belong to VXO NameSpace!");

    // Only the queries that need the class fail without it, so the server may still start.
    if (!l_spClient->hasClass(std::string_view(m_sDefaultClass).substr(vxzel::sTYPE_PREFIX.size())))
        vxError("The schema lacks the default class %s", m_sDefaultClass);

    // The Defaults section may stand before the aliases that it uses.
    translateAliases(m_vDefaultResultSet);
}

vxStatus CZelServerConfigManager::getDefaultClassName(const CZelString& a_sPrimaryClassName,
                                                      CZelString& a_sClassName) const
{
    const auto l_itClass = m_moDefaultClasses.find(a_sPrimaryClassName);
    if (l_itClass == m_moDefaultClasses.end())
        return vxE_FAIL;
    a_sClassName = l_itClass->second;
    return vxS_OK;
}

vxStatus CZelServerConfigManager::getHandlerId(const CZelString& a_sClassName, tag_vxGUID& a_oHandlerId) const
{
    const auto l_itHandler = m_moHandlerIds.find(a_sClassName);
    a_oHandlerId = l_itHandler == m_moHandlerIds.end() ? CLSID_ZelDefaultObjectHandler : l_itHandler->second;
    return vxS_OK;
}

CZelString CZelServerConfigManager::getDynamicSchemaName(const CZelFieldPropsList& a_vFields)
{
    const auto l_spName = m_spDynamicSchemaManager->createSchemaName(a_vFields);
    if (!m_spDynamicSchemaManager->hasSchema(l_spName))
    {
        // Marked first, because even an attempt that fails may have replaced the file.
        m_bSchemaMD5Stale = true;
        m_spDynamicSchemaManager->createDynamicSchema(a_vFields, l_spName, m_sSubFolder);
    }
    return l_spName->getName();
}

void CZelServerConfigManager::getDynamicSchema(const CZelString& a_sSchemaName, std::string& a_sSchema) const
{
    m_spDynamicSchemaManager->getDynamicSchema(a_sSchemaName, a_sSchema);
}

bool CZelServerConfigManager::isSchemaOnClient(const CkrsetSP& a_spClientSet, const CZelString& a_sClassName) const
{
    return m_spDynamicSchemaManager->isClassSchemaSentToClient(a_spClientSet, a_sClassName);
}

void CZelServerConfigManager::setSchemaOnClient(const CkrsetSP& a_spClientSet, const CZelString& a_sClassName)
{
    m_spDynamicSchemaManager->setClassSchemaSentToClient(a_spClientSet, a_sClassName);
}

void CZelServerConfigManager::getFullSchema(const CkrsetSP& a_spClientSet, std::string& a_sSchema)
{
    constexpr auto kName = "CZelServerConfigManager::getFullSchema";
    const auto l_sPath = _getSchemaPath();
    ZEL_TRACE(3, "%s: INFO: Merged Schema File Name: %s", kName, l_sPath);

    try
    {
        a_sSchema = vxFileRead(l_sPath);
    }
    catch (const std::system_error&)
    {
        traceAndThrow(kName, EZelExceptionCode::Unspecified,
                      vxzelutils::fileExists(l_sPath) ? "Read size differs from file size" : "File not found");
    }
    m_spDynamicSchemaManager->setFullSchemaSentToClient(a_spClientSet);
}

std::string CZelServerConfigManager::getSchemaMD5()
{
    if (m_bSchemaMD5Stale)
        _calculateSchemaMD5();
    return m_sSchemaMD5;
}

bool CZelServerConfigManager::_calculateSchemaMD5()
{
    const auto l_sPath = _getSchemaPath();
    m_bSchemaMD5Stale = !vx_md5_file_sig_create(l_sPath, m_sSchemaMD5);
    if (m_bSchemaMD5Stale)
        ZEL_TRACE(1, "CZelServerConfigManager::_calculateSchemaMD5 --> Failed to create MD5 for [%s]", l_sPath);
    return !m_bSchemaMD5Stale;
}

std::string CZelServerConfigManager::_getSchemaPath() const
{
    return vxzelutils::ZelGetPath2ConfDirFile(m_sSubFolder, vxzelutils::g_szSCHEMA_FILE);
}

const CZelString& CZelServerConfigManager::getQueryString(const CZelString& a_sQueryId) const
{
    const auto l_itQuery = m_moQueries.find(a_sQueryId);
    if (l_itQuery == m_moQueries.end())
        traceAndThrow("CZelServerConfigManager::getQueryString", EZelExceptionCode::EntryNotFound,
                      "Query not found for query id" + a_sQueryId);
    return l_itQuery->second;
}

const std::vector<CZelString>& CZelServerConfigManager::getQueryTables(const CZelString& a_sQueryId) const
{
    static const std::vector<CZelString> kNoTables;
    const auto l_itTables = m_moQueryTables.find(a_sQueryId);
    return l_itTables == m_moQueryTables.end() ? kNoTables : l_itTables->second;
}

const CZelServerConfigManager::ResultSet& CZelServerConfigManager::getAliasResultSet(const CZelString& a_sAlias) const
{
    const auto l_itAlias = m_moAliases.find(a_sAlias);
    if (l_itAlias == m_moAliases.end())
        traceAndThrow("CZelServerConfigManager::getAliasResultSet", EZelExceptionCode::EntryNotFound,
                      "Result set not found for alias " + a_sAlias);
    return l_itAlias->second;
}

void CZelServerConfigManager::translateAliases(ResultSet& a_vResultSet) const
{
    ResultSet l_vExpansions;
    std::erase_if(a_vResultSet, [&](const CZelResultSetElement& a_oElement) {
        if (!a_oElement.mayRequireAliasIdConversion() || !hasAlias(a_oElement.getPath()))
            return false;
        std::ranges::copy(getAliasResultSet(a_oElement.getPath()), std::back_inserter(l_vExpansions));
        return true;
    });
    std::ranges::move(l_vExpansions, std::back_inserter(a_vResultSet));
}

void CZelServerConfigManager::parseResultSet(const CZelString& a_sExpression, ResultSet& a_vResultSet) const
{
    constexpr auto kName = "CZelServerConfigManager::parseResultSet";
    ZEL_TRACE(3, "%s -> preprocessing %s", kName, a_sExpression);

    std::string l_sProcessed, l_sError;
    if (!preprocessMacros(a_sExpression, l_sProcessed, l_sError))
        traceAndThrow(EZelExceptionCode::ResultSetSyntax,
                      vxFormat("%s -> macro preprocessing error: %s", kName, l_sError));
    ZEL_TRACE(3, "%s -> result set after macro preprocessing: %s", kName, l_sProcessed);

    if (!parseResultSetExpression(l_sProcessed, a_vResultSet, l_sError))
    {
        const auto l_sText = "Error parsing result set. Parser error - " + l_sError;
        ZEL_TRACE(1, "%s ERROR: %s", kName, l_sText);
        throw CZelException(EZelExceptionCode::ResultSetSyntax, {}, l_sText);
    }
    translateAliases(a_vResultSet);
}

void CZelServerConfigManager::parseResultSetWithDefaults(const CZelString& a_sExpression, ResultSet& a_vResultSet) const
{
    if (a_sExpression.empty())
        return;
    parseResultSet(a_sExpression, a_vResultSet);

    ResultSet l_vMissing;
    for (const auto& l_oDefault : m_vDefaultResultSet)
        if (!std::ranges::count(a_vResultSet, l_oDefault.getZelFlatName(), &CZelResultSetElement::getZelFlatName))
            l_vMissing.push_back(l_oDefault);
    std::ranges::move(l_vMissing, std::back_inserter(a_vResultSet));
}

} // namespace vxzelserver
