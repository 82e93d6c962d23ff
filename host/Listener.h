#pragma once

#include "host/Connection.h"

/// Accepts connections on the daemon's socket, and closes them all when it goes.
class CListener
{
public:
    CListener(const std::string& path, CEventLoop& loop, CSite& site, CAddons& addons);
    CListener(const CListener&) = delete;
    CListener& operator=(const CListener&) = delete;
    ~CListener();

private:
    void accept();
    void admit(CConnection::Socket socket);

    asio::local::stream_protocol::acceptor m_acceptor;
    CEventLoop& m_loop;
    CSite& m_site;
    CAddons& m_addons;
    std::vector<std::weak_ptr<CConnection>> m_connections;
};
