#include "base/Files.h"

#include "base/ScopeExit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

namespace
{

constexpr std::string_view kTempPrefix = ".zel-tmp-";

[[noreturn]] void fail(const char* action, const std::string& path)
{
    throw std::system_error(errno, std::generic_category(), std::string("cannot ") + action + " " + path);
}

class OpenFile
{
public:
    OpenFile(std::string path, int flags) : m_path(std::move(path)), m_fd(::open(m_path.c_str(), flags | O_CLOEXEC))
    {
        if (m_fd < 0)
            fail("open", m_path);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { ::close(m_fd); }

    std::string readAll()
    {
        std::string content;
        char buffer[16384];
        while (const ssize_t count = ::read(m_fd, buffer, sizeof buffer))
            content.append(buffer, transferred(count, "read"));
        return content;
    }

    void writeAll(std::string_view content)
    {
        while (!content.empty())
            content.remove_prefix(transferred(::write(m_fd, content.data(), content.size()), "write"));
    }

    void sync()
    {
        if (::fsync(m_fd) != 0)
            fail("sync", m_path);
    }

private:
    size_t transferred(ssize_t count, const char* action) const
    {
        if (count < 0 && errno != EINTR)
            fail(action, m_path);
        return std::max<ssize_t>(count, 0);
    }

    std::string m_path;
    int m_fd;
};

} // namespace

std::string vxFileRead(const std::string& path)
{
    return OpenFile(path, O_RDONLY).readAll();
}

void vxFileReplace(const std::string& path, std::string_view content)
{
    const std::string folder = std::filesystem::absolute(path).parent_path();
    std::string temporary;
    if (!vxGetTempName(folder, temporary))
        fail("create a file beside", path);
    ScopeExit removeTemporary([&] { vxFileRemove(temporary); });

    OpenFile file(temporary, O_WRONLY);
    file.writeAll(content);
    file.sync();
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        fail("replace", path);
    removeTemporary.dismiss();
    OpenFile(folder, O_RDONLY | O_DIRECTORY).sync();
}

bool vxFileRemove(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool vxGetTempName(const std::string& folder, std::string& path)
{
    std::string name = folder + "/" + std::string(kTempPrefix) + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    path = std::move(name);
    return true;
}

void vxRemoveTempFiles(const std::string& folder)
{
    std::vector<std::string> leftovers;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename().string().starts_with(kTempPrefix))
            leftovers.push_back(entry.path());
    for (const auto& path : leftovers)
        vxFileRemove(path);
}

bool vxIsPlainFileName(std::string_view name)
{
    const auto forbidden = [](unsigned char c) { return c == '/' || c == '\\' || c < ' '; };
    return !name.empty() && name.size() <= NAME_MAX && name.front() != '.' &&
           std::none_of(name.begin(), name.end(), forbidden);
}
