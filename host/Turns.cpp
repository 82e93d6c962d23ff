#include "host/Turns.h"

#include "host/Connection.h"

#include <asio/post.hpp>

void CTurns::enqueue(std::shared_ptr<CConnection> connection, Record& record, bool hasOneRequest, bool hasJustLooked)
{
    const bool goesFirst = hasOneRequest && record.m_lastRound != m_round;
    const Key key{goesFirst ? m_round : m_round + 1, goesFirst ? 0 : 1, ++m_arrivals};
    const bool isAlone = m_waiting.empty() && !m_isPosted;
    m_waiting.emplace(key, Entry{std::move(connection), &record});
    record.m_waitsAt = key;
    // A look between would only find connections that come after this one: serving it now spares a request that
    // nothing waits before a second look at the sockets, which was one of its six system calls.
    if (hasJustLooked && isAlone)
        serveNext();
    else
        postTurn();
}

void CTurns::withdraw(Record& record)
{
    if (const auto key = std::exchange(record.m_waitsAt, std::nullopt))
        m_waiting.erase(*key);
}

void CTurns::postTurn()
{
    // One turn at a time is posted, so that the sockets' events join the loop's queue between two turns.
    if (!m_waiting.empty() && !std::exchange(m_isPosted, true))
        asio::post(m_context, [self = shared_from_this()] { self->serveNext(); });
}

void CTurns::serveNext()
{
    m_isPosted = false;
    if (m_waiting.empty())
        return;
    const auto next = m_waiting.begin();
    const auto [connection, record] = std::move(next->second);
    m_round = std::get<0>(next->first);
    record->m_lastRound = m_round;
    record->m_waitsAt.reset();
    m_waiting.erase(next);
    connection->serveTurn();
    postTurn();
}
