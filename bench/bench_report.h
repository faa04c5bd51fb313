#pragma once
// Shared by the benchmark programs: runs Google Benchmark with its usual table, remembers each run's
// time, and afterwards prints one line per goal: "<what> ratio <x.xx> (goal <= <y>)".

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace veyra::bench {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            // With repetitions the median aggregate wins over single runs of the same name.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const std::string name
                = run.run_type == Run::RT_Aggregate ? run.run_name.str() : run.benchmark_name();
            if (run.run_type == Run::RT_Aggregate || !times.count(name))
                times[name] = run.GetAdjustedRealTime() * unitSeconds(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the named benchmark, or a negative value when it did not run.
    double seconds(const std::string& name) const
    {
        auto it = times.find(name);
        return it == times.end() ? -1 : it->second;
    }

    // The named benchmark's time over a goal in seconds, or a negative value when it did not run.
    double ratio(const std::string& name, double goalSeconds) const
    {
        const double s = seconds(name);
        return s < 0 ? -1 : s / goalSeconds;
    }

private:
    static double unitSeconds(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        default:
            return 1;
        }
    }
    std::map<std::string, double> times;
};

inline void printGoal(const std::string& what, double ratio, double goal)
{
    std::printf("%s ratio %.2f (goal <= %g)\n", what.c_str(), ratio, goal);
}

// Runs the registered benchmarks and returns the reporter holding their times.
inline int runBenchmarks(int argc, char** argv, RecordingReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace veyra::bench
