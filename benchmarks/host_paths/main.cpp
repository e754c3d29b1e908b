// Runs the registered benchmarks on a host thread and closes with a table of
// project/Qt ratios for the pairs the benchmark files declared.
#include "host_paths.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace host_paths {
namespace {

struct PairRow {
    std::string row, project, qt;
    double goal;
    std::string projectLess, qtLess;  // empty: nothing taken away
};
std::vector<PairRow>& Pairs()
{
    static std::vector<PairRow> pairs;
    return pairs;
}

struct LimitRow {
    std::string row, project;
    double ns;
};
std::vector<LimitRow>& Limits()
{
    static std::vector<LimitRow> limits;
    return limits;
}

QWidget* g_mainWindow = nullptr;

// The console output plus each run's time per iteration in ns: real time for
// runs measured in real time (waits between threads), else CPU time of the
// thread that ran the loop (the machine may be loaded).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool real = run.benchmark_name().find("real_time") != std::string::npos ||
                              run.benchmark_name().find("manual_time") != std::string::npos;
            const double time = real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            const double ns = time / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            nanoseconds_[run.benchmark_name()] = ns;
            // With repetitions reported as aggregates only, the pair's row is its median.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median)
                nanoseconds_[run.run_name.str()] = ns;
            // Counters of times a run took itself (InTurn), in ns.
            for (const auto& [name, counter] : run.counters) {
                nanoseconds_[run.benchmark_name() + "#" + name] = counter.value;
                if (median)
                    nanoseconds_[run.run_name.str() + "#" + name] = counter.value;
            }
        }
    }

    void PrintRatios() const
    {
        std::printf("\n%-44s %14s %14s %8s %6s\n", "path", "project (ns)", "Qt (ns)", "ratio", "goal");
        for (const PairRow& pair : Pairs()) {
            double project = 0, qt = 0, projectLess = 0, qtLess = 0;
            if (!Find(pair.project, project) || !Find(pair.qt, qt) || !Find(pair.projectLess, projectLess) ||
                !Find(pair.qtLess, qtLess))
                continue;  // filtered out of this run
            project -= projectLess;
            qt -= qtLess;
            const double ratio = project / qt;
            if (pair.goal <= 0) {
                std::printf("%-44s %14.0f %14.0f %8.2f %6s\n", pair.row.c_str(), project, qt, ratio, "-");
                continue;
            }
            std::printf("%-44s %14.0f %14.0f %8.2f %6.2f %s\n", pair.row.c_str(), project, qt, ratio, pair.goal,
                        ratio <= pair.goal ? "met" : "MISSED");
        }
        bool header = false;
        for (const LimitRow& limit : Limits()) {
            auto project = nanoseconds_.find(limit.project);
            if (project == nanoseconds_.end())
                continue;
            if (!header) {
                std::printf("\n%-59s %14s %14s\n", "path", "project (ns)", "goal (ns)");
                header = true;
            }
            std::printf("%-59s %14.0f %14.0f %s\n", limit.row.c_str(), project->second, limit.ns,
                        project->second <= limit.ns ? "met" : "MISSED");
        }
    }

private:
    // A run's time; an empty name is none (0).
    bool Find(const std::string& run, double& ns) const
    {
        if (run.empty()) return true;
        const auto found = nanoseconds_.find(run);
        if (found == nanoseconds_.end()) return false;
        ns = found->second;
        return true;
    }
    std::map<std::string, double> nanoseconds_;
};

}  // namespace

QWidget* MainWindow() { return g_mainWindow; }

Pair::Pair(const char* row, const char* project, const char* qt, double goal, const char* projectLess,
           const char* qtLess)
{
    Pairs().push_back({row, project, qt, goal, projectLess ? projectLess : "", qtLess ? qtLess : ""});
}

Limit::Limit(const char* row, const char* project, double ns) { Limits().push_back({row, project, ns}); }

}  // namespace host_paths

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Rows show windows of their own and close them: the loop runs on.
    app.setQuitOnLastWindowClosed(false);
    QWidget window;
    window.winId();  // a native window: the executor's target
    host_paths::g_mainWindow = &window;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    host_paths::RatioReporter reporter;
    host_paths::RunOnAHostThread(app, &reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
