#pragma once

#include "support/DaemonTest.h"
#include "support/Texts.h"

/// A client with the commands of live entities.
class Watcher : public Client
{
public:
    using Client::Client;

    /// The first reply of a live query, which must succeed.
    Reply watch(const std::string& query);
    /// Gets a live object; the object channel must be open.
    Reply watchObject(const std::string& uid);
    Reply stop(const Json& liveId);

    /// A page of a new paged query, or of the one with that id.
    Reply page(const std::string& query, const Json& index, const Json& pagedQueryId = {});
    Reply dropPage(const Reply& page);

    /// The notifications so far, each as its type, then the object's name if it has one, and a "." when it is final.
    Texts takeSummary();

    /// Stores a host with the fields in `json`, and answers it.
    Json addHost(const std::string& name, const std::string& json = "{}");
};
