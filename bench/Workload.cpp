/*
 * Drives a daemon through one client connection and times its work on the hosts, from loading and
 * reading to saving, restarting and editing a rulebase. Most timed requests are finished JSON
 * lines that `exchange` sends, reading and checking one reply for each, so that building a request
 * stays out of the time. The constructor starts the daemon and connects; `startUp` and `restart`
 * replace both the process and the connection, and later calls go on with the new ones.
 * `buildRulebase` must come before `readRulebase` and `addRule`, which take its result.
 */
#include "Workload.h"

#include "base/Trace.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <list>
#include <stdexcept>

namespace
{

constexpr size_t kRulesPerSection = 50;

// The newline ends the request. The id is 0 in each line, so replies can be matched to requests by
// their order alone. The subject goes in unescaped and must need no escaping in JSON.
std::string requestLine(const std::string& subject, const Json& body = Json::object())
{
    return vxFormat("{\"id\":0,\"subject\":\"%s\",\"body\":%s}\n", subject, body.with("database", "demo").dump());
}

/// Every value of a reply read, as libpq's user reads every value of a result.
size_t readAll(const rapidjson::Value& value)
{
    // Names of members count as well as strings. Numbers count because the parser is told to keep
    // them as strings; true, false and null add nothing.
    size_t size = 0;
    if (value.IsObject())
        for (const auto& member : value.GetObject())
            size += member.name.GetStringLength() + readAll(member.value);
    else if (value.IsArray())
        for (const auto& item : value.GetArray())
            size += readAll(item);
    else if (value.IsString())
        size += value.GetStringLength();
    return size;
}

/// A client's work on a reply, as libpq's on a result: the whole line parsed into one document, whose values lie in
/// one pool as a result's do, and every value read. The record sets that the daemon reads requests into cost a client
/// half as much again: 9.0 ms a reply of 10,000 rows, where the document takes 5.7.
void requireSuccess(std::string_view reply)
{
    rapidjson::Document line;
    // Numbers stay text, as in a text result of libpq, which spares their conversion. It also lets
    // the check below accept a status of 0 whether it was sent as a number or as a string.
    line.Parse<rapidjson::kParseNumbersAsStringsFlag>(reply.data(), reply.size());
    if (line.HasParseError() || !line.IsObject())
        throw std::runtime_error("the daemon's reply is not JSON: " + std::string(reply.substr(0, 1000)));
    // Without this the compiler could drop the reading, whose sum nobody uses.
    benchmark::DoNotOptimize(readAll(line));
    const auto status = line.FindMember("status");
    if (status == line.MemberEnd() || !status->value.IsString() || std::string_view(status->value.GetString()) != "0")
        throw std::runtime_error("the daemon refused: " + std::string(reply.substr(0, 1000)));
}

Json objectOf(const Host& host)
{
    // A host without a parent sends null and not an empty string, which would be a reference to no
    // UID.
    return Json::object({{"@class", "host"},
                         {"@uid", host.uid},
                         {"name", host.name},
                         {"address", host.address},
                         {"site", host.site},
                         {"comments", host.comments},
                         {"rank", host.rank},
                         {"parent", host.parent.empty() ? Json() : Json(host.parent)},
                         {"tags", Json(host.tags)}});
}

Json getBody(const Host& host)
{
    return Json::object(
        {{"uid", host.uid}, {"lock", 0}, {"live_object", 0}, {"deref_all", 0}, {"virtual_object_class_name", "host"}});
}

Json siteQuery(const Host& host)
{
    return Json::object({{"query_id", "hosts_by_site"}, {"query_variables", Json::object({{"site", host.site}})}});
}

Json newChild(const std::string& parent, const char* type, size_t position)
{
    return Json::object(
        {{"parent", parent}, {"entity_type", type}, {"position", position}, {"OperationNeeded", "create"}});
}

} // namespace

Workload::Workload(size_t hostCount) : m_hosts(hostCount)
{
    m_daemon.start();
    connect();
}

// Also used after a restart: `emplace` destroys the client of the former daemon before it makes
// the new one.
void Workload::connect()
{
    m_client.emplace(m_daemon);
    m_client->must("open_object_channel");
}

