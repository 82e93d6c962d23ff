/*
 * Waits until the socket has a client, accepts until none is left, and waits again. The list of
 * connections holds them weakly: they keep themselves alive, and it serves only to close those
 * that still live when the listener goes. They share one set of turns and one bound on unread
 * bytes.
 */
#include "host/Listener.h"

#include "base/Trace.h"

#include <asio/io_context.hpp>

namespace
{
constexpr unsigned kRetryAcceptMs = 200;
}

CListener::CListener(const std::string& path, CEventLoop& loop, CSite& site, CAddons& addons, size_t maxUnreadBytes)
    : m_acceptor(loop.context(), asio::local::stream_protocol::endpoint(path)),
      m_loop(loop), m_shared{loop, site, addons, std::make_shared<CTurns>(loop.context()),
                             std::make_shared<CUnreadBound>(maxUnreadBytes)}
{
    // Makes accept answer would_block once nobody waits, which ends the loop in admitWaiting; a
    // blocking accept would halt the whole event loop there.
    m_acceptor.non_blocking(true);
    accept();
}

CListener::~CListener()
{
    for (const auto& weak : m_connections)
        if (const auto connection = weak.lock())
            connection->close();
}

void CListener::accept()
{
    m_acceptor.async_wait(asio::socket_base::wait_read, [this](const asio::error_code& error) {
        // Destroying the acceptor aborts the wait, and this handler may then run after the
        // listener is gone, so it must not touch it.
        if (error != asio::error::operation_aborted)
            admitWaiting();
    });
}

void CListener::admitWaiting()
{
    std::erase_if(m_connections, [](const auto& connection) { return connection.expired(); });
    // Each turn serves one request; a connection a turn would let a newcomer wait behind every one before it.
    for (;;)
    {
        asio::error_code error;
        CConnection::Socket socket(m_loop.context());
        m_acceptor.accept(socket, error);
        if (error == asio::error::would_block)
            break;
        if (error)
        {
            // Most likely out of descriptors, which only time can mend.
            vxError("cannot accept a connection: %s", error.message());
            // The refused client still waits, so asking for readiness at once would succeed at
            // once and spin.
            return m_loop.schedule(kRetryAcceptMs, [this] { accept(); });
        }
        vxGuard("accepting a connection", [&] { admit(std::move(socket)); });
    }
    accept();
}

void CListener::admit(CConnection::Socket socket)
{
    const auto connection = std::make_shared<CConnection>(std::move(socket), m_shared);
    m_connections.push_back(connection);
    connection->start();
}
