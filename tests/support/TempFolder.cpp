#include "support/TempFolder.h"

#include "base/Files.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TempFolder::TempFolder() : m_path(fs::temp_directory_path() / "zel-XXXXXX")
{
    if (!::mkdtemp(m_path.data()))
        throw std::system_error(errno, std::generic_category(), m_path);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void TempFolder::write(std::string_view relative, std::string_view content) const
{
    const fs::path file = *this / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::string TempFolder::read(std::string_view relative) const
{
    return vxFileRead(*this / relative);
}

bool TempFolder::has(std::string_view relative) const
{
    return fs::exists(*this / relative);
}

void TempFolder::copyShippedConfiguration(std::string_view relative) const
{
    fs::create_directories(*this / relative);
    fs::copy(ZEL_SOURCE_DIR "/conf", *this / relative, fs::copy_options::recursive);
}
