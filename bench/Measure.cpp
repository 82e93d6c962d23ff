#include "Measure.h"

#include "base/Files.h"
#include "base/Trace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace
{

struct MedianReporter : benchmark::BenchmarkReporter
{
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.aggregate_name == "median")
                median = run.GetAdjustedRealTime();
    }

    Seconds median = 0;
};

} // namespace

Seconds timeOnce(const Work& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<Seconds>(std::chrono::steady_clock::now() - start).count();
}

Seconds measure(int iterations, const Work& work, const Work& prepare)
{
    const auto run = [&](benchmark::State& state) {
        while (state.KeepRunning())
        {
            if (prepare)
                prepare();
            state.SetIterationTime(timeOnce(work));
        }
    };
    benchmark::RegisterBenchmark("work", run)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(iterations)
        ->Repetitions(kRepetitions);

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, "work");
    benchmark::ClearRegisteredBenchmarks();
    return reporter.median;
}

double pssMiB(pid_t process)
{
    constexpr std::string_view kField = "\nPss:";
    const std::string rollup = vxFileRead(vxFormat("/proc/%d/smaps_rollup", process));
    return std::stod(rollup.substr(rollup.find(kField) + kField.size())) / 1024;
}

void settle()
{
    // The daemon hands memory back after a second without requests.
    std::this_thread::sleep_for(std::chrono::seconds(2));
}
