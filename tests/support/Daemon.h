#pragma once

#include "support/Json.h"
#include "support/TempFolder.h"

#include <sys/types.h>

#include <vector>

/// The real daemon on a state folder of its own, which starts with the shipped configuration.
/// It throws when the daemon does not do as asked. Destroying it stops the daemon and, unless that ends with status 0
/// (a sanitizer's finding does not), fails the test. A failed test shows the daemon's trace; ZEL_TRACE in the
/// environment sets its level.
class Daemon
{
public:
    /// Does not start it, so that a test can change the configuration first.
    Daemon();
    ~Daemon();

    /// The state folder: `daemon.state().write("conf/schema/extra.xsd", ...)`.
    const TempFolder& state() const { return m_state; }

    /// Lists a library made by zel_test_components in the daemon's configuration.
    void addLibrary(const std::string& target);
    /// Sets a value of the product's section, such as "LocalMode".
    void setProductValue(const std::string& name, int value);
    void setWebService(const std::string& address, int port);
    /// Sets a top-level value of krm.json.
    void setSetting(const std::string& name, const Json& value);

    /// Returns once the daemon listens. `environment` holds further NAME=value entries.
    void start(const std::vector<std::string>& environment = {});
    /// Starts a daemon that must end by itself with a status other than 0, and answers what it wrote.
    std::string startAndExpectFailure();

    /// SIGTERM, and the daemon must end with status 0.
    void stop();
    /// SIGKILL.
    void kill();
    void restart();

    pid_t pid() const { return m_pid; }
    std::string socketPath() const { return m_state / "krm.sock"; }
    /// What the daemon has written to standard error.
    std::string trace() const;

private:
    /// Whether the daemon became ready.
    bool launch(const std::vector<std::string>& environment);
    /// Answers the daemon's wait status.
    int end(int signal);

    TempFolder m_state;
    pid_t m_pid = 0;
};
