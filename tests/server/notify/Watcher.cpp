/*
 * Builds the request bodies for live queries, live objects and paged queries, and condenses
 * notifications into short lines for comparison. The two watch commands go through must(), while
 * stopping and paging use call() and hand the reply to the caller to judge.
 */
#include "Watcher.h"

Reply Watcher::watch(const std::string& query)
{
    return must("query", Json::object({{"query_string", query}, {"live_query", 1}}));
}

Reply Watcher::watchObject(const std::string& uid)
{
    return must(
        "get_object",
        Json::parse(R"({"lock":0,"live_object":1,"deref_all":0,"virtual_object_class_name":""})").with("uid", uid));
}

Reply Watcher::stop(const Json& liveId)
{
    return call("stop_live_entity", Json::object({{"liveID", liveId}}));
}

Reply Watcher::page(const std::string& query, const Json& index, const Json& pagedQueryId)
{
    return call("get_page", Json::object({{"query_string", query},
                                          {"live_query", 1},
                                          {"query_mod", Json::object({{"query_modifier_type", "page"}})},
                                          {"request_index", index},
                                          {"paged_query_id", pagedQueryId}}));
}

// Takes the reply of page(), whose live id serves as the id of the paged query.
Reply Watcher::dropPage(const Reply& page)
{
    return call("drop_page",
                Json::object({{"paged_query_id", page["liveID"]}, {"server_page_id", page["server_page_id"]}}));
}

// Takes the queued messages, so a later call sees only newer ones. A final message without a name
// gives "end_message.", for example.
Texts Watcher::takeSummary()
{
    Texts lines;
    for (const auto& message : takeNotifications())
    {
        const std::string name = message["object"]["name"].text();
        lines.push_back(message["message_type"].text() + (name.empty() ? "" : " " + name) +
                        (message.isFinal() ? "." : ""));
    }
    return lines;
}

Json Watcher::addHost(const std::string& name, const std::string& json)
{
    // Class, UID and name are set after parsing, on top of the given fields. The change is sent
    // but not saved here.
    const Json host = Json::parse(json).with("@class", "host").with("@uid", vxCreateUid()).with("name", name);
    update(host);
    return host;
}
