#include "db/DatabaseServer.h"

#include "base/Files.h"
#include "base/MemberNames.h"
#include "base/ScopeExit.h"
#include "db/engine/DatabaseFile.h"
#include "db/engine/Failure.h"
#include "db/engine/Store.h"

#include <filesystem>

using namespace novix;
using namespace novix::engine;

namespace
{

constexpr char kFileSuffix[] = ".sqlite";
constexpr char kPlaceholderSessionId[] = "krm";

CDatabaseServer* g_server = nullptr;

bool hasWebService()
{
    return g_server && !g_server->GetSettings().webServiceAddress.empty();
}

} // namespace

CDatabaseServer::CDatabaseServer(CDatabaseSettings settings) : m_settings(std::move(settings))
{
    if (g_server)
        fail(NOVI_E_INVALID, "The process already has a database server");
    g_server = this;
}

CDatabaseServer::~CDatabaseServer()
{
    for (const auto& [name, database] : m_databases)
        database->GetStore().close();
    endAllSessions();
    g_server = nullptr;
}

void CDatabaseServer::Close()
{
    std::string failures;
    for (const auto& [name, database] : m_databases)
    {
        try
        {
            database->GetStore().checkpoint();
        }
        catch (const CNovixException& failure)
        {
            failures += failures.empty() ? failure.what() : std::string("; ") + failure.what();
        }
        database->GetStore().close();
    }
    if (!failures.empty())
        fail(NOVI_E_STORAGE, "The log was kept, since it could not be copied into the database: %s", failures);
}

void CDatabaseServer::CreateIfMissing(const std::string& name)
{
    createDatabaseFileIfMissing(pathOf(name.empty() ? g_szDEFAULT_DATABASE : name));
}

CSrvDbMgrSP CDatabaseServer::Open(std::string_view name)
{
    if (name.empty())
        name = g_szDEFAULT_DATABASE;
    if (const auto found = m_databases.find(name); found != m_databases.end())
        return found->second;

    const auto path = pathOf(name);
    if (std::error_code ignored; !std::filesystem::exists(path, ignored))
        fail(NOVI_E_INVALID, "There is no database '%s'", name);

    const std::string key(name);
    return m_databases[key] =
               vxMake<CSrvDbMgr>(key, path, COMISchemaClassMgr(m_settings.classesOf(key)), m_settings.onSaved);
}

CkrsetSP CDatabaseServer::Connect(const CConnectionInfo& connection)
{
    const auto session = beginSession(connection);
    ScopeExit refuse([&] { endSession(*session); });
    if (connection.mode == EConnectionMode::Exclusive)
        Open(connection.database)->GetStore().lockGlobally(session);
    else if (!connection.database.empty())
        Open(connection.database);
    refuse.dismiss();

    auto clientSet = session->newViewSet();
    krobj_putopaque(*clientSet, g_szNOVI_SESSION, connection.handle);
    return clientSet;
}

void CDatabaseServer::Disconnect(const CkrsetSP& clientSet) noexcept
{
    const auto session = findSession(clientSet);
    if (!session)
        return;
    endSession(*session);
    for (const auto& entry : m_databases)
        vxGuard("ending a database session", [&] { entry.second->GetStore().disconnect(*session); });
}

std::string CDatabaseServer::pathOf(std::string_view name) const
{
    const auto fileName = std::string(name) + kFileSuffix;
    if (!vxIsPlainFileName(fileName))
        fail(NOVI_E_INVALID, "'%s' is not the name of a database", name);
    return std::filesystem::absolute(std::filesystem::path(m_settings.folder) / fileName);
}

vxStatus NOVIGetDb(std::string_view name, CSrvDbMgrSP& database)
{
    database = nullptr;
    if (!g_server)
        return vxE_UNEXPECTED;

    // Reading the classes may throw anything.
    vxStatus status = vxE_FAIL;
    vxGuard("opening a database", [&] { status = statusOf([&] { database = g_server->Open(name); }); });
    return status;
}

CkrsetSP KrmGetKrmDummyClientSet()
{
    auto clientSet = krobj_new();
    krobj_put(*clientSet, g_szNOVI_SESSION_ID, kPlaceholderSessionId);
    return clientSet;
}

vxStatus GetHxmServerAddress(std::string& address)
{
    if (!hasWebService())
        return vxE_FAIL;
    address = g_server->GetSettings().webServiceAddress;
    return vxS_OK;
}

vxStatus GetHxmServerPort(std::uint16_t& port)
{
    if (!hasWebService())
        return vxE_FAIL;
    port = g_server->GetSettings().webServicePort;
    return vxS_OK;
}
