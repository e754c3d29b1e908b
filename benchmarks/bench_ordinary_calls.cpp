// The rows of the ordinary-calls table test, each timed through the plug-in
// (exposer, Invoke, guards, Qt) against Qt's own call on the same data, from
// a host thread (as hosts call, and as the test calls) while the GUI thread
// runs the application's event loop, and on the GUI thread itself. From the
// host, Qt is driven the same way: a value's member called on the host
// thread, a member of an object that lives on the GUI thread through one
// blocking queued call. Goal per row, read on the host thread: at most twice
// Qt's time plus the plug-in's fixed cost of a call there (a trivial member
// of the same kind against Qt's). A row the guards refuse prints "refused"
// and the refusal's words.
#include <benchmark/benchmark.h>

#include <QtCore/QRegExp>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/wrappers_ordinary/ordinary_data.h"
#include "bench_ratios.h"
#include "host_paths/host_paths.h"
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

// The host's part in a result of a type the plug-in has no exposer of (a
// list of items): handed back in an exposer of the factory's, as a host's
// notificator does.
class Carrier : public IWrapperNotificator {
public:
    STDMETHODIMP QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateWrapper(void* instance, int, const WCHAR*, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL,
                               IDispatch** out) override
    {
        *out = Make(u"QString", instance).Detach();
        return *out ? S_OK : E_FAIL;
    }
};

void CarryResults()
{
    static Carrier carrier;
    CComPtr<IkvQtDispatchNotificator> n;
    benchplugin::Manager()->QueryInterface(__uuidof(IkvQtDispatchNotificator), reinterpret_cast<void**>(&n));
    n->SetDispatchNotificator(&carrier);
}

// What a call through the plug-in answered: its HRESULT (a refusal's scode)
// and a refusal's words.
struct Answer {
    HRESULT hr = S_OK;
    std::string why;
};

