#include "host/Connection.h"

#include "base/MemberNames.h"
#include "base/ScopeExit.h"
#include "base/Trace.h"
#include "framework/ResultCode.h"

#include <asio/io_context.hpp>
#include <asio/post.hpp>

namespace
{

constexpr char kTopic[] = "krm";
constexpr std::string_view kConnectSubject = "connect";

constexpr size_t kMaxUnreadNotifications = 64 << 20;
constexpr size_t kPauseAboveUnread = 16 << 20;
constexpr size_t kReadBytes = 64 << 10;
/// How long a client that is cut off has to read the end of its last line and why.
constexpr unsigned kDepartureMs = 1000;
/// Of a line that it has begun to read, a client that is cut off gets no more than this.
constexpr size_t kMaxRestOfLine = 1 << 20;

unsigned g_lastNumber = 0;

/// Sees to it that a request gets exactly one final reply, and nothing after it.
class CRequest final : public vxatlCComObjectRootEx<IAppSendReply>
{
public:
    CRequest(std::weak_ptr<CConnection> connection, std::string id)
        : m_connection(std::move(connection)), m_id(std::move(id))
    {}

    ~CRequest() override
    {
        vxGuard("ending a request", [this] { CRequest::SendReply(vxS_OK, nullptr, true, {}); });
    }

    void Defer() override
    {
        if (const auto connection = m_connection.lock())
            connection->holdFor(this);
    }

    vxStatus SendReply(vxStatus status, const CkrsetSP& reply, bool isFinal, std::string_view text) override
    {
        const auto connection = m_connection.lock();
        if (!connection || !connection->send({m_id, isFinal, status, reply.get(), text}, this))
            return vxE_FAIL;
        if (isFinal)
            m_connection.reset();
        return vxS_OK;
    }

private:
    /// Empty once the request has ended.
    std::weak_ptr<CConnection> m_connection;
    std::string m_id;
};

void refuse(IAppSendReply& reply, std::string_view why)
{
    reply.SendReply(vxE_FAIL, nullptr, true, why);
}

void answerConnect(IAppSendReply& reply, ResultCode code)
{
    const auto body = vxFormat(R"({"operation":"connect","body":{"result_code":"%u"}})", static_cast<unsigned>(code));
    reply.SendReply(code == ResultCode::Success ? vxS_OK : vxE_FAIL, wire::parse(body), true, {});
}

uid_t peerUser(CConnection::Socket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot tell the user of a connection");
    return credentials.uid;
}

std::optional<EConnectionMode> modeNamed(std::string_view name)
{
    if (name == "edit")
        return EConnectionMode::Edit;
    if (name == "read")
        return EConnectionMode::Read;
    if (name == "exclusive")
        return EConnectionMode::Exclusive;
    return std::nullopt;
}

wire::Request refusalOfLongLine(std::string_view line)
{
    constexpr size_t kSearchedForId = 256;
    const auto wholeMembers = line.substr(0, line.rfind(',', kSearchedForId) + 1);
    return {wire::parseRequest(wholeMembers).id, nullptr,
            vxFormat("the line is longer than %u MiB", wire::kMaxLineBytes >> 20)};
}

} // namespace

CConnection::CConnection(Socket socket, const Shared& shared)
    : m_socket(std::move(socket)), m_loop(shared.loop), m_site(shared.site), m_addons(shared.addons),
      m_turns(shared.turns), m_user(peerUser(m_socket)), m_number(++g_lastNumber), m_share(shared.unread, *this)
{
    m_socket.non_blocking(true);
    VX_TRACE(kTopic, 3, "connection %u is of user %u", m_number, m_user);
}

void CConnection::arrange(bool hasJustRead)
{
    if (m_ended || m_hasTurn)
        return;

    const bool hasRequest = m_input.hasLine();
    m_paused = hasRequest && isBehindWithReading();
    if (hasRequest && !m_paused && !m_heldBy)
    {
        m_hasTurn = true;
        m_turns->enqueue(shared_from_this(), m_turnRecord, !m_input.hasSecondLine(), hasJustRead);
    }
    else if (!m_inputEnded)
        awaitInput();
    else if (!hasRequest && !m_heldBy)
    {
        // A client that only closed its own half still gets what it is owed.
        endSession();
        flush();
    }
}

