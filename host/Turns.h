#pragma once

#include <asio/io_context.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

class CConnection;

/// The connections that have a request to serve, in rounds: one request a turn, one turn a round for each connection,
/// and the loop looks at every socket between two turns, but for those whose requests one look found with no other
/// waiting, which a look between would not reorder.
///
/// A round that has begun takes no newcomer: a connection that asks while it runs is served in the next one. But one
/// that sends a single request, and has had no turn since the round began, goes first in it: a client that asks now and
/// then is not kept behind those that have sent batches. So a request that goes first waits behind at most one request
/// of each other connection, and any other for the rest of the round in progress and the round after it at most:
/// behind at most two requests of each other connection.
///
/// Made with std::make_shared: a posted turn holds the turns.
class CTurns : public std::enable_shared_from_this<CTurns>
{
    /// The round, then 0 for one that goes first, then the order of arrival.
    using Key = std::tuple<std::uint64_t, int, std::uint64_t>;

public:
    /// What the turns know of a connection; it lives as long as the connection.
    class Record
    {
        friend class CTurns;
        std::optional<std::uint64_t> m_lastRound;
        /// Where the connection waits, if it does.
        std::optional<Key> m_waitsAt;
    };

    explicit CTurns(asio::io_context& context) : m_context(context) {}

    /// Gives the connection a turn. It must not be waiting. `hasOneRequest`: it has sent no request beyond the next.
    /// `hasJustLooked`: the loop has looked at every socket since the last turn, and found the request; if no other
    /// waits or is posted, the turn is then served at once, not after a look that would find nothing to go before it.
    void enqueue(std::shared_ptr<CConnection> connection, Record& record, bool hasOneRequest,
                 bool hasJustLooked = false);
    /// Takes back the turn that the connection waits for, if any.
    void withdraw(Record& record);

private:
    struct Entry
    {
        std::shared_ptr<CConnection> connection;
        Record* record;
    };

    void postTurn();
    void serveNext();

    asio::io_context& m_context;
    std::map<Key, Entry> m_waiting;
    /// The round of the latest turn.
    std::uint64_t m_round = 0;
    std::uint64_t m_arrivals = 0;
    bool m_isPosted = false;
};
