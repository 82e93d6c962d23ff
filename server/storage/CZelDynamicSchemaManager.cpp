#include "CZelDynamicSchemaManager.h"

#include "CZelClientConnectionStateDispatcher.h"
#include "CZelSchemaBuilder.h"
#include "base/Files.h"
#include "base/ScopeExit.h"
#include "base/Trace.h"
#include "framework/Client.h"
#include "framework/Configuration.h"

using vxzel::EZelExceptionCode;
using vxzelserver::CZelSchemaNameSP;

vxStatus CZelDynamicSchemaManager::init(vxzelserver::CZelClientConnectionStateDispatcher& a_oDispatcher)
{
    constexpr auto kName = "CZelDynamicSchemaManager::init";
    a_oDispatcher.addListener(this);

    const vxStatus l_iStatus = vxGuard(kName, [this] {
        m_oBasicTypes.deserialize(vxzelutils::ZelGetPath2ConfDirFile("", vxzelutils::g_szBASIC_TYPES_FILE));
    });
    if (vxFailed(l_iStatus))
        ZEL_TRACE(1, "%s ERROR: Failed to create DOM Document", kName);
    return l_iStatus;
}

CZelSchemaNameSP CZelDynamicSchemaManager::createSchemaName(const CZelFieldPropsList& a_vFields) const
{
    return CZelSchemaBuilder::createSchemaName(a_vFields);
}

void CZelDynamicSchemaManager::createDynamicSchema(const CZelFieldPropsList& a_vFields,
                                                   const CZelSchemaNameSP& a_spName, const std::string& a_sSubFolder)
{
    const auto l_sTempPath = _createNewSchemaFileName();
    const ScopeExit l_oRemoveFile([&] { vxFileRemove(l_sTempPath); });

    CZelSchemaBuilder l_oBuilder(m_oBasicTypes, a_sSubFolder);
    auto l_sSchema = l_oBuilder.buildSchema(a_vFields, *a_spName, l_sTempPath);

    // The client has the class already when an earlier attempt could not write the static schema.
    const auto l_spClient = m_spFramework->get(&IZelFramework::getZelClient);
    if (!l_spClient->hasClass(a_spName->getName()))
        l_spClient->loadSchemaUnderName(l_sTempPath, a_spName->getName());
    l_oBuilder.addToStaticSchema();

    m_moSchemaTexts.emplace(a_spName, std::move(l_sSchema));
    m_soKnownNames.insert(a_spName);
    addNewSchema(a_spName);
}

void CZelDynamicSchemaManager::getDynamicSchema(std::string_view a_sName, std::string& a_sSchema) const
{
    const auto l_itText = m_moSchemaTexts.find(a_sName);
    if (l_itText == m_moSchemaTexts.end())
    {
        const auto l_sText = vxFormat("Failed to find dynamic schema %s", a_sName);
        ZEL_TRACE(1, "CZelDynamicSchemaManager::getDynamicSchema ERROR: %s", l_sText);
        throw vxzel::CZelException(EZelExceptionCode::EntryNotFound, {}, l_sText);
    }
    a_sSchema = l_itText->second;
}

void CZelDynamicSchemaManager::registerExistingSchema(const vxzel::CZelString& a_sClassName)
{
    if (vxzel::CZelSchemaAttributes::isDynamicSchemaName(a_sClassName))
        m_soKnownNames.insert(vxMake<vxzelserver::CZelSchemaName>(a_sClassName));
}

std::string CZelDynamicSchemaManager::_createNewSchemaFileName()
{
    constexpr auto kName = "CZelDynamicSchemaManager::_createNewSchemaFileName";

    auto l_sFolder = vxzelutils::ZelGetPath2ConfDirFile("", "");
    l_sFolder.pop_back();

    std::string l_sPath;
    if (!vxGetTempName(l_sFolder, l_sPath))
    {
        constexpr auto kCode = EZelExceptionCode::TemporaryFileFailed;
        constexpr auto kText = "Failed getting temporary file name";
        ZEL_TRACE(1, "%sERROR: %s", kName, kText);
        throw vxzel::CZelException(kCode, vxzel::EZelExceptionCode2String(kCode), {}, kText);
    }
    ZEL_TRACE(3, "%s Info: Writing schema to %s", kName, l_sPath);
    return l_sPath;
}
