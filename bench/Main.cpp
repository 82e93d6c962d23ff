/*
 * Runs the daemon's workloads beside a floor, such as an echo or a plain SQLite table, and beside
 * PostgreSQL, and prints a Markdown table that marks the judged rows as met or not. main turns its
 * option into a Benchmark method, which loads the stores it needs and then prints its rows. For
 * most rows byTurns interleaves the measurements, and againstPeer or againstFloor makes a Row of
 * the medians. The load leaves its times, and the rulebase step its handles, for the growth rows,
 * so the order of the groups matters.
 */
#include "Floors.h"
#include "Peer.h"
#include "Workload.h"
#include "base/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace
{

/// How much data and how many runs. The quick form only shows that everything runs.
struct Scale
{
    size_t hosts, rules, watchers;
    /// The runs of the reads that a scan of every host may answer are fewer, so that such a scan does not take over.
    int fastRuns, slowRuns, queryRuns;
};

constexpr Scale kFull{100'000, 10'000, 100, 1000, 20, 5};
constexpr Scale kQuick{2'000, 500, 5, 10, 1, 1};

// An odd number gives the median a true middle value, here the fifth of nine.
constexpr size_t kTurns = 9;

std::string shown(Seconds time)
{
    // The factor and the unit are chosen together: 0.0025 seconds prints as "2.5 ms".
    const auto [scale, unit] = time < 1e-3 ? std::pair(1e6, "µs")
                               : time < 1  ? std::pair(1e3, "ms")
                                           : std::pair(1.0, "s");
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", time * scale, unit);
    return text;
}

std::string shownMiB(double size)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", size);
    return text;
}

std::string shownRatio(double ratio, const char* unit = "")
{
    char text[64];
    // Two decimals below 10 and one from there on: 1.234 with the unit "echo" gives "1.23 x echo",
    // and 12.34 without a unit gives "12.3".
    std::snprintf(text, sizeof text, ratio < 10 ? "%.2f%s%s" : "%.1f%s%s", ratio, *unit ? " x " : "", unit);
    return text;
}

/// One line of the table. A row is met when `judged` is at most `limit`; one without `judged` is not judged.
struct Row
{
    std::string work, time, floorTime, floorRatio, peerTime, peerRatio;
    std::optional<double> judged;
    double limit = 0;
    std::string limitUnit;

    void print() const
    {
        // A row that is not judged leaves its last cell empty rather than saying "no", as happens
        // without PostgreSQL; its limit is still shown if it has a unit.
        const char* const met = !judged ? "" : *judged <= limit ? "yes" : "no";
        char most[64] = {};
        if (!limitUnit.empty())
            std::snprintf(most, sizeof most, "%g %s", limit, limitUnit.c_str());
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", work.c_str(), time.c_str(), floorTime.c_str(),
                    floorRatio.c_str(), peerTime.c_str(), peerRatio.c_str(), most, met);
        // Shows each row as soon as it is measured, even when the output goes to a pipe or a file,
        // where stdout is buffered in blocks.
        std::fflush(stdout);
    }
};

constexpr char kPeerUnit[] = "x PostgreSQL";

using Measurement = std::function<Seconds()>;

/// What the daemon's time is set against, and the name of the unit that it makes.
struct Floor
{
    Measurement measure;
    const char* unit;
};

/// The medians over turns of another's time and of the daemon's time divided by it.
struct Versus
{
    Seconds time;
    double ratio;
};

// Works on a copy, because nth_element reorders it. The list must not be empty; an even number of
// values gives the upper of the middle two, so 4, 1, 3, 2 gives 3.
template <class Value>
Value median(std::vector<Value> values)
{
    std::ranges::nth_element(values, values.begin() + values.size() / 2);
    return values[values.size() / 2];
}

struct Turns
{
    /// The daemon's median.
    Seconds time;
    // In the order in which the others were passed to byTurns; callers pick them by position.
    std::vector<Versus> others;
};

