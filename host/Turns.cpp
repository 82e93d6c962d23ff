#include "host/Turns.h"

#include "host/Connection.h"

#include <asio/post.hpp>

void CTurns::enqueue(std::shared_ptr<CConnection> connection, Record& record, bool hasOneRequest)
{
    const bool hasWaitedARound = !record.lastRound || *record.lastRound + 1 < m_round;
    const std::uint64_t round = record.lastRound ? std::max(m_round, *record.lastRound + 1) : m_round;
    const int standing = hasOneRequest && hasWaitedARound ? 0 : 1;
    m_waiting.emplace(Key{round, standing, ++m_arrivals}, Entry{std::move(connection), &record});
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
    const auto next = m_waiting.begin();
    const auto [connection, record] = std::move(next->second);
    m_round = std::get<0>(next->first);
    record->lastRound = m_round;
    m_waiting.erase(next);
    connection->serveTurn();
    if (!m_waiting.empty())
        postTurn();
}
