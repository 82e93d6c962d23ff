#pragma once

#include "host/Connection.h"

/// Accepts connections on the daemon's socket, and closes them all when it goes.
class CListener
{
public:
    /// `maxUnreadBytes` bounds what all connections together make the daemon hold for their clients.
    CListener(const std::string& path, CEventLoop& loop, CSite& site, CAddons& addons, size_t maxUnreadBytes);
    CListener(const CListener&) = delete;
    CListener& operator=(const CListener&) = delete;
    ~CListener();

private:
    void accept();
    /// Takes every connection that waits, as far as descriptors allow.
    void admitWaiting();
    void admit(CConnection::Socket socket);

    asio::local::stream_protocol::acceptor m_acceptor;
    CEventLoop& m_loop;
    CConnection::Shared m_shared;
    std::vector<std::weak_ptr<CConnection>> m_connections;
};
