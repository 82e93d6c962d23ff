#include "support/Daemon.h"

#include "support/Json.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr char kSettings[] = "conf/krm.json";
constexpr char kTrace[] = "trace.log";

[[noreturn]] void becomeDaemon(const TempFolder& state, const std::vector<std::string>& environment, int output)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(::open((state / kTrace).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600), STDERR_FILENO);
    for (const auto& entry : environment)
        ::putenv(const_cast<char*>(entry.c_str()));

    const char* const level = std::getenv("ZEL_TRACE");
    ::execl(ZEL_BINARY_DIR "/bin/krm", "krm", "--state", state.path().c_str(), "--trace", level ? level : "0", nullptr);
    ::_exit(127);
}

} // namespace

Daemon::Daemon()
{
    m_state.copyShippedConfiguration();
}

Daemon::~Daemon()
{
    if (m_pid > 0 && end(SIGTERM) != 0)
        ADD_FAILURE() << "the daemon did not stop cleanly";
    if (trace().find("assertion failed") != std::string::npos)
        ADD_FAILURE() << "the daemon broke a check of its own";
    if (testing::Test::HasFailure() || std::uncaught_exceptions() > 0)
        std::cerr << "the daemon's trace:\n" << trace();
}

void Daemon::addLibrary(const std::string& target)
{
    const Json settings = Json::parse(m_state.read(kSettings));
    auto libraries = settings["libraries"].texts();
    libraries.push_back("lib" + target + ".so");
    m_state.write(kSettings, settings.with("libraries", libraries).dump());
}

void Daemon::setProductValue(const std::string& name, int value)
{
    const Json settings = Json::parse(m_state.read(kSettings));
    const Json product = settings["product"].with("KR1", settings["product"]["KR1"].with(name, value));
    m_state.write(kSettings, settings.with("product", product).dump());
}

void Daemon::setWebService(const std::string& address, int port)
{
    setSetting("web_service", Json::object({{"address", address}, {"port", port}}));
}

void Daemon::setSetting(const std::string& name, const Json& value)
{
    m_state.write(kSettings, Json::parse(m_state.read(kSettings)).with(name, value).dump());
}

bool Daemon::launch(const std::vector<std::string>& environment)
{
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0 || (m_pid = ::fork()) < 0)
        throw std::system_error(errno, std::generic_category(), "cannot start the daemon");
    if (m_pid == 0)
        becomeDaemon(m_state, environment, output[1]);

    ::close(output[1]);
    char line[4096];
    const ssize_t count = ::read(output[0], line, sizeof line);
    ::close(output[0]);
    return count > 0 && std::string_view(line, count).starts_with("ready");
}

int Daemon::end(int signal)
{
    if (m_pid <= 0)
        throw std::logic_error("the daemon does not run");
    int status = -1;
    ::kill(m_pid, signal);
    ::waitpid(std::exchange(m_pid, 0), &status, 0);
    return status;
}

void Daemon::start(const std::vector<std::string>& environment)
{
    if (launch(environment))
        return;
    end(SIGKILL);
    throw std::runtime_error("the daemon did not start:\n" + trace());
}

std::string Daemon::startAndExpectFailure()
{
    const size_t earlier = trace().size();
    const int status = end(launch({}) ? SIGKILL : 0);
    const std::string written = trace().substr(earlier);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 0 || written.find("Sanitizer") != written.npos)
        throw std::runtime_error("the daemon did not refuse cleanly to start:\n" + written);
    return written;
}

void Daemon::stop()
{
    if (end(SIGTERM) != 0)
        throw std::runtime_error("the daemon did not stop cleanly:\n" + trace());
}

void Daemon::kill()
{
    end(SIGKILL);
}

void Daemon::restart()
{
    stop();
    start();
}

std::string Daemon::trace() const
{
    return m_state.has(kTrace) ? m_state.read(kTrace) : std::string();
}
