#pragma once

#include "db/DatabaseServer.h"
#include "db/engine/Types.h"

#include <memory>

namespace novix::engine
{

/// One connection to the database server. What it has locked and drafted is kept by each database's Store.
struct Session
{
    Owner number = kSaved;
    std::string id;
    std::string token;
    CConnectionInfo connection;
    bool isConnected = true;

    bool hasEditSession() const { return connection.mode == EConnectionMode::Edit; }

    /// A record set by which findSession finds this session.
    CkrsetSP newViewSet() const;
};

using SessionSP = std::shared_ptr<const Session>;

SessionSP beginSession(const CConnectionInfo& connection);
void endSession(const Session& session);
void endAllSessions();

/// Null when no such session is connected.
SessionSP findSession(std::string_view id);
SessionSP findSession(const CkrsetSP& viewSet);

} // namespace novix::engine
