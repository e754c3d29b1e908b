// The rows of the ordinary-calls table test, each timed through the plug-in
// (exposer, Invoke, guards, Qt) against Qt's own call on the same data. Goal
// per row: at most twice Qt's time plus the plug-in's fixed cost of a call
// (a trivial member against its direct call). A row the guards refuse prints
// "refused".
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

#include <cstdio>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/wrappers_ordinary/ordinary_data.h"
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

// One call through the plug-in: its HRESULT (a refusal's scode). Result
// exposers are released; heap copies they hold are left to the run.
HRESULT Invoke(IDispatch* d, const char16_t* name, std::vector<VARIANT> args)
{
    std::reverse(args.begin(), args.end());
    DISPPARAMS params = {args.data(), nullptr, UINT(args.size()), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep = {};
    HRESULT hr = d->Invoke(benchplugin::IdOf(d, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                           &result, &excep, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        hr = excep.scode;
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
    }
    VariantClear(&result);
    return hr;
}

// A row: what the plug-in call and Qt's call share, made once.
struct Row {
    const char* name;
    std::function<HRESULT()> plugin;
    std::function<void()> qt;
};

std::map<std::string, HRESULT>& Refusals()
{
    static std::map<std::string, HRESULT> refusals;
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

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    // Texts.
    QString* log = Text(ordinary::Log(10000));
    for (const char* pattern : {"[0-9]+ items", "error.*reset", "[a-z]+ing", "\\d+ items"}) {
        auto* rx = Keep(new QRegExp(pattern));
        CComPtr<IDispatch> s = Make(u"QString", log), r = Make(u"QRegExp", rx);
        rows.push_back({Keep(new std::string(std::string("contains ") + pattern))->c_str(),
                        [s, r] { return Invoke(s, u"QString_contains_4", {Object(r)}); },
                        [log, pattern] { benchmark::DoNotOptimize(log->contains(QRegExp(pattern))); }});
    }
    QString* big = Text(ordinary::Log(1000000));
    QString* excerpt = Text(big->mid(700000, 300));
    {
        CComPtr<IDispatch> s = Make(u"QString", big), e = Make(u"QString", excerpt);
        rows.push_back({"indexOf 300 in 1e6", [s, e] { return Invoke(s, u"QString_indexOf_2", {Object(e), Int(0), I4(1)}); },
                        [big, excerpt] { benchmark::DoNotOptimize(big->indexOf(*excerpt)); }});
    }
    {
        // A pattern of a million characters, nearly all atoms: its guard reads it whole (and refuses it: its states).
        auto* rx = Keep(new QRegExp);
        CComPtr<IDispatch> r = Make(u"QRegExp", rx), p = Make(u"QString", big);
        rows.push_back({"setPattern 1e6 atoms", [r, p] { return Invoke(r, u"QRegExp_setPattern", {Object(p)}); },
                        [rx, big] { rx->setPattern(*big); }});
    }
    {
        QString* split = Text(ordinary::Log(1048575));
        auto* rx = Keep(new QRegExp("\\n"));
        CComPtr<IDispatch> s = Make(u"QString", split), r = Make(u"QRegExp", rx);
        rows.push_back({"split 1048575 at \\n", [s, r] { return Invoke(s, u"QString_split", {Object(r), I4(0)}); },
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
        rows.push_back({"table findItems 1000x10", [t, x, f] { return Invoke(t, u"QTableWidget_findItems", {Object(x), Object(f)}); },
                        [table] { benchmark::DoNotOptimize(table->findItems("item 5*", Qt::MatchWildcard).size()); }});
        auto* list = Keep(new QListWidget);
        ordinary::FillList(*list, 100000);
        CComPtr<IDispatch> l = Make(u"QListWidget", list);
        rows.push_back({"list findItems 100000", [l, x, f] { return Invoke(l, u"QListWidget_findItems", {Object(x), Object(f)}); },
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
        QString* prose = Text(ordinary::Prose(900));
        CComPtr<IDispatch> l = Make(u"QLabel", label), p = Make(u"QString", prose);
        rows.push_back({"label setText 900 wrapped", [l, p] { return Invoke(l, u"QLabel_setText", {Object(p)}); },
                        [label, prose] { label->setText(*prose); }});
    }
    {
        auto* tabs = Keep(new QTabWidget);
        tabs->addTab(new QLabel("summary"), "Summary");
        auto* edit = new QTextEdit;
        tabs->addTab(edit, "Log");
        tabs->show();
        CComPtr<IDispatch> e = Make(u"QTextEdit", edit), t = Make(u"QString", big);
        rows.push_back({"setPlainText 1e6 unshown tab", [e, t] { return Invoke(e, u"QTextEdit_setPlainText", {Object(t)}); },
                        [edit, big] { edit->setPlainText(*big); }});
        auto* shown = Keep(new QTextEdit);
        shown->show();
        QString* blob = Text(ordinary::Blob(40000));
        CComPtr<IDispatch> s = Make(u"QTextEdit", shown), b = Make(u"QString", blob);
        rows.push_back({"setPlainText 40000 run", [s, b] { return Invoke(s, u"QTextEdit_setPlainText", {Object(b)}); },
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
        rows.push_back({"setFont 72pt and back", [w, f72, f] {
                            const HRESULT hr = Invoke(w, u"QWidget_setFont_2", {Object(f72)});
                            Invoke(w, u"QWidget_setFont_2", {Object(f)});
                            return hr;
                        },
                        [window, big72, small] {
                            window->setFont(*big72);
                            window->setFont(*small);
                        }});
    }
    {
        auto* edit = Keep(new QLineEdit);
        QString* text = Text(ordinary::Blob(32768));
        CComPtr<IDispatch> e = Make(u"QLineEdit", edit), t = Make(u"QString", text);
        rows.push_back({"lineEdit setText 32768", [e, t] { return Invoke(e, u"QLineEdit_setText", {Object(t)}); },
                        [edit, text] { edit->setText(*text); }});
    }
    // The fixed cost of a call: a trivial member against its direct call.
    {
        QString* empty = Text(QString());
        CComPtr<IDispatch> s = Make(u"QString", empty);
        rows.push_back({"fixed: QString_isEmpty", [s] { return Invoke(s, u"QString_isEmpty", {}); },
                        [empty] { benchmark::DoNotOptimize(empty->isEmpty()); }});
    }
    return rows;
}

std::vector<Row>& TheRows()
{
    static std::vector<Row> rows = Rows();
    return rows;
}

void Register()
{
    for (const Row& row : TheRows()) {
        benchmark::RegisterBenchmark((std::string(row.name) + "/plugin").c_str(), [&row](benchmark::State& state) {
            HRESULT hr = S_OK;
            for (auto _ : state) hr = row.plugin();
            if (hr != S_OK) Refusals()[row.name] = hr;
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(row.name) + "/qt").c_str(), [&row](benchmark::State& state) {
            for (auto _ : state) row.qt();
        })->Unit(benchmark::kMicrosecond);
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
    const double fixed = reporter.Ns("fixed: QString_isEmpty/plugin") - reporter.Ns("fixed: QString_isEmpty/qt");
    std::printf("\n%-32s %14s %14s %14s %s\n", "row", "plug-in us", "Qt us", "goal us", "");
    for (const Row& row : TheRows()) {
        const std::string name = row.name;
        const double p = reporter.Ns(name + "/plugin"), q = reporter.Ns(name + "/qt");
        if (p < 0 || q < 0) continue;
        const double goal = 2 * q + fixed;
        const auto refused = Refusals().find(name);
        std::printf("%-32s %14.1f %14.1f %14.1f %s\n", name.c_str(), p / 1e3, q / 1e3, goal / 1e3,
                    refused != Refusals().end() ? "refused" : p <= goal ? "met" : "MISSED");
    }
    // Exposers released and widgets deleted while the application lives.
    TheRows().clear();
    Kept().clear();
    return 0;
}
