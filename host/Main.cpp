#include "base/Messages.h"
#include "base/Trace.h"
#include "host/Daemon.h"
#include "host/MainLoop.h"

#include <CLI/CLI.hpp>
#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>

#include <sys/stat.h>

namespace
{

/// SIGUSR1 announces a full synchronisation; the others stop the daemon.
void awaitSignal(asio::signal_set& signals, CEventLoop& loop)
{
    signals.async_wait([&](const asio::error_code& error, int signal) {
        if (error || signal != SIGUSR1)
            return loop.context().stop();
        loop.schedule(0, [] { msg_post(g_szHA_MANAGEMENT_FULL_SYNC, g_szKRM_SENDER); });
        awaitSignal(signals, loop);
    });
}

void serve(const std::string& stateFolder, int traceLevel)
{
    ::umask(S_IRWXG | S_IRWXO);
    // A client that has gone, or a file that may not grow, fails one write and no more.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    CEventLoop loop;
    asio::signal_set signals(loop.context(), SIGTERM, SIGINT, SIGUSR1);
    awaitSignal(signals, loop);

    // What is wrong with a configuration is traced at level 1.
    g_traceLevel = std::max(traceLevel, 1);
    CDaemon daemon(stateFolder, loop);
    g_traceLevel = traceLevel;

    std::cout << "ready on " << daemon.socketPath() << std::endl;
    runMainLoop(loop);
    daemon.stop();
}

} // namespace

int main(int argc, char** argv)
try
{
    std::string stateFolder;
    int traceLevel = 0;

    CLI::App options("The management daemon that serves ZEL.", "krm");
    options.add_option("--state", stateFolder, "The folder of the configuration, the databases and the socket")
        ->required();
    options.add_option("--trace", traceLevel, "The highest level traced to standard error")
        ->check(CLI::Range(0, SRV_DEBUG_LEVEL));
    CLI11_PARSE(options, argc, argv);

    serve(stateFolder, traceLevel);
    return EXIT_SUCCESS;
}
catch (...)
{
    std::cerr << "krm: " << vxDescribeCurrentException() << '\n';
    return EXIT_FAILURE;
}
