#include "Floors.h"
#include "Workload.h"
#include "base/Trace.h"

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

/// Each floor is measured next to the work that it is compared with, so that both meet the same machine.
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
        printRatio(vxFormat("one save reaches %u watchers", m_scale.watchers),
                   m_large.saveToWatchers(m_scale.slowRuns, m_scale.watchers), echo(), 150, "x echo");
        rulebases();
        growth();
    }

private:
    Hosts& hosts() { return m_large.hosts(); }
    Seconds echo() const { return measureEcho(m_scale.fastRuns); }

    void requests()
    {
        const int fast = m_scale.fastRuns;
        const int slow = m_scale.slowRuns;
        int rank = 1000;

        printRatio("get one object", m_large.getObject(fast), echo(), 2, "x echo");
        printRatio("`hosts_by_site`, 1000 rows", m_large.readSite(slow),
                   measure(slow, [&] { m_plain.readSite(hosts().any().site); }), 15, "x plain");
        printRatio("count one site", m_large.countSite(fast),
                   measure(fast, [&] { m_plain.countSite(hosts().any().site); }) + echo(), 3, "x (plain + echo)");
        printRatio(vxFormat("20 rows at offset %u", m_scale.hosts / 2), m_large.readPage(slow),
                   measure(slow, [&] { m_plain.readPage(m_scale.hosts / 2); }), 2, "x plain");
        printRatio("update one object and save", m_large.updateAndSave(slow),
                   measure(slow, [&] { m_plain.setRank(hosts().any(), ++rank); }) + echo(), 3, "x (plain + echo)");
    }

    void rulebases()
    {
        m_smallRulebase = m_small.buildRulebase(m_scale.rules / 10);
        m_largeRulebase = m_large.buildRulebase(m_scale.rules);
        const Seconds tenth = m_large.readRulebase(m_scale.slowRuns, m_large.buildRulebase(m_scale.rules / 10));
        printRatio(vxFormat("read a rulebase of %u rules", m_scale.rules / 10), tenth, echo(), 1500, "x echo");
        printRatio(vxFormat("read a rulebase of %u rules", m_scale.rules),
                   m_large.readRulebase(std::max(m_scale.slowRuns / 10, 1), m_largeRulebase), tenth, 12, "x that");
    }

    void growth()
    {
        const auto print = [](const char* work, Seconds large, Seconds small) {
            printRatio(vxFormat("ten times the data: %s", work), large, small, 1.5, "x its own time");
        };
        const int fast = m_scale.fastRuns;
        const int slow = m_scale.slowRuns;

        print("get", m_large.getObject(fast), m_small.getObject(fast));
        print("count", m_large.countSite(fast), m_small.countSite(fast));
        print("save", m_large.updateAndSave(slow), m_small.updateAndSave(slow));
        print("add a rule to a section of 50", m_large.addRule(slow, m_largeRulebase),
              m_small.addRule(slow, m_smallRulebase));
        print("start-up", m_large.startUp(), m_small.startUp());
    }

    Scale m_scale;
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
