#include "support/Client.h"

#include "base/ScopeExit.h"
#include "base/Text.h"
#include "base/Trace.h"
#include "support/Daemon.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <system_error>

namespace
{

constexpr timeval kPatience{120, 0};

[[noreturn]] void fail(const char* action)
{
    throw std::system_error(errno, std::generic_category(), action);
}

} // namespace

int Reply::code() const
{
    return vxParseNumber<int>(body()["result_code"].text()).value_or(-1);
}

Client::Client(const Daemon& daemon, const std::string& mode)
    : m_socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    ScopeExit closeSocket([this] { ::close(m_socket); });
    sockaddr_un address{AF_UNIX, {}};
    daemon.socketPath().copy(address.sun_path, sizeof address.sun_path - 1);
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        fail("connecting to the daemon");
    for (const int direction : {SO_RCVTIMEO, SO_SNDTIMEO})
        ::setsockopt(m_socket, SOL_SOCKET, direction, &kPatience, sizeof kPatience);

    if (!mode.empty())
        must("connect", Json::object({{"mode", mode}}));
    closeSocket.dismiss();
}

Client::~Client()
{
    ::close(m_socket);
}

Reply Client::call(const std::string& subject, const Json& body)
{
    const std::string id = std::to_string(++m_lastId);
    const Json fullBody = body["database"].exists() ? body : body.with("database", "demo");
    sendBytes(vxFormat("{\"id\":%s,\"subject\":%s,\"body\":%s}\n", id, Json(subject).dump(), fullBody.dump()));

    for (;;)
    {
        Reply reply = receive();
        if (reply.id() == id)
            return reply;
        m_notifications.push_back(std::move(reply));
    }
}

Reply Client::must(const std::string& subject, const Json& body)
{
    Reply reply = call(subject, body);
    if (!reply.ok())
        throw std::runtime_error(subject + " " + body.dump().substr(0, 1000) + " failed: " + reply.line.dump());
    return reply;
}

std::vector<Reply> Client::takeNotifications()
{
    call("no_such_subject");
    return std::exchange(m_notifications, {});
}

std::string Client::create(const std::string& className, const Json& fields)
{
    std::string uid = vxCreateUid();
    update(fields.with("@class", className).with("@uid", uid));
    return uid;
}

Json Client::updateBody(const std::vector<Json>& objects)
{
    std::vector<Json> entries;
    entries.reserve(objects.size());
    for (const auto& object : objects)
        entries.push_back(Json::object({{"object_type", object["@class"]}, {"object", object}}));
    return Json::object({{"all_objects", Json::list(entries)}});
}

void Client::update(const Json& object)
{
    must("update_objects", updateBody({object}));
}

void Client::remove(const std::string& uid)
{
    must("delete_objects", Json::object({{"all_uids", Json::list({uid})}}));
}

void Client::save()
{
    must("save_session");
}

Json Client::get(const std::string& uid)
{
    constexpr int kNoSuchObject = 1002;
    constexpr int kNoChannel = 2007;
    const Json body = Json::object(
        {{"uid", uid}, {"lock", 0}, {"live_object", 0}, {"deref_all", 0}, {"virtual_object_class_name", ""}});

    Reply reply = call("get_object", body);
    if (reply.code() == kNoChannel)
    {
        must("open_object_channel");
        reply = call("get_object", body);
    }
    if (!reply.ok() && reply.code() != kNoSuchObject)
        throw std::runtime_error("get_object " + uid + " failed: " + reply.line.dump());
    return reply["object"];
}

Json Client::query(const std::string& text)
{
    return must("query", Json::object({{"query_string", text}}))["object"]["objects"];
}

void Client::sendBytes(std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t count = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count < 0)
            fail("writing to the daemon");
        bytes.remove_prefix(count);
    }
}

bool Client::readMore()
{
    char buffer[64 << 10];
    const ssize_t count = ::read(m_socket, buffer, sizeof buffer);
    if (count < 0 && errno != ECONNRESET)
        fail("reading from the daemon");
    if (count > 0)
        m_input.append({buffer, static_cast<size_t>(count)});
    return count > 0;
}

std::string_view Client::receiveLine()
{
    while (!m_input.hasLine())
        if (!readMore())
            throw std::runtime_error("the daemon closed the connection");
    return m_input.next().text;
}

Reply Client::receive()
{
    return {Json::parse(receiveLine())};
}

void Client::awaitClose()
{
    while (readMore())
        ;
}

std::string Client::receiveLastLine()
{
    std::string last;
    do
        while (m_input.hasLine())
            last = m_input.next().text;
    while (readMore());
    if (m_input.bytes() > 0)
        throw std::runtime_error("the daemon ended the connection inside a line: " + last.substr(0, 100));
    return last;
}

void Client::stopSending()
{
    ::shutdown(m_socket, SHUT_WR);
}

void Client::close()
{
    stopSending();
    awaitClose();
}
