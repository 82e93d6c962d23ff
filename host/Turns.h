#pragma once

#include <asio/io_context.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

class CConnection;

/// The connections that have a request to serve, in rounds: one request a turn, one turn a round for each connection,
/// and the loop looks at every socket between two turns. So a request waits behind at most one request of each other
/// connection, however many another has sent.
///
/// In a round, a connection that sends one request after a round or more without one goes first: a client that asks
/// now and then is not kept behind those that have sent batches. It cannot go first again before everyone who waited
/// meanwhile has been served.
class CTurns
{
public:
    /// What the turns know of a connection; it lives as long as the connection.
    struct Record
    {
        std::optional<std::uint64_t> lastRound;
    };

    explicit CTurns(asio::io_context& context) : m_context(context) {}

    /// Gives the connection a turn. It must not be waiting. `hasOneRequest`: it has sent no request beyond the next.
    void enqueue(std::shared_ptr<CConnection> connection, Record& record, bool hasOneRequest);

private:
    /// The round, then 0 for one that goes first, then the order of arrival.
    using Key = std::tuple<std::uint64_t, int, std::uint64_t>;
    struct Entry
    {
        std::shared_ptr<CConnection> connection;
        Record* record;
    };

    void postTurn();
    void serveNext();

    asio::io_context& m_context;
    std::map<Key, Entry> m_waiting;
    std::uint64_t m_round = 0;
    std::uint64_t m_arrivals = 0;
    bool m_isPosted = false;
};
