#pragma once

#include "host/Addons.h"
#include "host/StateFolder.h"

#include <optional>

class CListener;

/// The whole daemon on one state folder. There is one at a time in a process.
class CDaemon
{
public:
    /// Returns once it listens. Throws, saying what to mend, when it cannot start.
    CDaemon(const std::string& stateFolder, CEventLoop& loop);
    ~CDaemon();

    /// Stops serving, and copies each database's log into its file. Throws, naming the file, when a copy fails: the
    /// log then stays, and the next start replays it.
    void stop();

    std::string socketPath() const { return m_state.socket(); }

private:
    void openDatabases(const CSettings& settings);

    // In the order of starting; they stop in the reverse order.
    CStateFolder m_state;
    std::optional<CDatabaseServer> m_databases;
    std::optional<CAddons> m_addons;
    std::unique_ptr<CListener> m_listener;
};
