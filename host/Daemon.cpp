/*
 * Starts the daemon in the order of dependence and stops it in reverse. The constructor reads the
 * settings and sets the configuration folder, then opens the databases; the site is built on them,
 * the add-ons on the site, and the listener last, since from then on clients may come in. A
 * failure in one of these steps throws, and what follows is not built.
 */
#include "host/Daemon.h"

#include "framework/Configuration.h"
#include "framework/Conversion.h"
#include "host/Listener.h"

namespace
{

std::vector<CClassDefinition> configuredClasses(const std::string& database)
{
    const std::string subFolder = vxzelutils::isVxmlRunning() ? database : std::string();
    if (!vxzelutils::mergeConfFiles(subFolder))
        throw std::runtime_error("the schema files do not merge: mend what the lines above name");
    // Reads the file that the merge names as its result, so the merge must come first.
    return novi2zel::readDatabaseClasses(
        vxzelutils::ZelGetPath2ConfDirFile(subFolder, vxzelutils::g_szMERGED_SCHEMA_FILE));
}

} // namespace

CDaemon::CDaemon(const std::string& stateFolder, CEventLoop& loop) : m_state(stateFolder)
{
    const auto settings = CSettings::read(m_state.configuration());
    VXPROD_SetValues(settings.product);
    vxzelutils::setConfigurationFolder(m_state.configuration());

    openDatabases(settings);
    const auto site = vxMake<CSite>(loop, *m_databases);
    m_addons.emplace(settings, loop, site);
    m_listener =
        std::make_unique<CListener>(m_state.shortSocketPath(), loop, *site, *m_addons, settings.maxUnreadBytes);
}

CDaemon::~CDaemon() = default;

void CDaemon::stop()
{
    // Connections refer to the site and the add-ons, so they are closed while both still exist.
    m_listener.reset();
    m_addons.reset();
    m_databases->Close();
}

void CDaemon::openDatabases(const CSettings& settings)
{
    // The databases open before the add-ons exist and close after they are gone; a save at either
    // end then finds m_addons empty and is told to nobody.
    const auto onSaved = [this] {
        if (m_addons)
            m_addons->onSaved();
    };
    m_databases.emplace(CDatabaseSettings{m_state.databases(), configuredClasses, onSaved, settings.webServiceAddress,
                                          settings.webServicePort});
    m_databases->CreateIfMissing(g_szDEFAULT_DATABASE);
    m_databases->Open(g_szDEFAULT_DATABASE);
}
