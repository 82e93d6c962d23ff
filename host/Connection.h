#pragma once

#include "host/Addons.h"
#include "host/LineBuffer.h"
#include "host/OutputQueue.h"
#include "host/Turns.h"
#include "host/UnreadBound.h"

#include <asio/local/stream_protocol.hpp>

/// One client's socket. It runs the client's requests in order, one to a turn of its own among the connections', and
/// never waits for the client. Its own pending reads and writes, and its turn, keep it alive. It holds the turns and
/// the bound that it shares with the others; once closed, it touches nothing of the site or the add-ons.
class CConnection final : public _PlexaSession, public std::enable_shared_from_this<CConnection>
{
public:
    using Socket = asio::local::stream_protocol::socket;

    struct Shared
    {
        CEventLoop& loop;
        CSite& site;
        CAddons& addons;
        std::shared_ptr<CTurns> turns;
        std::shared_ptr<CUnreadBound> unread;
    };

    CConnection(Socket socket, const Shared& shared);

    void start() { advance(); }

    /// Serves the next request; called on the connection's turn.
    void serveTurn();

    /// Queues a reply; false when the client is gone.
    bool send(const wire::Reply& reply, const IAppSendReply* request);
    /// Takes no further request until the final reply to `request` is sent.
    void holdFor(const IAppSendReply* request);

    /// What it holds for the client, for the trace.
    std::string holdings() const;
    /// Drops what it holds at once, but for the rest of a reply line that the client has begun to read and a last line
    /// that says why, and ends the connection on a later turn.
    void cutOff(const std::string& why);

    uid_t user() const override { return m_user; }
    void close() override;

private:
    /// Arranges what comes next: a turn, a read, or the end.
    void advance() { arrange(false); }
    /// `hasJustRead`: the loop has just found what the connection read.
    void arrange(bool hasJustRead);
    bool mayServe() const;
    bool isBehindWithReading() const;
    void awaitInput();
    void read();
    /// Takes the bytes that the last read left in the socket, which the input holds already.
    void consumePeeked();
    void serveLine(const CLineBuffer::Line& line);
    void serveRequest(const CkrsetSP& command, const IAppSendReplySP& reply);
    void connect(const CkrsetSP& body, IAppSendReply& reply);
    /// Writes what the socket takes now, and answers why it took no more.
    asio::error_code write();
    void flush();
    void flushPending();
    /// Tells the bound what the connection holds now.
    void account();
    void endSession();
    /// After a cut-off: writes what is left, and then closes.
    void depart();

    /// Runs a member on a later turn.
    void post(void (CConnection::*step)());

    Socket m_socket;
    CEventLoop& m_loop;
    CSite& m_site;
    CAddons& m_addons;
    std::shared_ptr<CTurns> m_turns;
    uid_t m_user;
    /// Names the connection in the trace.
    unsigned m_number;

    /// Empty until the first request.
    CkrsetSP m_clientSet;
    const IAppSendReply* m_runningRequest = nullptr;
    /// A request whose final reply comes on a later turn, and which the next ones wait for.
    const IAppSendReply* m_heldBy = nullptr;
    std::shared_ptr<CConnection> m_heldSelf;

    CLineBuffer m_input{wire::kMaxLineBytes};
    COutputQueue m_output;

    /// No request is taken and no reply is queued any more.
    bool m_ended = false;
    bool m_awaitingInput = false;
    /// The client sends no more; the requests that it has sent still run.
    bool m_inputEnded = false;
    /// A flush is posted, or waits for the socket.
    bool m_flushPending = false;
    /// Requests wait until the client has read its replies.
    bool m_paused = false;
    bool m_hasTurn = false;
    /// What the last read copied and left in the socket.
    size_t m_peeked = 0;
    CTurns::Record m_turnRecord;
    CUnreadBound::Share m_share;
};
