/*
 * Sends one line to a service and reads one back without blocking the loop. Call checks the
 * address and the loop, then starts an exchange whose handlers follow one another from connecting
 * to reading; each pending handler holds the exchange, so it lives until the last has run. The
 * outcome goes to the callback, which runs inside Call itself when a check fails. useLoop must
 * have given a loop before.
 */
#include "host/ServiceTransport.h"

#include "base/Status.h"
#include "host/Wire.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

namespace
{

// Covers the whole call, not each step: when connecting takes 1.5 s, 0.5 s is left to write and
// read.
constexpr std::chrono::seconds kTimeLimit{2};
constexpr size_t kMaxReplyBytes = 64 << 10;

/// One call: it connects, writes the request and reads the first line of the reply, all within the time limit.
class CExchange : public std::enable_shared_from_this<CExchange>
{
public:
    CExchange(asio::io_context& context, std::string request, IKrmServiceTransport::Done done)
        : m_socket(context), m_timer(context, kTimeLimit), m_request(std::move(request)), m_done(std::move(done))
    {}

    void start(const asio::ip::tcp::endpoint& peer)
    {
        m_timer.async_wait([self = shared_from_this()](std::error_code error) {
            // Cancelling the timer runs this handler too, with an error, and that is no timeout.
            if (!error)
                self->finish(asio::error::timed_out);
        });
        m_socket.async_connect(
            peer, [self = shared_from_this()](std::error_code error) { error ? self->finish(error) : self->write(); });
    }

    /// Ends the call without running `done`.
    void abandon()
    {
        // Emptied before the socket closes, so that the handlers which this aborts find no
        // callback when they reach finish.
        m_done = nullptr;
        stop();
    }

private:
    void write()
    {
        asio::async_write(m_socket, asio::buffer(m_request), [self = shared_from_this()](std::error_code error, auto) {
            error ? self->finish(error) : self->read();
        });
    }

    void read()
    {
        // A reply that fills the buffer without a line end fails the read, and so does a peer that
        // closes before sending one.
        asio::async_read_until(m_socket, asio::dynamic_buffer(m_received, kMaxReplyBytes), '\n',
                               [self = shared_from_this()](std::error_code error, auto) { self->finish(error); });
    }

    /// Runs `done` once; whichever of the timer and the socket comes second finds nothing left to do.
    void finish(std::error_code error)
    {
        // Moved into a local, so that the callback and what it holds go when this call ends, not
        // when the last aborted handler does.
        const auto done = std::exchange(m_done, nullptr);
        stop();
        if (done)
            vxGuard("answering a service's reply", [&] { answer(done, error); });
    }

    void answer(const IKrmServiceTransport::Done& done, std::error_code error) const
    {
        if (error)
            return done(vxE_FAIL, nullptr, error.message());
        CkrsetSP reply;
        try
        {
            // The read may have taken in bytes beyond the line end; only those before it are
            // parsed.
            reply = wire::parse(std::string_view(m_received).substr(0, m_received.find('\n')));
        }
        catch (const wire::SyntaxError&)
        {}
        if (!reply)
            return done(vxE_FAIL, nullptr, "its reply is not JSON");
        done(vxS_OK, reply, {});
    }

    void stop()
    {
        m_timer.cancel();
        asio::error_code ignored;
        // Ends a pending connect, write or read with an error; this overload reports a failure in
        // `ignored` and does not throw.
        m_socket.close(ignored);
    }

    asio::ip::tcp::socket m_socket;
    asio::steady_timer m_timer;
    std::string m_request;
    std::string m_received;
    IKrmServiceTransport::Done m_done;
};

CEventLoop* g_loop = nullptr;
// Weak, so that the list prolongs no call; expired entries are swept out by the next Call.
std::vector<std::weak_ptr<CExchange>> g_exchanges;

} // namespace

std::optional<asio::ip::address> serviceAddress(const std::string& address)
{
    std::error_code notNumeric;
    const auto host = asio::ip::make_address(address == "localhost" ? "127.0.0.1" : address, notNumeric);
    if (notNumeric)
        return std::nullopt;
    return host;
}

void CServiceTransport::useLoop(CEventLoop* loop)
{
    g_loop = loop;
    if (loop)
        return;
    // The list is emptied before the walk, so that nothing which dropping a callback sets off can
    // change it meanwhile.
    for (const auto& weak : std::exchange(g_exchanges, {}))
        if (const auto exchange = weak.lock())
            exchange->abandon();
}

void CServiceTransport::Call(const std::string& address, std::uint16_t port, const krset& request, Done done)
{
    const auto host = serviceAddress(address);
    if (!host)
        return done(vxE_INVALIDARG, nullptr, "its address is not numeric");
    if (!g_loop)
        return done(vxE_UNEXPECTED, nullptr, "the daemon is stopping");

    std::string line;
    wire::write(request, line);
    line += '\n';
    std::erase_if(g_exchanges, [](const auto& exchange) { return exchange.expired(); });
    const auto exchange = std::make_shared<CExchange>(g_loop->context(), std::move(line), std::move(done));
    g_exchanges.push_back(exchange);
    exchange->start({*host, port});
}
