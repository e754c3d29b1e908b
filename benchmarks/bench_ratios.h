// A benchmark main that prints, after the run, the ratio of each pair of
// rows measured in it (the median when --benchmark_repetitions is given).
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

namespace benchratio {

// A row of the closing table; `goal` is the largest acceptable ratio, 0 for
// a row without one.
struct Pair {
    const char* row;
    const char* project;
    const char* baseline;
    double goal = 0;
};

// A row of the closing table of absolute goals: a counter of a run (its
// median with repetitions) at most `most`.
struct Limit {
    const char* row;
    const char* run;
    const char* counter;
    double most;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const double t = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians_[name] = t;
                for (const auto& [counter, value] : r.counters) counterMedians_[name][counter] = value;
            } else if (r.run_type == Run::RT_Iteration) {
                ns_[name] = t;
                for (const auto& [counter, value] : r.counters) counters_[name][counter] = value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Nanoseconds of a row; negative when it did not run.
    double Ns(const std::string& name) const
    {
        if (const auto it = medians_.find(name); it != medians_.end()) return it->second;
        if (const auto it = ns_.find(name); it != ns_.end()) return it->second;
        return -1;
    }

    // A counter of a run; NaN when it did not run.
    double Counter(const std::string& name, const std::string& counter) const
    {
        for (const auto* table : {&counterMedians_, &counters_})
            if (const auto run = table->find(name); run != table->end())
                if (const auto it = run->second.find(counter); it != run->second.end()) return it->second;
        return std::nan("");
    }

private:
    std::map<std::string, double> ns_, medians_;
    std::map<std::string, std::map<std::string, double>> counters_, counterMedians_;
};

// Pairs are printed as ratios; differences (optional) as project minus
// baseline in nanoseconds, the cost of what the project row adds.
inline int RunWithRatios(int argc, char** argv, std::initializer_list<Pair> pairs,
                         std::initializer_list<Pair> differences = {}, std::initializer_list<Limit> limits = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-62s %12s %12s %8s %6s\n", "pair", "project ns", "baseline ns", "ratio", "goal");
    for (const Pair& p : pairs) {
        const double a = reporter.Ns(p.project), b = reporter.Ns(p.baseline);
        if (a < 0 || b <= 0) continue;
        const double ratio = a / b;
        if (p.goal <= 0)
            std::printf("%-62s %12.1f %12.1f %8.2f %6s\n", p.row, a, b, ratio, "-");
        else
            std::printf("%-62s %12.1f %12.1f %8.2f %6.2f %s\n", p.row, a, b, ratio, p.goal,
                        ratio <= p.goal ? "met" : "MISSED");
    }
    if (differences.size()) std::printf("\n%-70s %12s\n", "difference", "ns");
    for (const Pair& p : differences) {
        const double a = reporter.Ns(p.project), b = reporter.Ns(p.baseline);
        if (a < 0 || b < 0) continue;
        std::printf("%-70s %12.1f\n", p.row, a - b);
    }
    if (limits.size()) std::printf("\n%-62s %12s %12s %8s\n", "limit", "counter", "measured", "goal");
    for (const Limit& l : limits) {
        const double value = reporter.Counter(l.run, l.counter);
        if (std::isnan(value)) continue;
        std::printf("%-62s %12s %12.4g %8.4g %s\n", l.row, l.counter, value, l.most, value <= l.most ? "met" : "MISSED");
    }
    return 0;
}

#ifdef QT_WIDGETS_LIB
// RunWithRatios in an application object on the offscreen platform: widgets
// need one, as in the application under test.
inline int RunInApplication(int argc, char** argv, std::initializer_list<Pair> pairs,
                            std::initializer_list<Pair> differences = {}, std::initializer_list<Limit> limits = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    return RunWithRatios(argc, argv, pairs, differences, limits);
}
#endif

}  // namespace benchratio
