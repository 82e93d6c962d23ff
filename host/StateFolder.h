#pragma once

#include <string>

/// The folder in which one daemon keeps everything. It is that daemon's alone for as long as this object lives.
class CStateFolder
{
public:
    /// Makes what is missing of it. Throws when another daemon runs there, or when other users may read or write it.
    explicit CStateFolder(const std::string& path);
    CStateFolder(const CStateFolder&) = delete;
    CStateFolder& operator=(const CStateFolder&) = delete;
    ~CStateFolder();

    std::string configuration() const { return m_path + "/conf"; }
    std::string databases() const { return m_path + "/db"; }
    std::string socket() const;

    /// A path to the socket that fits a socket address, however deep the folder lies.
    std::string shortSocketPath() const;

private:
    void refuseOthers() const;
    void lock();
    void copyShippedConfiguration() const;

    std::string m_path;
    int m_fd = -1;
};
