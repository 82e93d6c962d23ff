// Whole commands against a real server, over its socket: each gets an answer, and none gets a reply after its final
// one.
//
// An input is lines of `<client><subject> <members of the body>`, where the client is a digit. "%0" to "%9" stand for
// the UIDs and live ids that the replies showed, the newest first, so that a command can name what an earlier one made.

#include "base/Text.h"
#include "base/Trace.h"
#include "host/Daemon.h"
#include "host/LineBuffer.h"
#include "host/Wire.h"
#include "support/TempFolder.h"

#include <asio/io_context.hpp>
#include <asio/local/stream_protocol.hpp>

#include <csignal>
#include <deque>
#include <set>

namespace
{

// A broken rule ends in abort, which the fuzzer reports as a crash together with the input; the
// reply at fault is printed first.
void require(bool holds, std::string_view line)
{
    if (holds)
        return;
    // A string_view need not end in a zero byte, so its length goes along as the precision.
    std::fprintf(stderr, "broken promise: %.*s\n", static_cast<int>(line.size()), line.data());
    std::abort();
}

// The daemon takes the folder and the loop, so both are declared before it and outlive it.
struct Server
{
    TempFolder state;
    CEventLoop loop;
    CDaemon daemon{state.path(), loop};
} * g_server;

/// The newest ids first.
class RecentIds
{
public:
    void collect(const krset& set)
    {
        const std::string& text = set.name();
        // Besides UIDs, a text of 4 to 15 characters with a dash in third place counts as an id:
        // "ab-7" does, "a-7" does not.
        const bool isId = vxIsUid(text) || (text.size() > 3 && text.size() < 16 && text[2] == '-');
        // An id that is seen again keeps its old place, so a repeated reply does not shift what
        // "%0" means.
        if (isId && std::find(m_ids.begin(), m_ids.end(), text) == m_ids.end())
            m_ids.push_front(text);
        for (const auto& member : set.members())
            collect(*member.value);
    }

    std::string substitute(std::string text) const
    {
        // A placeholder with no id behind it stays as it is. The search goes on after the inserted
        // id, so text just put in is not searched again for the same placeholder.
        for (size_t i = 0; i < std::min<size_t>(m_ids.size(), 10); ++i)
            for (size_t at = 0; (at = text.find("%" + std::to_string(i), at)) != text.npos; at += m_ids[i].size())
                text.replace(at, 2, m_ids[i]);
        return text;
    }

private:
    std::deque<std::string> m_ids;
};

class Peer
{
public:
    Peer() : m_socket(m_context)
    {
        // The connection is made while the socket still blocks. After that it must not block,
        // because this same thread has to run the server's loop before a reply can come.
        m_socket.connect(g_server->daemon.socketPath());
        m_socket.non_blocking(true);
    }

    void call(const std::string& subject, const std::string& members, RecentIds& ids)
    {
        const std::string id = std::to_string(++m_lastId);
        const std::string line = vxFormat(R"({"id":%s,"subject":"%s","body":{%s%s"database":"demo"}})", id, subject,
                                          members, members.empty() ? "" : ",");
        // Fuzzed members can break the JSON or bring in another id. No reply would then carry the
        // expected id and the loop below could wait for ever, so such a line is not sent.
        if (wire::parseRequest(line).id != id)
            return;

        asio::error_code error;
        m_socket.write_some(asio::buffer(line + '\n'), error);
        // Turns of the server alternate with reads until a reply with this id comes, final or not.
        // Finding nothing to read yet is no reason to stop, but another error is, such as the
        // server closing the connection.
        for (bool answered = false; !answered && (!error || error == asio::error::would_block);)
        {
            g_server->loop.context().poll();
            char buffer[1 << 16];
            m_input.append({buffer, m_socket.read_some(asio::buffer(buffer), error)});
            while (m_input.hasLine())
                answered |= receive(m_input.next().text, ids) == id;
        }
    }

private:
    std::string receive(std::string_view line, RecentIds& ids)
    {
        const auto reply = wire::parse(line);
        const std::string& id = krobj_gettext(*reply, "id");
        // Ids are not reused within a connection, so one that has had its final reply must not
        // turn up again.
        require(!m_ended.contains(id), line);
        if (obj_true(*reply, "final"))
            m_ended.insert(id);

        if (const auto body = reply->get("body"))
        {
            // A reply with a body and a failed status must also name a result code other than "0".
            require(krobj_gettext(*reply, "status") == "0" || krobj_gettext(*body, "result_code") != "0", line);
            ids.collect(*body);
        }
        return id;
    }

    asio::io_context m_context;
    asio::local::stream_protocol::socket m_socket;
    CLineBuffer m_input{std::string::npos};
    int m_lastId = 0;
    std::set<std::string> m_ended;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Without this, a write to a socket that the other end has closed would kill the process
    // instead of returning an error.
    std::signal(SIGPIPE, SIG_IGN);
    g_traceLevel = -1;
    // One server serves all inputs, so what an earlier input stored is still there for the next.
    static Server server;
    g_server = &server;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size)
{
    {
        std::array<Peer, 2> peers;
        RecentIds ids;
        // "1connect "mode":"read"" has its blank at 8, which gives the subject "connect" and, as
        // the character '1' is odd, the second peer. Searching from 1 skips empty lines and keeps
        // a leading blank from counting as the separator.
        for (const auto& line : vxSplit({data, size}, '\n'))
            if (const size_t blank = line.find(' ', 1); blank != line.npos)
                peers[line[0] & 1].call(line.substr(1, blank - 1), ids.substitute(line.substr(blank + 1)), ids);
    }
    // The peers are gone by now, and this lets the server notice their closed sockets before the
    // next input.
    g_server->loop.context().poll();
    return 0;
}