void CConnection::serveTurn()
{
    m_hasTurn = false;
    if (mayServe())
    {
        // A request finds the notifications for every earlier change already on their way.
        m_loop.runDueJobs();
        if (vxFailed(vxGuard("serving a request", [this] { serveLine(m_input.next()); })))
            return close();
        m_input.dropServed();
        flush();
        consumePeeked();
        account();
    }
    advance();
}

bool CConnection::mayServe() const
{
    return !m_ended && !m_heldBy && !isBehindWithReading();
}

bool CConnection::isBehindWithReading() const
{
    return m_output.bytes() > kPauseAboveUnread;
}

void CConnection::awaitInput()
{
    // Waiting requests are still taken in, or a client that sends a batch before it reads would block for ever.
    if (m_input.bytes() > wire::kMaxLineBytes || std::exchange(m_awaitingInput, true))
        return;

    // Waiting first, even when the bytes may be there, keeps the order of events among connections: a request never
    // overtakes the end of another connection that came before it.
    m_socket.async_wait(Socket::wait_read, [self = shared_from_this()](auto) { self->read(); });
}

void CConnection::read()
{
    m_awaitingInput = false;
    consumePeeked();
    char buffer[kReadBytes];
    asio::error_code error;
    // The bytes stay in the socket until the reply is written. A client that waits for its reply in a blocking read
    // is then woken once, by the reply, and not a first time in vain by the room that its request leaves.
    m_peeked = m_socket.receive(asio::buffer(buffer), Socket::message_peek, error);
    m_input.append({buffer, m_peeked});
    m_inputEnded = error && error != asio::error::would_block;
    account();
    arrange(true);
}

void CConnection::consumePeeked()
{
    char buffer[kReadBytes];
    asio::error_code error;
    while (m_peeked > 0 && !error)
        m_peeked -= m_socket.receive(asio::buffer(buffer, m_peeked), 0, error);
    m_peeked = 0;
}

void CConnection::serveLine(const CLineBuffer::Line& line)
{
    if (m_ended)
        return;
    auto request = line.isTooLong ? refusalOfLongLine(line.text) : wire::parseRequest(line.text);

    // Declared first: the request's last reply may be sent when `reply` goes.
    const ScopeExit done([this] { m_runningRequest = nullptr; });
    const IAppSendReplySP reply = vxMake<CRequest>(weak_from_this(), std::move(request.id));
    m_runningRequest = reply.get();
    request.command ? serveRequest(request.command, reply) : refuse(*reply, request.error);
}

void CConnection::serveRequest(const CkrsetSP& command, const IAppSendReplySP& reply)
{
    if (krobj_gettext(*command, g_szNOVI_CMD_SUBJECT) == kConnectSubject)
        return connect(command->get(g_szNOVI_CMD_BODY), *reply);

    if (!m_clientSet)
        m_clientSet = m_site.beginSession(*this, EConnectionMode::Edit, {});
    m_addons.execute(m_clientSet, command, reply);
}

void CConnection::connect(const CkrsetSP& body, IAppSendReply& reply)
{
    if (m_clientSet)
        return refuse(reply, "\"connect\" must be the first request of a connection");
    const auto mode = body ? modeNamed(krobj_gettext(*body, "mode")) : std::nullopt;
    if (!mode)
        return refuse(reply, "the \"mode\" must be \"edit\", \"read\" or \"exclusive\"");

    // Read as a text, a list or an object would name the default database.
    if (body->get(g_szDATABASE) && !krobj_get(*body, g_szDATABASE))
        return answerConnect(reply, ResultCode::MissingDatabaseName);

    try
    {
        m_clientSet = m_site.beginSession(*this, *mode, krobj_gettext(*body, g_szDATABASE));
    }
    catch (const novix::CNovixException& refusal)
    {
        return refuse(reply, refusal.what());
    }
    answerConnect(reply, ResultCode::Success);
}

