#include "host/Turns.h"

#include "host/Connection.h"

#include <asio/post.hpp>

void CTurns::enqueue(std::shared_ptr<CConnection> connection)
{
    m_waiting.push_back(std::move(connection));
    postTurn();
}

void CTurns::postTurn()
{
    // One turn at a time is posted, so that the sockets' events join the loop's queue between two turns.
    if (!std::exchange(m_isPosted, true))
        asio::post(m_context, [this] { serveNext(); });
}

void CTurns::serveNext()
{
    m_isPosted = false;
    const auto connection = std::move(m_waiting.front());
    m_waiting.pop_front();
    connection->serveTurn();
    if (!m_waiting.empty())
        postTurn();
}
