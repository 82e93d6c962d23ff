#include "Floors.h"
#include "Workload.h"
#include "base/Trace.h"

#include <array>
#include <cstdio>

namespace
{

/// How much data and how many runs. The quick form only shows that everything runs.
struct Scale
{
    size_t hosts, rules, watchers;
    int fastRuns, slowRuns;
};

constexpr Scale kFull{100'000, 10'000, 100, 1000, 20};
constexpr Scale kQuick{2'000, 500, 5, 10, 1};

void printRow(const std::string& work, const std::string& measured, double figure, double limit, const char* unit)
{
    std::printf("| %s | %s | %.1f %s | %g | %s |\n", work.c_str(), measured.c_str(), figure, unit, limit,
                figure <= limit ? "yes" : "no");
    std::fflush(stdout);
}

std::string shown(Seconds time)
{
    char text[32];
    std::snprintf(text, sizeof text, time < 1e-3 ? "%.1f µs" : "%.1f ms", time * (time < 1e-3 ? 1e6 : 1e3));
    return text;
}

void printRatio(const std::string& work, Seconds time, Seconds floor, double limit, const char* unit)
{
    printRow(work, shown(time) + " / " + shown(floor), time / floor, limit, unit);
}

using Measurement = std::function<Seconds()>;

/// Measures the two by turns, so that both meet the same machine, and prints the turn with the median ratio.
void compare(const std::string& work, const Measurement& time, const Measurement& floor, double limit, const char* unit)
{
    std::array<std::pair<Seconds, Seconds>, 9> turns;
    for (auto& turn : turns)
        turn = {time(), floor()};
    std::ranges::sort(turns, {}, [](const auto& turn) { return turn.first / turn.second; });
    const auto& median = turns[turns.size() / 2];
    printRatio(work, median.first, median.second, limit, unit);
}

class Benchmark
{
public:
    explicit Benchmark(const Scale& scale) : m_scale(scale), m_large(scale.hosts), m_small(scale.hosts / 10) {}

    void run()
    {
        std::printf("| Work | Time / floor | Ratio | At most | Met |\n|---|---|---|---|---|\n");
        const Seconds plainLoad = timeOnce([&] { m_plain.load(hosts()); });
        printRatio(vxFormat("load %u hosts, saved", m_scale.hosts), m_large.load(), plainLoad, 20, "x plain");
        m_small.load();

        requests();
        printRow("the daemon's memory, no watcher", "", m_large.residentMiB(), 64, "MiB");
        printRow(vxFormat("a live query over %u hosts adds", m_scale.hosts), "", m_large.liveQueryMiB(), 100, "MiB");
        const auto reachWatchers = [this] { return m_large.saveToWatchers(m_scale.slowRuns, m_scale.watchers); };
        compare(vxFormat("one save reaches %u watchers", m_scale.watchers), reachWatchers, m_echo, 150, "x echo");
        rulebases();
        growth();
    }

private:
    Hosts& hosts() { return m_large.hosts(); }

    template <class... Arguments>
    static Measurement on(Workload& workload, Seconds (Workload::*work)(Arguments...), auto... arguments)
    {
        return [=, &workload] { return (workload.*work)(arguments...); };
    }

    static Measurement plain(int runs, const Work& work)
    {
        return [=] { return measure(runs, work); };
    }

    Measurement plainPlusEcho(int runs, const Work& work) const
    {
        return [=, this] { return measure(runs, work) + m_echo(); };
    }

    void requests()
    {
        const int fast = m_scale.fastRuns;
        const int slow = m_scale.slowRuns;
        int rank = 1000;

        compare("get one object", on(m_large, &Workload::getObject, fast), m_echo, 2, "x echo");
        compare("`hosts_by_site`, 1000 rows", on(m_large, &Workload::readSite, slow),
                plain(slow, [&] { m_plain.readSite(hosts().any().site); }), 15, "x plain");
        compare("count one site", on(m_large, &Workload::countSite, fast),
                plainPlusEcho(fast, [&] { m_plain.countSite(hosts().any().site); }), 3, "x (plain + echo)");
        compare(vxFormat("20 rows at offset %u", m_scale.hosts / 2), on(m_large, &Workload::readPage, slow),
                plain(slow, [&] { m_plain.readPage(m_scale.hosts / 2); }), 2, "x plain");
        compare("update one object and save", on(m_large, &Workload::updateAndSave, slow),
                plainPlusEcho(slow, [&] { m_plain.setRank(hosts().any(), ++rank); }), 3, "x (plain + echo)");
    }

    void rulebases()
    {
        m_smallRulebase = m_small.buildRulebase(m_scale.rules / 10);
        m_largeRulebase = m_large.buildRulebase(m_scale.rules);
        const auto tenth =
            on(m_large, &Workload::readRulebase, m_scale.slowRuns, m_large.buildRulebase(m_scale.rules / 10));
        const auto whole = on(m_large, &Workload::readRulebase, std::max(m_scale.slowRuns / 10, 1), m_largeRulebase);
        compare(vxFormat("read a rulebase of %u rules", m_scale.rules / 10), tenth, m_echo, 1500, "x echo");
        compare(vxFormat("read a rulebase of %u rules", m_scale.rules), whole, tenth, 12, "x that");
    }

    void growth()
    {
        const auto grow = [](const char* work, const Measurement& large, const Measurement& small) {
            compare(vxFormat("ten times the data: %s", work), large, small, 1.5, "x its own time");
        };
        const auto growBoth = [&](const char* name, auto work, auto... arguments) {
            grow(name, on(m_large, work, arguments...), on(m_small, work, arguments...));
        };

        growBoth("get", &Workload::getObject, m_scale.fastRuns);
        growBoth("count", &Workload::countSite, m_scale.fastRuns);
        growBoth("save", &Workload::updateAndSave, m_scale.slowRuns);
        grow("add a rule to a section of 50", on(m_large, &Workload::addRule, m_scale.slowRuns, m_largeRulebase),
             on(m_small, &Workload::addRule, m_scale.slowRuns, m_smallRulebase));
        growBoth("start-up", &Workload::startUp);
    }

    Scale m_scale;
    const Measurement m_echo = [this] { return measureEcho(m_scale.fastRuns); };
    PlainTable m_plain;
    Workload m_large, m_small;
    Workload::Rulebase m_largeRulebase, m_smallRulebase;
};

} // namespace

int main(int argc, char** argv)
{
    const bool quick = argc == 2 && argv[1] == std::string_view("--quick");
    if (argc > 1 && !quick)
    {
        std::fprintf(stderr, "usage: zelbench [--quick]\n");
        return EXIT_FAILURE;
    }
    return vxFailed(vxGuard("zelbench", [&] { Benchmark(quick ? kQuick : kFull).run(); })) ? EXIT_FAILURE
                                                                                           : EXIT_SUCCESS;
}