bool CConnection::send(const wire::Reply& reply, const IAppSendReply* request)
{
    const bool endsHold = reply.isFinal && request == m_heldBy;
    if (endsHold)
    {
        m_heldBy = nullptr;
        // The request's sender holds the connection meanwhile.
        m_heldSelf.reset();
    }
    if (m_ended)
        return false;

    m_output.push(reply, request != m_runningRequest && !endsHold);
    if (endsHold)
        post(&CConnection::advance);

    if (m_output.notificationBytes() > kMaxUnreadNotifications)
        cutOff("it does not read its notifications");
    else if (request == m_runningRequest && reply.isFinal)
        // The client goes on while the request winds down. A failed write is left to the flush after it.
        write();
    else if (!m_runningRequest && !std::exchange(m_flushPending, true))
        post(&CConnection::flushPending);
    account();
    return true;
}

void CConnection::holdFor(const IAppSendReply* request)
{
    if (m_ended)
        return;
    m_heldBy = request;
    // A client that has stopped sending may have left nothing else pending.
    m_heldSelf = shared_from_this();
}

std::string CConnection::holdings() const
{
    return vxFormat("%s of replies that it has not read, %s of requests that it has sent",
                    inMebibytes(m_output.heldBytes()), inMebibytes(m_input.heldBytes()));
}

void CConnection::cutOff(const std::string& why)
{
    VX_TRACE(kTopic, 0, "disconnecting connection %u of user %u: %s", m_number, m_user, why);
    m_share.leave();
    m_output.dropAllButRestOfLine(kMaxRestOfLine);
    m_output.push({{}, true, vxE_FAIL, nullptr, "disconnected: " + why}, false);
    // The sender is in the middle of an add-on's work, which a disconnection would pull from under it.
    m_ended = true;
    post(&CConnection::depart);
}

void CConnection::depart()
{
    if (!m_socket.is_open())
        return;
    endSession();
    m_input = CLineBuffer(wire::kMaxLineBytes);
    m_loop.schedule(kDepartureMs, [connection = weak_from_this()] {
        if (const auto self = connection.lock())
            self->close();
    });
    flush();
}

asio::error_code CConnection::write()
{
    asio::error_code error;
    while (!m_output.empty() && !error)
        m_output.consume(m_socket.write_some(asio::buffer(m_output.front()), error));
    account();
    return error;
}

void CConnection::flush()
{
    const asio::error_code error = write();
    if (error == asio::error::would_block)
    {
        if (!std::exchange(m_flushPending, true))
            m_socket.async_wait(Socket::wait_write, [self = shared_from_this()](auto) { self->flushPending(); });
    }
    else if (error || m_ended)
        close();
}

void CConnection::flushPending()
{
    m_flushPending = false;
    flush();
    if (m_paused && !isBehindWithReading())
        advance();
}

void CConnection::account()
{
    m_share.hold(m_output.heldBytes() + m_input.heldBytes());
}

void CConnection::endSession()
{
    m_ended = true;
    m_site.endSession(*this);
}

void CConnection::close()
{
    if (!m_socket.is_open())
        return;
    // Its turn may hold the last reference.
    const auto self = shared_from_this();
    endSession();
    m_turns->withdraw(m_turnRecord);
    m_share.leave();
    m_output = {};
    // The running request may still read its line.
    if (!m_runningRequest)
        m_input = CLineBuffer(wire::kMaxLineBytes);
    // Bytes left unread at the close reset the connection, where the client would otherwise read to its end.
    consumePeeked();
    asio::error_code ignored;
    m_socket.close(ignored);
}

void CConnection::post(void (CConnection::*step)())
{
    asio::post(m_loop.context(), [self = shared_from_this(), step] { (*self.*step)(); });
}
