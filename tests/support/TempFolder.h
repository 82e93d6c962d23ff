#pragma once

#include <string>
#include <string_view>

/// A new, empty folder that is removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::string& path() const { return m_path; }
    std::string operator/(std::string_view relative) const { return m_path + "/" + std::string(relative); }

    /// Writes a file, making the folders on the way.
    void write(std::string_view relative, std::string_view content) const;
    std::string read(std::string_view relative) const;
    bool has(std::string_view relative) const;

    /// Copies the project's conf/ to `relative`.
    void copyShippedConfiguration(std::string_view relative = "conf") const;

private:
    std::string m_path;
};