/// Measures the daemon and the others by turns, so that all meet the same machine.
Turns byTurns(const Measurement& time, const std::vector<Measurement>& others, size_t turnCount = kTurns)
{
    std::vector<Seconds> times;
    std::vector<std::vector<Seconds>> otherTimes(others.size()), ratios(others.size());
    for (size_t turn = 0; turn < turnCount; ++turn)
    {
        // The daemon goes first in each turn. The ratios need its time from the same turn, and
        // Benchmark::load counts its turns by this call.
        times.push_back(time());
        for (size_t i = 0; i < others.size(); ++i)
        {
            otherTimes[i].push_back(others[i]());
            ratios[i].push_back(times.back() / otherTimes[i].back());
        }
    }
    Turns turns{median(times), {}};
    // The ratio is the median of the turns' ratios, not the quotient of the medians. Daemon times
    // of 2, 4 and 9 against 1, 4 and 3 give ratios of 2, 1 and 3, hence 2, while the medians 4 and
    // 3 would give 1.33. A slow spell that covers a whole turn thus largely cancels out.
    for (size_t i = 0; i < others.size(); ++i)
        turns.others.push_back({median(otherTimes[i]), median(ratios[i])});
    return turns;
}

// Holds the stores that the rows compare: a large workload, one with a tenth of its hosts, a plain
// table and, if there is one, a peer. Many measurements capture the object or its members by
// reference, so it must stay where it was built while they are in use.
class Benchmark
{
public:
    Benchmark(const Scale& scale, std::unique_ptr<Peer> peer)
        : m_scale(scale), m_peer(std::move(peer)), m_large(scale.hosts), m_small(scale.hosts / 10)
    {}

    void run()
    {
        printHeader();
        load();
        // The groups from here on read what the last turn of the load leaves behind. The memory
        // row without a watcher comes before the watchers, and growth comes after both load and
        // rulebases, whose results it uses.
        requests();
        memory();
        watchers();
        restart();
        rulebases();
        growth();
    }

    /// The rulebase rows alone, on a database of the full size, since its file is what each read walks.
    void runRulebases()
    {
        printHeader();
        m_large.load();
        rulebases();
    }

    /// One group of rows, after the load that it needs; the load's own row comes first.
    void runLoad()
    {
        printHeader();
        load();
    }

    void runRequests()
    {
        runLoad();
        requests();
    }

    void runMemory()
    {
        runLoad();
        memory();
    }

    void runWatchers()
    {
        runLoad();
        watchers();
    }

