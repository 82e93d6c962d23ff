#pragma once

#include "db/Database.h"

#include <functional>

inline constexpr char g_szDEFAULT_DATABASE[] = "demo";

enum class EConnectionMode
{
    /// Has an edit session and a draft.
    Edit,
    /// Sees the saved state and may not write.
    Read,
    /// Holds the global lock of one database, and its commits are saved at once.
    Exclusive
};

struct CConnectionInfo
{
    EConnectionMode mode = EConnectionMode::Edit;
    /// The database that an exclusive connection locks. Whatever the mode, one that does not exist is refused.
    std::string database;
    std::string user;
    std::string host;
    _PlexaSession* handle = nullptr;
};

struct CDatabaseSettings
{
    /// Holds one `<name>.sqlite` for each database.
    std::string folder;
    /// The classes of a database, asked for when it is opened. It may throw.
    std::function<std::vector<CClassDefinition>(const std::string& databaseName)> classesOf;
    /// Called after each save, once the listeners have heard of it.
    std::function<void()> onSaved;
    /// An empty address means that there is no management web service.
    std::string webServiceAddress;
    std::uint16_t webServicePort = 0;
};

/// The daemon's side of the database: the databases of one folder and the sessions connected to them.
/// There is one at a time in a process, and NOVIGetDb serves its databases. Failures are novix::CNovixException.
class CDatabaseServer
{
public:
    explicit CDatabaseServer(CDatabaseSettings settings);
    CDatabaseServer(const CDatabaseServer&) = delete;
    CDatabaseServer& operator=(const CDatabaseServer&) = delete;
    ~CDatabaseServer();

    /// Makes an empty database unless one of that name exists. A crash leaves it whole or absent.
    void CreateIfMissing(const std::string& name);

    /// Like NOVIGetDb, but says why it fails. A damaged file is left untouched.
    CSrvDbMgrSP Open(std::string_view name);

    /// Starts a session and answers its client set, which has g_szNOVI_SESSION and a unique g_szNOVI_SESSION_ID.
    CkrsetSP Connect(const CConnectionInfo& connection);

    /// Copies each database's log into its file and lets go of it, as a clean stop does. Throws when a copy fails,
    /// naming the file: its log stays, and the next opening replays it.
    void Close();

    /// Drops the session's drafts and releases its locks. It may be called while any transaction is open.
    void Disconnect(const CkrsetSP& clientSet) noexcept;

    const CDatabaseSettings& GetSettings() const { return m_settings; }

private:
    std::string pathOf(std::string_view name) const;

    CDatabaseSettings m_settings;
    std::map<std::string, CSrvDbMgrSP, std::less<>> m_databases;
};
