/*
 * Times work through Google Benchmark and reads the memory of processes from /proc. measure
 * registers a benchmark, runs it and takes the median from a reporter that prints nothing;
 * timeOnce times each iteration, and also serves alone for work done once. The memory readers turn
 * the kernel's kB into MiB.
 */
#include "Measure.h"

#include "base/Files.h"
#include "base/Trace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace
{

struct MedianReporter : benchmark::BenchmarkReporter
{
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Repetitions make the library report aggregates beside the single runs. The median comes
        // in seconds because measure sets that unit.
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
    // The registered lambda refers to this call's arguments, and the next call runs by the same
    // name, so it must not stay registered.
    benchmark::ClearRegisteredBenchmarks();
    return reporter.median;
}

double pssMiB(pid_t process)
{
    // The newline keeps the search from matching inside SwapPss, and the colon from matching
    // Pss_Anon.
    constexpr std::string_view kField = "\nPss:";
    const std::string rollup = vxFileRead(vxFormat("/proc/%d/smaps_rollup", process));
    return std::stod(rollup.substr(rollup.find(kField) + kField.size())) / 1024;
}

double residentMiB(pid_t process, std::string_view field)
{
    const std::string status = vxFileRead(vxFormat("/proc/%d/status", process));
    const size_t line = status.find("\n" + std::string(field) + ":");
    if (line == status.npos)
        throw std::runtime_error(vxFormat("the status of process %d has no %s", process, field));
    // The 2 skips the newline and the colon; a VmRSS of 204800 kB gives 200.
    return std::stod(status.substr(line + field.size() + 2)) / 1024;
}

void restartPeak(pid_t process)
{
    // "5" resets the peak of the resident set, and leaves the pages' other marks alone.
    std::ofstream refs(vxFormat("/proc/%d/clear_refs", process));
    refs << "5";
    // The text may sit in the stream's buffer until the close, so a failed write may show only
    // after it.
    refs.close();
    if (refs.fail())
        throw std::runtime_error(vxFormat("cannot restart the peak of process %d's memory", process));
}

void settle()
{
    // The daemon hands memory back after a second without requests.
    std::this_thread::sleep_for(std::chrono::seconds(2));
}
