// Members of values that grow: each called through the plug-in (exposer,
// Invoke, arguments, guards, Qt, the result's copy and exposer) against Qt's
// own call on the same data, at a small and a large size. What the plug-in
// adds (its share: plug-in less Qt) must not grow with the value: the goal
// of each large row is at most twice Qt's time plus the member's fixed cost,
// its share at the small size. Times are per call.
#include <benchmark/benchmark.h>

#include <QtCore/QList>
#include <QtCore/QVector>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <QtGui/QRegion>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_ratios.h"
#include "wrappers_plugin.h"

namespace {

using benchplugin::I4;
using benchplugin::Int;
using benchplugin::Object;

CComPtr<IDispatch> Make(const char16_t* type, void* instance)
{
    CComPtr<IDispatch> d;
    benchplugin::Manager()->CreateWrapperByTypeName(type, instance, &d);
    return d;
}

// One call through the plug-in; a result exposer's copy is freed by `free`
// (as a host gives it back). Whether the call succeeded.
using Free = void (*)(VARIANT&);
bool Invoke(IDispatch* d, DISPID id, std::vector<VARIANT> args, Free free = nullptr, VARIANT* kept = nullptr)
{
    std::reverse(args.begin(), args.end());
    DISPPARAMS params = {args.data(), nullptr, UINT(args.size()), 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    if (kept) {
        *kept = result;
        return SUCCEEDED(hr);
    }
    if (free && result.vt == VT_DISPATCH && result.pdispVal) free(result);
    VariantClear(&result);
    return SUCCEEDED(hr);
}

// A region of n rectangles: n cells of a checkerboard, none touching another.
QRegion Checkerboard(int n)
{
    QVector<QRect> cells;
    const int side = int(std::ceil(std::sqrt(2.0 * n)));
    for (int i = 0; cells.size() < n; ++i) {
        const int row = i / side, column = i % side;
        if ((row + column) % 2 == 0) cells.push_back(QRect(column * 4, row * 4, 4, 4));
    }
    QRegion r;
    r.setRects(cells.constData(), cells.size());
    return r;
}

QPolygonF Polygon(int n)
{
    QPolygonF p;
    p.reserve(n);
    for (int i = 0; i < n; ++i) p.append(QPointF(i % 1000, i / 1000 + (i % 2)));
    return p;
}

// A case at one size: the plug-in's call and Qt's, each a step; `reset`
// (untimed) puts back what a step changed, before each step of either side.
struct Sides {
    std::vector<std::shared_ptr<void>> data;  // what the steps use, gone after the exposers
    std::function<bool()> plugin;
    std::function<void()> qt;
    std::function<void()> reset = nullptr;
};

struct Case {
    const char* name;
    int small, large;
    std::function<Sides(int n)> make;
    bool callsPerSize = false;  // a step makes n calls (else one): the table shows one call
};

template <class T>
std::shared_ptr<T> Keep(std::vector<std::shared_ptr<void>>& data, T* value)
{
    std::shared_ptr<T> held(value);
    data.push_back(held);
    return held;
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // A region united with a rectangle it already holds: Qt answers the region itself at once.
    cases.push_back({"QRegion_united", 16, 17717, [](int n) {
                         Sides s;
                         auto region = Keep(s.data, new QRegion(Checkerboard(n)));
                         auto cell = Keep(s.data, new QRegion(region->begin()[0]));
                         CComPtr<IDispatch> r = Make(u"QRegion", region.get()), c = Make(u"QRegion", cell.get());
                         const DISPID id = benchplugin::IdOf(r, u"QRegion_united");
                         s.plugin = [r, c, id] { return Invoke(r, id, {Object(c)}, benchplugin::FreeResult<QRegion>); };
                         s.qt = [region, cell] {
                             auto* united = new QRegion(region->united(*cell));
                             benchmark::DoNotOptimize(united);
                             delete united;
                         };
                         return s;
                     }});
    // A region built one rectangle at a time, each union on the last one's result (n unions a step).
    cases.push_back({"QRegion_united building", 10, 1000, [](int n) {
                         Sides s;
                         auto cells = Keep(s.data, new std::vector<QRegion>);
                         for (const QRect& cell : Checkerboard(n)) cells->push_back(QRegion(cell));
                         // Held by the plug-in's step alone: released before the cells go.
                         auto exposers = std::make_shared<std::vector<CComPtr<IDispatch>>>();
                         for (QRegion& cell : *cells) exposers->push_back(Make(u"QRegion", &cell));
                         auto empty = Keep(s.data, new QRegion);
                         CComPtr<IDispatch> start = Make(u"QRegion", empty.get());
                         const DISPID id = benchplugin::IdOf(start, u"QRegion_united");
                         s.plugin = [start, exposers, id] {
                             VARIANT last;
                             VariantInit(&last);
                             bool ok = true;
                             for (const CComPtr<IDispatch>& cell : *exposers) {
                                 VARIANT next;
                                 ok = Invoke(last.vt == VT_DISPATCH ? last.pdispVal : start.p, id, {Object(cell)}, nullptr,
                                             &next) && ok;
                                 if (last.vt == VT_DISPATCH) benchplugin::FreeResult<QRegion>(last);
                                 last = next;
                             }
                             if (last.vt == VT_DISPATCH) benchplugin::FreeResult<QRegion>(last);
                             return ok;
                         };
                         s.qt = [cells] {
                             auto* last = new QRegion;
                             for (const QRegion& cell : *cells) {
                                 auto* next = new QRegion(last->united(cell));
                                 delete last;
                                 last = next;
                             }
                             benchmark::DoNotOptimize(last);
                             delete last;
                         };
                         return s;
                     },
                     true});
    cases.push_back({"QVector_int__contains", 10, 1000000, [](int n) {
                         Sides s;
                         auto v = Keep(s.data, new QVector<int>(n, 1));
                         auto absent = Keep(s.data, new int(2));
                         CComPtr<IDispatch> d = Make(u"QVector<int>", v.get());
                         const DISPID id = benchplugin::IdOf(d, u"QVector_int__contains");
                         VARIANT a;
                         VariantInit(&a);
                         a.vt = VT_INT | VT_BYREF;
                         a.pintVal = absent.get();
                         s.plugin = [d, id, a] { return Invoke(d, id, {a}); };
                         s.qt = [v, absent] { benchmark::DoNotOptimize(v->contains(*absent)); };
                         return s;
                     }});
    cases.push_back({"QVector_int__fill", 10, 1000000, [](int n) {
                         Sides s;
                         auto v = Keep(s.data, new QVector<int>(n, 1));
                         auto value = Keep(s.data, new int(3));
                         CComPtr<IDispatch> d = Make(u"QVector<int>", v.get());
                         const DISPID id = benchplugin::IdOf(d, u"QVector_int__fill");
                         VARIANT a;
                         VariantInit(&a);
                         a.vt = VT_INT | VT_BYREF;
                         a.pintVal = value.get();
                         s.plugin = [d, id, a] { return Invoke(d, id, {a, Int(-1)}, benchplugin::FreeResult<QVector<int>>); };
                         // Qt's fill answers the vector itself; the plug-in hands out a copy of it.
                         s.qt = [v, value] {
                             auto* copy = new QVector<int>(v->fill(*value, -1));
                             benchmark::DoNotOptimize(copy);
                             delete copy;
                         };
                         return s;
                     }});
    cases.push_back({"QList_int__removeAll", 10, 1000000, [](int n) {
                         Sides s;
                         auto l = Keep(s.data, new QList<int>);
                         l->reserve(n);
                         for (int i = 0; i < n; ++i) l->append(1);
                         auto absent = Keep(s.data, new int(2));
                         CComPtr<IDispatch> d = Make(u"QList<int>", l.get());
                         const DISPID id = benchplugin::IdOf(d, u"QList_int__removeAll");
                         VARIANT a;
                         VariantInit(&a);
                         a.vt = VT_INT | VT_BYREF;
                         a.pintVal = absent.get();
                         s.plugin = [d, id, a] { return Invoke(d, id, {a}); };
                         s.qt = [l, absent] { benchmark::DoNotOptimize(l->removeAll(*absent)); };
                         return s;
                     }});
    cases.push_back({"QPainterPath_addPolygon", 10, 100000, [](int n) {
                         Sides s;
                         auto path = Keep(s.data, new QPainterPath);
                         auto polygon = Keep(s.data, new QPolygonF(Polygon(n)));
                         CComPtr<IDispatch> d = Make(u"QPainterPath", path.get()), p = Make(u"QPolygonF", polygon.get());
                         const DISPID id = benchplugin::IdOf(d, u"QPainterPath_addPolygon");
                         s.plugin = [d, p, id] { return Invoke(d, id, {Object(p)}); };
                         s.qt = [path, polygon] { path->addPolygon(*polygon); };
                         s.reset = [path] { *path = QPainterPath(); };
                         return s;
                     }});
    return cases;
}

std::vector<Case>& TheCases()
{
    static std::vector<Case> cases = Cases();
    return cases;
}

std::string RunName(const Case& c, int n) { return std::string(c.name) + "/" + std::to_string(n); }

// Each case at each size: the plug-in's step and Qt's in turn (the first of
// the two alternating, so that both meet the same moments of a loaded
// machine), each timed on its own: counters "project" and "qt", ns a step.
void Register()
{
    for (const Case& c : TheCases()) {
        for (const int n : {c.small, c.large}) {
            benchmark::RegisterBenchmark(RunName(c, n).c_str(), [&c, n](benchmark::State& state) {
                Sides s = c.make(n);
                using Clock = std::chrono::steady_clock;
                Clock::duration pluginTime{}, qtTime{};
                bool ok = true;
                unsigned turn = 0;
                const auto timed = [&](Clock::duration& total, auto&& step) {
                    if (s.reset) s.reset();
                    const Clock::time_point start = Clock::now();
                    step();
                    total += Clock::now() - start;
                };
                for (auto _ : state) {
                    const auto plugin = [&] { ok = s.plugin() && ok; };
                    if (++turn % 2) {
                        timed(pluginTime, plugin);
                        timed(qtTime, s.qt);
                    } else {
                        timed(qtTime, s.qt);
                        timed(pluginTime, plugin);
                    }
                }
                if (!ok) state.SkipWithError("the plug-in's call failed");
                using std::chrono::duration;
                state.counters["project"] = benchmark::Counter(duration<double, std::nano>(pluginTime).count(),
                                                               benchmark::Counter::kAvgIterations);
                state.counters["qt"] = benchmark::Counter(duration<double, std::nano>(qtTime).count(),
                                                          benchmark::Counter::kAvgIterations);
            })->Unit(benchmark::kMicrosecond)->UseRealTime();
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Register();
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // us a call of a case's run at size n, a side's; negative where it did not run
    const auto us = [&](const Case& c, int n, const char* side) {
        const double v = reporter.Counter(RunName(c, n) + "/real_time", side);
        return std::isnan(v) ? -1.0 : v / 1e3 / (c.callsPerSize ? n : 1);
    };
    std::printf("\n%-26s %8s %12s %10s %10s %10s %7s\n", "member", "size", "plug-in us", "Qt us", "share us", "goal us",
                "");
    for (const Case& c : TheCases()) {
        const double ps = us(c, c.small, "project"), qs = us(c, c.small, "qt"), pl = us(c, c.large, "project"),
                     ql = us(c, c.large, "qt");
        if (ps < 0 || pl < 0) continue;  // filtered out of this run
        const double fixed = std::max(0.0, ps - qs);
        std::printf("%-26s %8d %12.2f %10.2f %10.2f %10s %7s\n", c.name, c.small, ps, qs, ps - qs, "-", "");
        const double goal = 2 * ql + fixed;
        std::printf("%-26s %8d %12.2f %10.2f %10.2f %10.2f %-7s\n", c.name, c.large, pl, ql, pl - ql, goal,
                    pl <= goal ? "met" : "MISSED");
    }
    return 0;
}
