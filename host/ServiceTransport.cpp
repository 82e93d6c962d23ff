#include "host/ServiceTransport.h"

#include "host/Wire.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/write.hpp>

namespace
{

constexpr std::chrono::seconds kTimeLimit{2};
constexpr size_t kMaxReplyBytes = 64 << 10;

/// The first line that the peer answers to `request`. Throws std::system_error.
std::string exchangeLines(const asio::ip::tcp::endpoint& peer, const std::string& request)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    std::string received;
    std::error_code outcome;
    asio::io_context context;
    asio::ip::tcp::socket socket(context);

    const auto onDone = [&](std::error_code error, auto...) { outcome = error; };
    const auto finishStep = [&] {
        outcome = asio::error::timed_out;
        context.restart();
        context.run_until(deadline);
        if (outcome)
            throw std::system_error(outcome);
    };

    socket.async_connect(peer, onDone);
    finishStep();
    asio::async_write(socket, asio::buffer(request), onDone);
    finishStep();
    asio::async_read_until(socket, asio::dynamic_buffer(received, kMaxReplyBytes), '\n', onDone);
    finishStep();
    return received.substr(0, received.find('\n'));
}

} // namespace

std::optional<asio::ip::address> serviceAddress(const std::string& address)
{
    std::error_code notNumeric;
    const auto host = asio::ip::make_address(address == "localhost" ? "127.0.0.1" : address, notNumeric);
    if (notNumeric)
        return std::nullopt;
    return host;
}

vxStatus CServiceTransport::Call(const std::string& address, std::uint16_t port, const krset& request, CkrsetSP& reply,
                                 std::string& error)
{
    const auto host = serviceAddress(address);
    if (!host)
    {
        error = "its address is not numeric";
        return vxE_INVALIDARG;
    }

    std::string line;
    wire::write(request, line);
    try
    {
        reply = wire::parse(exchangeLines({*host, port}, line + '\n'));
    }
    catch (const std::system_error& failure)
    {
        error = failure.code().message();
        return vxE_FAIL;
    }
    catch (const wire::SyntaxError&)
    {
        reply = nullptr;
    }

    if (reply)
        return vxS_OK;
    error = "its reply is not JSON";
    return vxE_FAIL;
}
