#pragma once

#include "host/Addons.h"
#include "host/LineBuffer.h"
#include "host/OutputQueue.h"

#include <asio/local/stream_protocol.hpp>

/// One client's socket. It runs the client's requests in order, one to a turn of the event loop, and never waits for
/// the client. Its own pending reads and writes keep it alive.
class CConnection final : public _PlexaSession, public std::enable_shared_from_this<CConnection>
{
public:
    using Socket = asio::local::stream_protocol::socket;

    CConnection(Socket socket, CEventLoop& loop, CSite& site, CAddons& addons);

    void start() { advance(); }

    /// Queues a reply; false when the client is gone.
    bool send(const wire::Reply& reply, const IAppSendReply* request);

    uid_t user() const override { return m_user; }
    void close() override;

private:
    /// Serves the next request, if it may, and arranges what comes after.
    void advance();
    bool isBehindWithReading() const;
    void awaitInput();
    void read();
    void serveLine(const CLineBuffer::Line& line);
    void serveRequest(const CkrsetSP& command, const IAppSendReplySP& reply);
    void connect(const CkrsetSP& body, IAppSendReply& reply);
    /// Writes what the socket takes now, and answers why it took no more.
    asio::error_code write();
    void flush();
    void flushPending();
    void endSession();

    /// Runs a member on a later turn.
    void post(void (CConnection::*step)());

    Socket m_socket;
    CEventLoop& m_loop;
    CSite& m_site;
    CAddons& m_addons;
    uid_t m_user;

    /// Empty until the first request.
    CkrsetSP m_clientSet;
    const IAppSendReply* m_runningRequest = nullptr;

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
};
