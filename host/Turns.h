#pragma once

#include <asio/io_context.hpp>

#include <deque>
#include <memory>

class CConnection;

/// The connections that have a request to serve, in turn: one request a turn, and the loop looks at every socket
/// between two turns. So a request waits behind at most one request of each other connection, however many another has
/// sent.
class CTurns
{
public:
    explicit CTurns(asio::io_context& context) : m_context(context) {}

    /// Gives the connection a turn after those that wait already. It must not be waiting.
    void enqueue(std::shared_ptr<CConnection> connection);

private:
    void postTurn();
    void serveNext();

    asio::io_context& m_context;
    std::deque<std::shared_ptr<CConnection>> m_waiting;
    bool m_isPosted = false;
};