    /// The daemon's load alone, from 10,000 hosts up to `largest` ten times more at each step, each set against the
    /// step before.
    static void runLoadSizes(size_t largest)
    {
        printHeader();
        // Zero marks the first step, which has no smaller one to compare with. A largest of
        // 250,000 loads 10,000 and then 100,000 hosts, and one below 10,000 prints the header
        // alone. A ratio near 10 means that the time grows in step with the data.
        Seconds before = 0;
        for (size_t count = 10'000; count <= largest; count *= 10)
        {
            const Seconds time = Workload(count).load();
            Row row{vxFormat("load %u hosts, durable, %u a request", count, Hosts::kPerRequest), shown(time)};
            if (before > 0)
                setFloor(row, {before, time / before}, "the tenth");
            row.print();
            before = time;
        }
    }

private:
    static void printHeader()
    {
        std::printf("| Work | Time | Floor | x floor | PostgreSQL | x PostgreSQL | At most | Met |\n"
                    "|---|---|---|---|---|---|---|---|\n");
    }

    // The plain table and the peer are loaded from these same hosts, so a host picked here is
    // found in them too.
    Hosts& hosts() { return m_large.hosts(); }

    // Binds a Workload method and its arguments into a Measurement. The arguments are copied but
    // the workload is referred to, so it must outlive the result. The arguments' types are deduced
    // apart from the method's parameters, which lets them convert at the call.
    template <class... Arguments>
    static Measurement on(Workload& workload, Seconds (Workload::*work)(Arguments...), auto... arguments)
    {
        return [=, &workload] { return (workload.*work)(arguments...); };
    }

    static Measurement plain(int runs, const Work& work)
    {
        return [=] { return measure(runs, work); };
    }

    // The plain table answers in-process, so the echo is added for the trip between processes that
    // a client's request makes. Both terms are times for one run, so they can be summed although
    // their run counts may differ.
    Measurement plainPlusEcho(int runs, const Work& work) const
    {
        return [=, this] { return measure(runs, work) + m_echo(); };
    }

    /// Empty without a peer.
    Measurement onPeer(const std::function<Seconds(Peer&)>& work) const
    {
        // An empty Measurement tests as false, which is how againstPeer leaves the peer out;
        // calling it would throw.
        if (!m_peer)
            return {};
        return [=, this] { return work(*m_peer); };
    }

    Measurement peer(int runs, const std::function<void(Peer&)>& work) const
    {
        return onPeer([=](Peer& peer) { return measure(runs, [&] { work(peer); }); });
    }

    /// A row whose limit is a multiple of the peer's time; it is not judged without a peer.
    void againstPeer(const std::string& work, const Measurement& time, const std::optional<Floor>& floor,
                     const Measurement& peer, double limit) const
    {
        // The floor goes in first and the peer last, so that front and back find them below
        // whether one or both are there.
        std::vector<Measurement> others;
        if (floor)
            others.push_back(floor->measure);
        if (peer)
            others.push_back(peer);
        const Turns turns = byTurns(time, others);
        Row row{work, shown(turns.time)};
        if (floor)
            setFloor(row, turns.others.front(), floor->unit);
        if (peer)
            setPeer(row, turns.others.back());
        row.limit = limit;
        row.limitUnit = kPeerUnit;
        row.print();
    }

    static void againstFloor(const std::string& work, const Measurement& time, const Floor& floor, double limit)
    {
        const Turns turns = byTurns(time, {floor.measure});
        Row row{work, shown(turns.time)};
        setFloor(row, turns.others.front(), floor.unit);
        // Here the floor decides. In againstPeer the floor is shown for information, and setPeer
        // sets the judged ratio.
        row.judged = turns.others.front().ratio;
        row.limit = limit;
        row.limitUnit = vxFormat("x %s", floor.unit);
        row.print();
    }

    static void setFloor(Row& row, const Versus& floor, const char* unit)
    {
        row.floorTime = shown(floor.time);
        row.floorRatio = shownRatio(floor.ratio, unit);
    }

    static void setPeer(Row& row, const Versus& peer)
    {
        row.peerTime = shown(peer.time);
        row.peerRatio = shownRatio(peer.ratio);
        row.judged = peer.ratio;
    }

    /// The load by turns, as the other rows: each turn but the last fills a fresh daemon and fresh tables, and the
    /// last fills those that the later rows read. The tenth of the data is loaded in the same turns.
    void load()
    {
        constexpr size_t kLoadTurns = 3;
        size_t turn = 0;
        const auto isLast = [&] { return turn == kLoadTurns; };
        const auto daemon = [&](Workload& kept, size_t hostCount) {
            return isLast() ? kept.load() : Workload(hostCount).load();
        };
        const Measurement own = [&] {
            // byTurns calls this before the others, so the count rises at the start of a turn and
            // holds for the rest of it. Turns 1 and 2 fill stores that are thrown away, and turn 3
            // fills m_large, m_small and m_plain. Were the daemon called last in a turn, m_small
            // and m_plain would stay empty.
            ++turn;
            return daemon(m_large, m_scale.hosts);
        };
        // The rows below rely on these positions: 0 is the tenth of the data, 1 the plain table,
        // and 2 and 3 the two PostgreSQL loads, which are there only with a peer.
        std::vector<Measurement> others{[&] { return daemon(m_small, m_scale.hosts / 10); },
                                        [&] {
                                            if (isLast())
                                                return timeOnce([&] { m_plain.load(hosts()); });
                                            // Built outside the timed part, so that creating the
                                            // file, the tables and the indexes does not count.
                                            PlainTable table;
                                            return timeOnce([&] { table.load(hosts()); });
                                        }};
        if (m_peer)
        {
            // The form that keeps its indexes comes last, since it leaves the table as the form that adds them does.
            const auto peerLoad = [this](void (Peer::*fill)(const Hosts&)) {
                return [this, fill] {
                    m_peer->clear();
                    return timeOnce([&] { (m_peer.get()->*fill)(hosts()); });
                };
            };
            others.push_back(peerLoad(&Peer::loadThenIndex));
            others.push_back(peerLoad(&Peer::load));
        }
        const Turns turns = byTurns(own, others, kLoadTurns);
        // Comes after the last turn, since each timed load starts by clearing the peer's table.
        if (m_peer)
            m_peer->settle();
        // Kept for growth, which reports the load without running it again.
        m_loadTime = turns.time;
        m_loadGrowth = turns.others[0];

        const std::string work = vxFormat("load %u hosts, durable, %u a request", m_scale.hosts, Hosts::kPerRequest);
        Row row{work, shown(turns.time)};
        setFloor(row, turns.others[1], "plain");
        if (m_peer)
            setPeer(row, turns.others[3]);
        row.limit = 1.3;
        row.limitUnit = kPeerUnit;
        row.print();
        if (!m_peer)
            return;
        // The same daemon time, now against the form that adds its indexes afterwards, with a
        // limit of its own.
        Row afterCopy{work + ", PostgreSQL indexing after its COPY", shown(turns.time)};
        setPeer(afterCopy, turns.others[2]);
        afterCopy.limit = 7;
        afterCopy.limitUnit = kPeerUnit;
        afterCopy.print();
    }

    void requests()
    {
        const int fast = m_scale.fastRuns;
        const int slow = m_scale.slowRuns;
        // Shared by the plain table and the peer, which raise it before each use, so that
        // successive updates carry different ranks. Capturing it by reference works because
        // againstPeer finishes measuring before it returns.
        int rank = 1000;
        const Floor echo{m_echo, "echo"};

        againstPeer("get one object by UID", on(m_large, &Workload::getObject, fast), echo,
                    peer(fast, [this](Peer& peer) { peer.getObject(hosts().any()); }), 1.1);
        againstPeer("`hosts_by_site`, 1000 rows", on(m_large, &Workload::readSite, slow),
                    Floor{plain(slow, [&] { m_plain.readSite(hosts().any().site); }), "plain"},
                    peer(slow, [this](Peer& peer) { peer.readSite(hosts().any().site); }), 2);
        againstPeer("count one site", on(m_large, &Workload::countSite, fast),
                    Floor{plainPlusEcho(fast, [&] { m_plain.countSite(hosts().any().site); }), "(plain + echo)"},
                    peer(fast, [this](Peer& peer) { peer.countSite(hosts().any().site); }), 1.6);
        // At 100,000 hosts, 50,000 names are skipped before the 20 rows.
        againstPeer(vxFormat("20 rows in name order at offset %u", m_scale.hosts / 2),
                    on(m_large, &Workload::readPage, slow),
                    Floor{plain(slow, [&] { m_plain.readPage(m_scale.hosts / 2); }), "plain"},
                    peer(slow, [this](Peer& peer) { peer.readPage(m_scale.hosts / 2); }), 1);
        for (const Query& query : m_queries)
        {
            const int runs = m_scale.queryRuns;
            // Comes before the timing, so that differing answers stop the run instead of yielding
            // a ratio.
            requireSameRows(query);
            againstPeer(
                query.work, [this, &query, runs] { return m_large.select(runs, query); }, std::nullopt,
                peer(runs, [this, &query](Peer& peer) { peer.select(query, query.values(hosts())); }), query.limit);
        }
        againstPeer("update one object and save, durable", on(m_large, &Workload::updateAndSave, slow),
                    Floor{plainPlusEcho(slow, [&] { m_plain.setRank(hosts().any(), ++rank); }), "(plain + echo)"},
                    peer(slow, [this, &rank](Peer& peer) { peer.setRank(hosts().any(), ++rank); }), 1.5);
    }

    /// A comparison holds only where both give the same answer.
    void requireSameRows(const Query& query)
    {
        if (!m_peer)
            return;
        // Taken once and given to both sides, so that the two counts answer the same question.
        const auto values = query.values(hosts());
        const size_t own = m_large.rowCount(query, values);
        const size_t peer = m_peer->select(query, values);
        if (own != peer)
            throw std::runtime_error(vxFormat("%s: the daemon gave %u rows and PostgreSQL %u", query.work, own, peer));
    }

    void memory()
    {
        // Without the wait, the reading could include memory that the daemon is about to hand back
        // after the requests.
        settle();
        const double daemonMiB = m_large.memoryMiB();
        Row row{"the daemon's memory with all hosts, no watcher", shownMiB(daemonMiB)};
        if (m_peer)
        {
            const double peerMiB = m_peer->memoryMiB();
            row.peerTime = shownMiB(peerMiB);
            // A ratio, as for times: 150 MiB against 200 MiB gives 0.75, within the limit of 1.
            row.judged = daemonMiB / peerMiB;
            row.peerRatio = shownRatio(*row.judged);
        }
        row.limit = 1;
        row.limitUnit = kPeerUnit;
        row.print();

        // These rows are judged by the MiB themselves, so they get a verdict without PostgreSQL
        // too.
        const auto printAdded = [](const std::string& work, double added, double limit) {
            Row live{work, shownMiB(added)};
            live.judged = added;
            live.limit = limit;
            live.limitUnit = "MiB";
            live.print();
        };
        constexpr std::pair<const char*, const char*> kLiveQueries[] = {
            {"four fields", "SELECT name, address, site, rank FROM hosts"},
            {"every field", "SELECT * AS host FROM hosts"}};
        for (const auto& [fields, text] : kLiveQueries)
        {
            const Workload::LiveMemory added = m_large.liveQuery(text);
            const std::string work = vxFormat("a live query of %s over all %u hosts adds", fields, m_scale.hosts);
            printAdded(work, added.heldMiB, 100);
            printAdded(work + " at its peak", added.peakMiB, 150);
        }
    }

    void watchers()
    {
        const size_t count = m_scale.watchers;
        const int runs = m_scale.slowRuns;
        const Host& host = hosts().any();
        againstPeer(
            vxFormat("one save heard by %u sessions that watch a site live", count),
            [=, this] { return m_large.saveToWatchers(runs, count); }, Floor{m_echo, "echo"},
            onPeer([=](Peer& peer) { return peer.saveToWatchers(runs, host, count); }), 1.5);
    }

    void restart()
    {
        const Host& host = hosts().any();
        againstPeer("restart to the first answer", on(m_large, &Workload::restart), std::nullopt,
                    onPeer([&host](Peer& peer) { return peer.restart(host); }), 1);
    }

    void rulebases()
    {
        // Built for growth, which adds rules to it; the rows here do not read it.
        m_smallRulebase = m_small.buildRulebase(m_scale.rules / 10);
        m_largeRulebase = m_large.buildRulebase(m_scale.rules);
        // The tenth is built in m_large as well, so that both reads meet the same full-sized
        // database. buildRulebase runs once, while the arguments are evaluated, and so stays out
        // of the measurement.
        const auto tenth =
            on(m_large, &Workload::readRulebase, m_scale.slowRuns, m_large.buildRulebase(m_scale.rules / 10));
        // Ten times the rules get a tenth of the runs, but at least one: 20 gives 2, and the quick
        // form's 1 gives 1 rather than 0.
        const auto whole = on(m_large, &Workload::readRulebase, std::max(m_scale.slowRuns / 10, 1), m_largeRulebase);
        againstFloor(vxFormat("read a rulebase of %u rules", m_scale.rules / 10), tenth, {m_echo, "echo"}, 1500);
        // The floor is the row above, measured again in the same turns. Ten times the rules in at
        // most 12 times the time lets the cost of a rule rise by a fifth.
        againstFloor(vxFormat("read a rulebase of %u rules", m_scale.rules), whole, {tenth, "that"}, 12);
    }

    void growth()
    {
        Row load{"ten times the data: load", shown(m_loadTime)};
        setFloor(load, m_loadGrowth, "its own time");
        load.judged = m_loadGrowth.ratio;
        load.limit = 12;
        load.limitUnit = "x its own time";
        load.print();

        // The small workload serves as the floor, so the ratio tells how much slower the same work
        // gets with ten times the hosts. The usual limit of 1.5 leaves far less room than growth
        // in step with the data would take.
        const auto grow = [](const char* work, const Measurement& large, const Measurement& small, double limit = 1.5) {
            againstFloor(vxFormat("ten times the data: %s", work), large, {small, "its own time"}, limit);
        };
        const auto growBoth = [&](const char* name, auto work, auto... arguments) {
            grow(name, on(m_large, work, arguments...), on(m_small, work, arguments...));
        };

        // In the full run a site has 1000 hosts in both workloads, out of 100 sites or of 10, so
        // both sides read equally many rows.
        grow("`hosts_by_site`, 1000 rows", on(m_large, &Workload::readSite, m_scale.slowRuns),
             on(m_small, &Workload::readSite, m_scale.slowRuns), 1.3);
        growBoth("get", &Workload::getObject, m_scale.fastRuns);
        growBoth("count", &Workload::countSite, m_scale.fastRuns);
        growBoth("save", &Workload::updateAndSave, m_scale.slowRuns);
        // Each side needs the handle of its own rulebase, so growBoth, which passes the same
        // arguments to both, does not fit.
        grow("add a rule to a section of 50", on(m_large, &Workload::addRule, m_scale.slowRuns, m_largeRulebase),
             on(m_small, &Workload::addRule, m_scale.slowRuns, m_smallRulebase));
        growBoth("start-up", &Workload::startUp);
    }

    // Must stay ahead of m_queries, whose initializer reads it; members are initialized in the
    // order of their declaration.
    Scale m_scale;
    const Measurement m_echo = [this] { return measureEcho(m_scale.fastRuns); };
    std::unique_ptr<Peer> m_peer;
    PlainTable m_plain;
    Workload m_large, m_small;
    std::vector<Query> m_queries = queries(m_scale.hosts);
    /// The load of all hosts, and that of a tenth of them.
    Seconds m_loadTime = 0;
    Versus m_loadGrowth{};
    Workload::Rulebase m_largeRulebase, m_smallRulebase;
};

void run(const Scale& scale, bool quick, void (Benchmark::*rows)() = &Benchmark::run)
{
    std::string missing;
    // The watchers' connections and the bench's own; PostgreSQL's default allows 100.
    std::unique_ptr<Peer> peer = startPostgres(scale.watchers + 10, missing);
    // The quick form goes on without a peer and leaves its cells empty; the other forms that come
    // through here stop with the reason from startPostgres.
    if (!peer && !quick)
        throw std::runtime_error("the full run sets the daemon against PostgreSQL, but " + missing +
                                 " (./run.sh bench installs it)");
    if (!peer)
        std::printf("PostgreSQL is left out: %s.\n\n", missing.c_str());
    (Benchmark(scale, std::move(peer)).*rows)();
}

} // namespace

