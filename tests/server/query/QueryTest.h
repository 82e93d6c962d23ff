#pragma once

#include "support/DaemonTest.h"

#include <optional>

using Rows = std::vector<std::string>;

/// Each object as the texts of the named members, joined by commas.
inline Rows rowsOf(const Json& objects, const std::vector<std::string>& members)
{
    Rows rows;
    for (const Json& object : objects.items())
    {
        std::string& row = rows.emplace_back();
        for (const auto& member : members)
            row += (&member == &members.front() ? "" : ",") + object[member].text();
    }
    return rows;
}

inline Json textQuery(const std::string& text)
{
    return Json::object({{"query_string", text}});
}

inline Json variant(const std::string& text, const std::string& type, const Json& modifiers = Json::object())
{
    return textQuery(text).with("query_mod", modifiers.with("query_modifier_type", type));
}

/// A daemon with a client that has saved four hosts and two groups.
class QueryTest : public DaemonTest
{
protected:
    void SetUp() override
    {
        DaemonTest::SetUp();
        client.emplace(daemon);
        gate = client->create("host", Json::parse(R"({"name":"gate","site":"north","rank":10,"address":"7",
            "active":true,"comments":"the door","tags":["b","a"],"location":{"@class":"location","room":"r1"}})"));
        web1 = client->create("host", Json::parse(R"({"name":"web1","site":"north","rank":9})").with("parent", gate));
        web2 = client->create("host", Json::parse(R"({"name":"web2","site":"south","rank":2})").with("parent", web1));
        client->create("host", Json::parse(R"({"name":"spare"})"));
        client->create("host_group", Json::parse(R"({"name":"front","site":"north","comments":"east"})")
                                         .with("members", Json::list({web2, web1})));
        client->create("host_group", Json::parse(R"({"name":"idle","site":"west","comments":"north"})"));
        client->save();
    }

    Json objects(const Json& body) { return client->must("query", body)["object"]["objects"]; }

    /// Adds to the shipped queries and aliases.
    void addConfiguration(const std::string& sections)
    {
        constexpr auto kFile = "conf/zel_query_manager.xml";
        std::string xml = daemon.state().read(kFile);
        daemon.state().write(kFile, xml.insert(xml.rfind("</QueryManager>"), sections));
    }

    std::optional<Client> client;
    std::string gate, web1, web2;
};