// One call through the plug-in. Result exposers are released, and the heap
// copy a result holds freed by `free` (as a host gives it back), where given.
using Free = void (*)(VARIANT&);
Answer Invoke(IDispatch* d, const char16_t* name, std::vector<VARIANT> args, Free free = nullptr)
{
    std::reverse(args.begin(), args.end());
    DISPPARAMS params = {args.data(), nullptr, UINT(args.size()), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep = {};
    Answer answer;
    answer.hr = d->Invoke(benchplugin::IdOf(d, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                          &result, &excep, nullptr);
    if (answer.hr == DISP_E_EXCEPTION) {
        answer.hr = excep.scode;
        if (excep.bstrDescription)
            answer.why = QString::fromUtf16(excep.bstrDescription, int(SysStringLen(excep.bstrDescription))).toStdString();
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
    }
    if (free && result.vt == VT_DISPATCH && result.pdispVal) free(result);
    VariantClear(&result);
    return answer;
}

// Where a row's object lives: a value (Qt called on the caller's thread) or
// a QObject of the GUI thread (Qt reached from a host thread by a queued call).
enum class Lives { Value, OnGui };

// A row: what the plug-in call and Qt's call share, made once. Where the
// plug-in's side makes a second call, Qt's makes its second (`qtThen`) as a
// call of its own: from a host the application's loop runs between the two
// (a layout, a paint) both ways.
struct Row {
    const char* name;
    Lives lives;
    std::function<Answer()> plugin;
    std::function<void()> qt;
    std::function<void()> qtThen = nullptr;
};

// The threads a row is timed from, as the suffixes of its runs.
const char* const kThreads[] = {"host", "gui"};

// Refusals by run ("<row>/<thread>"): their words.
std::map<std::string, std::string>& Refusals()
{
    static std::map<std::string, std::string> refusals;
    return refusals;
}

// The rows' data, deleted by main while the application lives.
std::vector<std::shared_ptr<void>>& Kept()
{
    static std::vector<std::shared_ptr<void>> kept;
    return kept;
}

template <class T>
T* Keep(T* p)
{
    Kept().emplace_back(p, [](void* q) { delete static_cast<T*>(q); });
    return p;
}

QString* Text(const QString& s) { return Keep(new QString(s)); }

// The rows of the fixed cost, by Lives.
const char* const kFixed[] = {"fixed: QString_isEmpty", "fixed: QWidget_isVisible"};

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    // Texts.
    QString* log = Text(ordinary::Log(10000));
    for (const char* pattern : {"[0-9]+ items", "error.*reset", "[a-z]+ing", "\\d+ items"}) {
        auto* rx = Keep(new QRegExp(pattern));
        CComPtr<IDispatch> s = Make(u"QString", log), r = Make(u"QRegExp", rx);
        rows.push_back({Keep(new std::string(std::string("contains ") + pattern))->c_str(), Lives::Value,
                        [s, r] { return Invoke(s, u"QString_contains_4", {Object(r)}); },
                        [log, pattern] { benchmark::DoNotOptimize(log->contains(QRegExp(pattern))); }});
    }
    QString* big = Text(ordinary::Log(1000000));
    QString* excerpt = Text(big->mid(700000, 300));
    {
        CComPtr<IDispatch> s = Make(u"QString", big), e = Make(u"QString", excerpt);
        rows.push_back({"indexOf 300 in 1e6", Lives::Value, [s, e] { return Invoke(s, u"QString_indexOf_2", {Object(e), Int(0), I4(1)}); },
                        [big, excerpt] { benchmark::DoNotOptimize(big->indexOf(*excerpt)); }});
    }
    {
        // The last error line of the log: found at once near the end.
        auto* rx = Keep(new QRegExp("error.*reset", Qt::CaseInsensitive));
        CComPtr<IDispatch> s = Make(u"QString", big), r = Make(u"QRegExp", rx);
        rows.push_back({"lastIndexOf error.*reset 1e6", Lives::Value, [s, r] { return Invoke(s, u"QString_lastIndexOf", {Object(r), Int(-1)}); },
                        [big] { benchmark::DoNotOptimize(big->lastIndexOf(QRegExp("error.*reset", Qt::CaseInsensitive))); }});
    }
    {
        // A pattern of a million characters, nearly all atoms: its guard reads it whole (and refuses it: its states).
        auto* rx = Keep(new QRegExp);
        CComPtr<IDispatch> r = Make(u"QRegExp", rx), p = Make(u"QString", big);
        rows.push_back({"setPattern 1e6 atoms", Lives::Value, [r, p] { return Invoke(r, u"QRegExp_setPattern", {Object(p)}); },
                        [rx, big] { rx->setPattern(*big); }});
    }
    {
        QString* split = Text(ordinary::Log(1048575));
        auto* rx = Keep(new QRegExp("\\n"));
        CComPtr<IDispatch> s = Make(u"QString", split), r = Make(u"QRegExp", rx);
        rows.push_back({"split 1048575 at \\n", Lives::Value, [s, r] { return Invoke(s, u"QString_split", {Object(r), I4(0)}, benchplugin::FreeResult<QStringList>); },
                        [split] { benchmark::DoNotOptimize(split->split(QRegExp("\\n")).size()); }});
    }
    // Item searches.
    {
        auto* table = Keep(new QTableWidget);
        ordinary::FillTable(*table, 1000, 10);
        auto* flags = Keep(new int(Qt::MatchWildcard));
        QString* text = Text("item 5*");
        CComPtr<IDispatch> t = Make(u"QTableWidget", table), f = Make(u"QFlags<enum Qt::ItemFlag>", flags),
                           x = Make(u"QString", text);
        rows.push_back({"table findItems 1000x10", Lives::OnGui, [t, x, f] { return Invoke(t, u"QTableWidget_findItems", {Object(x), Object(f)},
                                                                                          benchplugin::FreeResult<QList<QTableWidgetItem*>>); },
                        [table] { benchmark::DoNotOptimize(table->findItems("item 5*", Qt::MatchWildcard).size()); }});
        auto* list = Keep(new QListWidget);
        ordinary::FillList(*list, 100000);
        CComPtr<IDispatch> l = Make(u"QListWidget", list);
        rows.push_back({"list findItems 100000", Lives::OnGui, [l, x, f] { return Invoke(l, u"QListWidget_findItems", {Object(x), Object(f)},
                                                                                        benchplugin::FreeResult<QList<QListWidgetItem*>>); },
                        [list] { benchmark::DoNotOptimize(list->findItems("item 5*", Qt::MatchWildcard).size()); }});
    }
    // Widgets.
    {
        auto* window = Keep(new QWidget);
        auto* layout = new QVBoxLayout(window);
        auto* label = new QLabel;
        label->setWordWrap(true);
        layout->addWidget(label);
        window->resize(800, 600);
        window->show();
        // A new text at each call, as a status label gets (Qt keeps a text the label has at once): each side
        // takes its two texts in turn, none the other side's.
        QString* prose[4];
        for (int i = 0; i < 4; ++i) prose[i] = Text(ordinary::Prose(896) + QStringLiteral(" #%1.").arg(i));
        CComPtr<IDispatch> l = Make(u"QLabel", label), p0 = Make(u"QString", prose[0]), p1 = Make(u"QString", prose[1]);
        rows.push_back({"label setText 900 wrapped", Lives::OnGui,
                        [l, p0, p1, turn = 0]() mutable { return Invoke(l, u"QLabel_setText", {Object(++turn % 2 ? p0 : p1)}); },
                        [label, q0 = prose[2], q1 = prose[3], turn = 0]() mutable { label->setText(*(++turn % 2 ? q0 : q1)); }});
    }
    {
        auto* tabs = Keep(new QTabWidget);
        tabs->addTab(new QLabel("summary"), "Summary");
        auto* edit = new QTextEdit;
        tabs->addTab(edit, "Log");
        tabs->show();
        CComPtr<IDispatch> e = Make(u"QTextEdit", edit), t = Make(u"QString", big);
        rows.push_back({"setPlainText 1e6 unshown tab", Lives::OnGui, [e, t] { return Invoke(e, u"QTextEdit_setPlainText", {Object(t)}); },
                        [edit, big] { edit->setPlainText(*big); }});
        auto* shown = Keep(new QTextEdit);
        shown->show();
        QString* blob = Text(ordinary::Blob(40000));
        CComPtr<IDispatch> s = Make(u"QTextEdit", shown), b = Make(u"QString", blob);
        rows.push_back({"setPlainText 40000 run", Lives::OnGui, [s, b] { return Invoke(s, u"QTextEdit_setPlainText", {Object(b)}); },
                        [shown, blob] { shown->setPlainText(*blob); }});
    }
    {
        auto* window = Keep(new QMainWindow);
        window->setCentralWidget(new QLabel("status"));
        window->resize(1600, 1000);
        window->show();
        auto* big72 = Keep(new QFont(window->font()));
        big72->setPointSize(72);
        auto* small = Keep(new QFont(window->font()));
        CComPtr<IDispatch> w = Make(u"QMainWindow", window), f72 = Make(u"QFont", big72), f = Make(u"QFont", small);
        // Each run sets the large font and the ordinary one back: twice Qt's work both ways.
        rows.push_back({"setFont 72pt and back", Lives::OnGui, [w, f72, f] {
                            Answer a = Invoke(w, u"QWidget_setFont_2", {Object(f72)});
                            Invoke(w, u"QWidget_setFont_2", {Object(f)});
                            return a;
                        },
                        [window, big72] { window->setFont(*big72); }, [window, small] { window->setFont(*small); }});
    }
    {
        auto* edit = Keep(new QLineEdit);
        QString* text = Text(ordinary::Blob(32768));
        CComPtr<IDispatch> e = Make(u"QLineEdit", edit), t = Make(u"QString", text);
        rows.push_back({"lineEdit setText 32768", Lives::OnGui, [e, t] { return Invoke(e, u"QLineEdit_setText", {Object(t)}); },
                        [edit, text] { edit->setText(*text); }});
    }
    // The fixed cost of a call of each kind: a trivial member against Qt's call made the same way.
    {
        QString* empty = Text(QString());
        CComPtr<IDispatch> s = Make(u"QString", empty);
        rows.push_back({kFixed[int(Lives::Value)], Lives::Value, [s] { return Invoke(s, u"QString_isEmpty", {}); },
                        [empty] { benchmark::DoNotOptimize(empty->isEmpty()); }});
        auto* widget = Keep(new QWidget);
        CComPtr<IDispatch> w = Make(u"QWidget", widget);
        rows.push_back({kFixed[int(Lives::OnGui)], Lives::OnGui, [w] { return Invoke(w, u"QWidget_isVisible", {}); },
                        [widget] { benchmark::DoNotOptimize(widget->isVisible()); }});
    }
    return rows;
}

std::vector<Row>& TheRows()
{
    static std::vector<Row> rows = Rows();
    return rows;
}

// Each row from each thread: the plug-in's call and Qt's in turn, each timed
// on its own (counters "project" and "qt"), in real time (a host's call waits
// for the GUI thread).
void Register()
{
    for (const Row& row : TheRows()) {
        for (const char* thread : kThreads) {
            const std::string run = std::string(row.name) + "/" + thread;
            const bool host = thread == kThreads[0];
            benchmark::RegisterBenchmark(run.c_str(), [&row, run, host](benchmark::State& state) {
                Answer answer;
                // On the GUI thread a call's layout runs at the next event, before anything else is served: what
                // the user meets is the call and that layout, on both sides (from a host thread the loop runs it),
                // with what the layout leaves to delete (a main window's animations).
                const auto laidOut = [host] {
                    if (host) return;
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                };
                const auto plugin = [&](int) {
                    answer = row.plugin();
                    laidOut();
                    return true;
                };
                const auto qt = [&](int) {
                    for (const std::function<void()>* call : {&row.qt, &row.qtThen}) {
                        if (!*call) continue;
                        if (host && row.lives == Lives::OnGui) host_paths::QtCall(qApp, *call);
                        else (*call)();
                    }
                    laidOut();
                    return true;
                };
                if (host) host_paths::InTurn(state, 1, plugin, qt);
                else host_paths::OnGuiThread([&] { host_paths::InTurn(state, 1, plugin, qt); });
                if (FAILED(answer.hr)) Refusals()[run] = answer.why;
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
    // Rows show windows of their own: the loop runs on.
    app.setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CarryResults();
    Register();
    benchratio::RatioReporter reporter;
    host_paths::RunOnAHostThread(app, &reporter);
    // ns per call of a run's plug-in or Qt side; negative where it did not run.
    const auto ns = [&](const std::string& run, const char* side) {
        const double v = reporter.Counter(run + "/real_time", side);
        return std::isnan(v) ? -1.0 : v;
    };
    std::printf("\n%-30s %37s   %37s\n", "", "---------- host thread ----------", "----------- GUI thread ----------");
    std::printf("%-30s", "row");
    for (int t = 0; t < 2; ++t) std::printf(" %11s %9s %9s %7s ", "plug-in us", "Qt us", "goal us", "");
    std::printf("\n");
    for (const Row& row : TheRows()) {
        if (ns(std::string(row.name) + "/host", "project") < 0 && ns(std::string(row.name) + "/gui", "project") < 0)
            continue;  // filtered out of this run
        std::printf("%-30s", row.name);
        for (const char* thread : kThreads) {
            const std::string run = std::string(row.name) + "/" + thread;
            const std::string fixedRun = std::string(kFixed[int(row.lives)]) + "/" + thread;
            const double p = ns(run, "project"), q = ns(run, "qt");
            if (p < 0 || q < 0) {
                std::printf(" %11s %9s %9s %7s ", "-", "-", "-", "");
                continue;
            }
            const double fixed = std::max(0.0, ns(fixedRun, "project") - ns(fixedRun, "qt"));
            const double goal = 2 * q + fixed;
            const char* verdict = Refusals().count(run) ? "refused" : p <= goal ? "met" : "MISSED";
            std::printf(" %11.1f %9.1f %9.1f %-7s ", p / 1e3, q / 1e3, goal / 1e3, verdict);
        }
        std::printf("\n");
    }
    for (const auto& [run, why] : Refusals()) std::printf("refused %s: %s\n", run.c_str(), why.c_str());
    // Exposers released and widgets deleted while the application lives.
    TheRows().clear();
    Kept().clear();
    return 0;
}