// Reads exactly one line for the line sent. A reply left unread on this connection would be taken
// for the answer to the next request.
void Workload::exchange(const std::string& line)
{
    m_client->sendBytes(line);
    requireSuccess(m_client->receiveLine());
}

Seconds Workload::measureRequest(int iterations, const std::string& subject, const std::function<Json()>& makeBody)
{
    // A client fetches the schema once it learns of a new class; until then every reply carries that class.
    m_client->must(subject, makeBody());
    m_client->must("get_schema");

    // Made beforehand, so that requests follow each other as closely as the echoes do.
    std::vector<std::string> lines;
    // One line for each call of the work below, which advances the iterator without checking for
    // the end. `measure` must therefore make no more than `iterations * kRepetitions` calls.
    while (lines.size() < static_cast<size_t>(iterations) * kRepetitions)
        lines.push_back(requestLine(subject, makeBody()));
    auto line = lines.begin();
    return measure(iterations, [&] { exchange(*line++); });
}

// The rank rises with each call, so successive updates of one host always differ and there is
// something to save. `m_hosts` itself keeps the old rank.
Json Workload::changed(const Host& host)
{
    return Client::updateBody({objectOf(host).with("rank", ++m_lastRank)});
}

Seconds Workload::load()
{
    std::vector<std::string> lines;
    std::vector<Json> batch;
    for (const auto& host : m_hosts.all())
    {
        batch.push_back(objectOf(host));
        // Goes on collecting until the batch is full or the host is the last one, told by its
        // address. With 250 hosts and batches of 100 this gives batches of 100, 100 and 50, each
        // followed by its own save. `exchange` then leaves the batch empty for the next round.
        if (batch.size() < Hosts::kPerRequest && &host != &m_hosts.all().back())
            continue;
        lines.push_back(requestLine("update_objects", Client::updateBody(std::exchange(batch, {}))));
        lines.push_back(requestLine("save_session"));
    }
    return timeOnce([&] {
        for (const auto& line : lines)
            exchange(line);
    });
}

double Workload::memoryMiB() const
{
    return pssMiB(m_daemon.pid());
}

Workload::LiveMemory Workload::liveQuery(const std::string& text)
{
    // Settled first, so that memory still in use from earlier work does not count towards the
    // query.
    settle();
    const double before = memoryMiB();
    const double residentBefore = residentMiB(m_daemon.pid(), "VmRSS");
    // Resets the peak before the query begins; otherwise VmHWM could still show a higher peak from
    // earlier work.
    restartPeak(m_daemon.pid());
    Client watcher(m_daemon);
    watcher.must("query", Json::object({{"query_string", text}, {"live_query", 1}}));
    settle();
    // The watcher is still connected here, so its live query is part of what is measured. The
    // first figure is what remains after settling, the second the peak above the resident size at
    // the start.
    const LiveMemory added{memoryMiB() - before, residentMiB(m_daemon.pid(), "VmHWM") - residentBefore};
    watcher.close();
    return added;
}

Seconds Workload::getObject(int iterations)
{
    return measureRequest(iterations, "get_object", [&] { return getBody(m_hosts.any()); });
}

Seconds Workload::readSite(int iterations)
{
    return measureRequest(iterations, "query", [&] { return siteQuery(m_hosts.any()); });
}

Seconds Workload::countSite(int iterations)
{
    const Json count = Json::object({{"query_modifier_type", "count"}});
    return measureRequest(iterations, "query", [&] { return siteQuery(m_hosts.any()).with("query_mod", count); });
}

Seconds Workload::readPage(int iterations)
{
    // The offset is half the hosts, so the daemon has to get past that many names before it
    // reaches the page.
    const auto text = vxFormat("SELECT name, address FROM hosts ORDER BY name LIMIT 20 OFFSET %u", m_hosts.size() / 2);
    return measureRequest(iterations, "query", [&] { return Json::object({{"query_string", text}}); });
}