int main(int argc, char** argv)
{
    struct Option
    {
        std::string_view name;
        void (Benchmark::*rows)();
    };
    // The rulebase rows are judged against the daemon's own times, and so need no PostgreSQL.
    constexpr Option kOptions[] = {{"", &Benchmark::run},
                                   {"--quick", &Benchmark::run},
                                   {"--load", &Benchmark::runLoad},
                                   {"--requests", &Benchmark::runRequests},
                                   {"--memory", &Benchmark::runMemory},
                                   {"--watchers", &Benchmark::runWatchers},
                                   {"--rulebases", &Benchmark::runRulebases}};
    // No argument counts as the empty name, which is the first option and means the full run.
    const std::string_view given = argc >= 2 ? argv[1] : "";
    const auto option = std::ranges::find(kOptions, given, &Option::name);
    // Handled apart from the table, since runLoadSizes is static and takes a size.
    const bool isSizes = given == "--load-sizes";
    const char* const largest = isSizes && argc == 3 ? argv[2] : "1000000";
    // strspn counts the leading digits, and the character after them must end the text, so "10k"
    // is refused at its k.
    if (argc > (isSizes ? 3 : 2) || (option == std::end(kOptions) && !isSizes) ||
        largest[std::strspn(largest, "0123456789")] != '\0')
    {
        std::fprintf(stderr, "usage: zelbench [--quick | --load | --requests | --memory | --watchers | --rulebases | "
                             "--load-sizes [LARGEST]]\n");
        return EXIT_FAILURE;
    }
    const bool quick = given == "--quick";
    const auto bench = [&] {
        // Must be tested first: with --load-sizes, option is the end of the table and must not be
        // dereferenced.
        if (isSizes)
            Benchmark::runLoadSizes(std::stoul(largest));
        else if (option->rows == &Benchmark::runRulebases)
            Benchmark(kFull, nullptr).runRulebases();
        else
            run(quick ? kQuick : kFull, quick, option->rows);
    };
    return vxFailed(vxGuard("zelbench", bench)) ? EXIT_FAILURE : EXIT_SUCCESS;
}
