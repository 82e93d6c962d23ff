#pragma once

#include "host/Connection.h"

/// Accepts connections on the daemon's socket, and closes them all when it goes.
class CListener
{
public:
    /// `maxUnreadBytes` bounds the replies that all connections together hold unread.
    CListener(const std::string& path, CEventLoop& loop, CSite& site, CAddons& addons, size_t maxUnreadBytes);
    CListener(const CListener&) = delete;
    CListener& operator=(const CListener&) = delete;
    ~CListener();

private:
    void accept();
    void admit(CConnection::Socket socket);

    asio::local::stream_protocol::acceptor m_acceptor;
    CEventLoop& m_loop;
    CUnreadBound m_unread;
    CTurns m_turns;
    CConnection::Shared m_shared;
    std::vector<std::weak_ptr<CConnection>> m_connections;
};