Seconds Workload::select(int iterations, const Query& query)
{
    return measureRequest(iterations, "query", [&] {
        return Json::object({{"query_string", query.zelqlWith(query.values(m_hosts))}});
    });
}

// Takes the values from the caller, so that the same ones can be given to PostgreSQL and the row
// counts compared.
size_t Workload::rowCount(const Query& query, const std::vector<std::string>& values)
{
    return m_client->must("query", Json::object({{"query_string", query.zelqlWith(values)}}))["object"]["objects"]
        .size();
}

Seconds Workload::updateAndSave(int iterations)
{
    const std::string save = requestLine("save_session");
    std::string update;
    const auto work = [&] {
        exchange(update);
        exchange(save);
    };
    // The update is a new line for each run, made in the preparation that `measure` runs ahead of
    // the work; `update` is empty until then.
    return measure(iterations, work, [&] { update = requestLine("update_objects", changed(m_hosts.any())); });
}

Seconds Workload::saveToWatchers(int iterations, size_t watcherCount)
{
    const Host& host = m_hosts.any();
    std::list<Client> watchers;
    // All watch the site of the one host that changes, so each save concerns every watcher. `must`
    // takes the reply to the query itself, which leaves only notifications to be read later.
    while (watchers.size() < watcherCount)
        watchers.emplace_back(m_daemon).must("query", siteQuery(host).with("live_query", 1));

    const std::string save = requestLine("save_session");
    const auto work = [&] {
        exchange(save);
        // Ends once the last watcher has its line. Each must get one line for a save, or this
        // waits; the line must carry a status of 0 like any reply.
        for (auto& watcher : watchers)
            requireSuccess(watcher.receiveLine());
    };
    const Seconds time = measure(iterations, work, [&] { m_client->must("update_objects", changed(host)); });

    for (auto& watcher : watchers)
        watcher.close();
    return time;
}

Seconds Workload::startUp()
{
    const auto start = [&] {
        m_daemon.start();
        connect();
    };
    // Stopping is the preparation, so the work is only the start and the connection. `restart`
    // instead includes the stop and a first read.
    return measure(1, start, [&] { m_daemon.stop(); });
}

Seconds Workload::restart()
{
    const Host& host = m_hosts.any();
    return measure(1, [&] {
        m_client.reset();
        m_daemon.stop();
        m_daemon.start();
        connect();
        m_client->must("get_object", getBody(host));
    });
}

Workload::Rulebase Workload::buildRulebase(size_t ruleCount)
{
    const Json created = m_client->must("create_rulebase", Json::object({{"param_2", "policy"}}))["object"];
    const std::string root = created["eli"]["objects"].at(0)["@uid"].text();

    std::string section;
    for (size_t rule = 0; rule < ruleCount; ++rule)
    {
        // Opens a section at every fiftieth rule: 120 rules make sections at 0, 50 and 100, the
        // last with 20 rules. Rule 0 always opens one, so `section` is set before a rule is added
        // to it.
        if (rule % kRulesPerSection == 0)
            section =
                m_client
                    ->must("add_child", newChild(root, "section", rule / kRulesPerSection))["object"]["entity"]["@uid"]
                    .text();
        m_client->must("add_child", newChild(section, "rule", rule % kRulesPerSection));
    }
    // Saved here so that the rollbacks in `addRule` discard only the rule being added and not the
    // rulebase.
    m_client->save();
    return {created["rulebase_obj"]["@uid"].text(), section};
}

Seconds Workload::readRulebase(int iterations, const Rulebase& rulebase)
{
    return measureRequest(iterations, "get_rulebase", [&] { return Json::object({{"Uid", rulebase.uid}}); });
}

Seconds Workload::addRule(int iterations, const Rulebase& rulebase)
{
    // Position 25, the middle of a section of 50 rules.
    const std::string add = requestLine("add_child", newChild(rulebase.section, "rule", kRulesPerSection / 2));
    const Work undo = [&] { m_client->must("rollback_session"); };
    const Seconds time = measure(
        iterations, [&] { exchange(add); }, undo);
    // The preparation runs before the work, so the last rule added is still pending and has to be
    // rolled back here.
    undo();
    return time;
}
