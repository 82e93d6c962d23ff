/*
 * Prepares the folder in a fixed order: create it, check its permissions, lock it, and only then
 * change what is in it. A second daemon thus fails before it can remove the running one's socket.
 * The descriptor opened for the lock also serves to sync the folder and to shorten the socket's
 * path.
 */
#include "host/StateFolder.h"

#include "base/Files.h"
#include "base/ScopeExit.h"
#include "base/Trace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
constexpr char kSocketName[] = "/krm.sock";
}

CStateFolder::CStateFolder(const std::string& path) : m_path(fs::weakly_canonical(fs::absolute(path)))
{
    // Only a folder made here gets its permissions set; one that was there is left as it is and
    // may be refused.
    if (fs::create_directories(m_path))
        fs::permissions(m_path, fs::perms::owner_all);
    refuseOthers();

    // The destructor does not run when a constructor throws, so until the dismissal this closes
    // the descriptor, which gives up the lock.
    ScopeExit unlock([this] { ::close(m_fd); });
    lock();
    if (!fs::exists(configuration()))
        copyShippedConfiguration();
    if (fs::create_directory(databases()))
        ::fsync(m_fd);

    // What a daemon that was killed left behind.
    vxRemoveTempFiles(configuration());
    vxFileRemove(socket());
    unlock.dismiss();
}

CStateFolder::~CStateFolder()
{
    // Removed while the lock is held: after the close, the socket could be a new daemon's.
    vxFileRemove(socket());
    ::close(m_fd);
}

std::string CStateFolder::socket() const
{
    return m_path + kSocketName;
}

std::string CStateFolder::shortSocketPath() const
{
    // The size must stay below the array's, to leave room for the NUL. With descriptor 5 the long
    // form is "/proc/self/fd/5/krm.sock", good only in this process while the descriptor is open.
    return socket().size() < sizeof(sockaddr_un::sun_path) ? socket()
                                                           : vxFormat("/proc/self/fd/%d%s", m_fd, kSocketName);
}

void CStateFolder::refuseOthers() const
{
    // It holds the saved data, and the configuration that names the libraries which the daemon loads.
    constexpr auto kOthers =
        fs::perms::group_read | fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    // Execute bits are not looked at: 0711 passes, 0750 does not.
    if ((fs::status(m_path).permissions() & kOthers) != fs::perms::none)
        throw std::runtime_error(vxFormat("other users may read or write %s: make it its owner's alone with "
                                          "\"chmod 700 %s\", or choose another folder",
                                          m_path, m_path));
}

void CStateFolder::lock()
{
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return;
    if (errno == EWOULDBLOCK)
        throw std::runtime_error("another daemon runs on " + m_path + ": stop it, or choose another folder");
    throw std::system_error(errno, std::generic_category(), "cannot lock " + m_path);
}

void CStateFolder::copyShippedConfiguration() const
{
    // Copied aside, so that an interrupted first start leaves no half of a configuration.
    const fs::path aside = configuration() + ".new";
    fs::remove_all(aside);
    fs::create_directory(aside);
    for (const auto& entry : fs::recursive_directory_iterator(ZEL_SHIPPED_CONF))
    {
        const fs::path copy = aside / entry.path().lexically_relative(ZEL_SHIPPED_CONF);
        if (entry.is_directory())
            fs::create_directory(copy);
        else
            vxFileReplace(copy, vxFileRead(entry.path()));
    }
    // The configuration appears whole or not at all, so its existence means that the copy was
    // finished.
    fs::rename(aside, configuration());
    ::fsync(m_fd);
}
