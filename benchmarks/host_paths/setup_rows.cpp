// Test data built through the members one call at a time from a host
// thread, the GUI thread running its event loop between two calls, beside
// Qt driven the same way: one blocking queued call at a time. Most of either
// row is Qt's own work between the calls (a shown list lays itself out
// again after each item); the ratio is the plug-in's share, at two sizes.
#include "host_paths.h"

#include "wrappers_plugin.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

using benchplugin::Int;
using benchplugin::Object;
using host_paths::OnGuiThread;
using host_paths::QtCall;

IWrappersManager* Wrappers() { return benchplugin::Manager(); }

CComPtr<IDispatch> Exposer(const char16_t* type, void* instance)
{
    CComPtr<IDispatch> made;
    Wrappers()->CreateWrapperByTypeName(type, instance, &made);
    return made;
}

// One member call as a script makes it, arguments in their order; the result
// (an exposer, or nothing) is handed back.
HRESULT Call(IDispatch* d, DISPID id, std::vector<VARIANT> args, CComPtr<IDispatch>* result = nullptr)
{
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params = {reversed.data(), nullptr, UINT(reversed.size()), 0};
    VARIANT out;
    VariantInit(&out);
    const HRESULT hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &out, nullptr, nullptr);
    if (result && out.vt == VT_DISPATCH) result->Attach(out.pdispVal);
    else VariantClear(&out);
    return hr;
}

void Fail(benchmark::State& state, HRESULT hr, const char* what)
{
    if (FAILED(hr)) state.SkipWithError(what);
}

// A row of a kind at one size: the plug-in's and Qt's, with its goal.
void Row(const char* what, const std::string& member, const std::string& qt, const char* unit, int size,
         int iterations)
{
    const std::string arg = "/" + std::string(unit) + ":" + std::to_string(size) + "/iterations:" +
                            std::to_string(iterations) + "/real_time";
    host_paths::Pair((std::string(what) + ", " + std::to_string(size) + " " + unit).c_str(), (member + arg).c_str(),
                     (qt + arg).c_str(), 1.2);
}

// ---------------------------------------------------------------- items of a shown list

constexpr int kListCalls = 8;

struct ShownList {
    explicit ShownList(int items)
    {
        OnGuiThread([&] {
            list = new QListWidget;
            for (int i = 0; i < items; ++i) list->addItem(QStringLiteral("item %1").arg(i));
            list->resize(300, 400);
            list->show();
        });
    }
    ~ShownList()
    {
        OnGuiThread([&] { delete list; });
    }
    QListWidget* list = nullptr;
};

// Each call adds an item to a shown list that holds `items` already.
void BM_Setup_ListAddItem_Member(benchmark::State& state)
{
    ShownList shown(int(state.range(0)));
    QString text = QStringLiteral("one more");
    CComPtr<IDispatch> list = Exposer(u"QListWidget", shown.list), label = Exposer(u"QString", &text);
    const DISPID add = benchplugin::IdOf(list, u"QListWidget_addItem");
    HRESULT hr = Call(list, add, {Object(label)});  // the member's first use is not a set-up call's
    for (auto _ : state)
        if (FAILED(hr = Call(list, add, {Object(label)}))) break;
    Fail(state, hr, "QListWidget_addItem failed");
}

void BM_Setup_ListAddItem_Qt(benchmark::State& state)
{
    ShownList shown(int(state.range(0)));
    const QString text = QStringLiteral("one more");
    QListWidget* list = shown.list;
    QtCall(list, [&] { list->addItem(text); });  // as the member's first use: the list meets its first item alike
    for (auto _ : state) QtCall(list, [&] { list->addItem(text); });
}

// ---------------------------------------------------------------- lines of a shown text edit

constexpr int kTextCalls = 64;

struct ShownEdit {
    explicit ShownEdit(int lines)
    {
        OnGuiThread([&] {
            edit = new QTextEdit;
            QString text;
            for (int i = 0; i < lines; ++i) text += QStringLiteral("line %1\n").arg(i);
            edit->setPlainText(text);
            edit->resize(400, 300);
            edit->show();
        });
    }
    ~ShownEdit()
    {
        OnGuiThread([&] { delete edit; });
    }
    QTextEdit* edit = nullptr;
};

void BM_Setup_TextAppend_Member(benchmark::State& state)
{
    ShownEdit shown(int(state.range(0)));
    QString text = QStringLiteral("one more line");
    CComPtr<IDispatch> edit = Exposer(u"QTextEdit", shown.edit), line = Exposer(u"QString", &text);
    const DISPID append = benchplugin::IdOf(edit, u"QTextEdit_append");
    HRESULT hr = Call(edit, append, {Object(line)});  // the member's first use is not a set-up call's
    for (auto _ : state)
        if (FAILED(hr = Call(edit, append, {Object(line)}))) break;
    Fail(state, hr, "QTextEdit_append failed");
}

void BM_Setup_TextAppend_Qt(benchmark::State& state)
{
    ShownEdit shown(int(state.range(0)));
    const QString text = QStringLiteral("one more line");
    QTextEdit* edit = shown.edit;
    QtCall(edit, [&] { edit->append(text); });  // as the member's first use: the edit meets its first append alike
    for (auto _ : state) QtCall(edit, [&] { edit->append(text); });
}

// ---------------------------------------------------------------- buttons of a shown box layout

constexpr int kLayoutRounds = 4;

// A shown window with an empty box layout and `count` buttons of its own,
// hidden, not yet in the layout; with `inLayout` they are in it already.
struct Buttons {
    Buttons(int count, bool inLayout)
    {
        OnGuiThread([&] {
            window = new QWidget;
            box = new QVBoxLayout(window);
            for (int i = 0; i < count; ++i) {
                auto* button = new QPushButton(QStringLiteral("button %1").arg(i), window);
                if (inLayout) box->addWidget(button);
                else button->hide();
                buttons.push_back(button);
            }
            window->show();
        });
    }
    ~Buttons()
    {
        OnGuiThread([&] { delete window; });
    }
    QWidget* window = nullptr;
    QVBoxLayout* box = nullptr;
    std::vector<QPushButton*> buttons;
};

// The rest of a grown application, alive through a row: a hidden window of
// `count` widgets and as many other objects. What a call costs should not
// grow with it.
struct Crowd {
    explicit Crowd(int count)
    {
        if (!count) return;
        OnGuiThread([&] {
            window = new QWidget;
            for (int i = 0; i < count; ++i) {
                new QWidget(window);
                new QObject(window);
            }
        });
    }
    ~Crowd()
    {
        if (window) OnGuiThread([&] { delete window; });
    }
    QWidget* window = nullptr;
};

// One round of a layout row: `count` buttons made (timer paused), then
// added to the layout or removed from it, one call each; S_OK or the first
// failure. `state` null: an untimed round, the members' first use.
HRESULT MemberRound(benchmark::State* state, int count, bool remove)
{
    if (state) state->PauseTiming();
    auto made = std::make_unique<Buttons>(count, remove);
    Qt::Alignment none;
    CComPtr<IDispatch> box = Exposer(u"QVBoxLayout", made->box);
    // Any flags exposer of the plug-in carries the 32-bit value.
    CComPtr<IDispatch> align = Exposer(u"QFlags<enum Qt::DropAction>", &none);
    std::vector<CComPtr<IDispatch>> buttons;
    for (QPushButton* b : made->buttons) buttons.push_back(Exposer(u"QPushButton", b));
    const DISPID id = benchplugin::IdOf(box, remove ? u"QLayout_removeWidget" : u"QBoxLayout_addWidget");
    HRESULT hr = S_OK;
    if (state) state->ResumeTiming();
    for (IDispatch* b : buttons) {
        hr = remove ? Call(box, id, {Object(b)}) : Call(box, id, {Object(b), Int(0), Object(align)});
        if (FAILED(hr)) break;
    }
    if (state) state->PauseTiming();
    buttons.clear();
    made.reset();
    if (state) state->ResumeTiming();
    return hr;
}

void QtRound(benchmark::State* state, int count, bool remove)
{
    if (state) state->PauseTiming();
    auto made = std::make_unique<Buttons>(count, remove);
    if (state) state->ResumeTiming();
    for (QPushButton* b : made->buttons)
        QtCall(made->box, [&] { remove ? made->box->removeWidget(b) : made->box->addWidget(b); });
    if (state) state->PauseTiming();
    made.reset();
    if (state) state->ResumeTiming();
}

void MemberRounds(benchmark::State& state, bool remove, int crowd = 0)
{
    const int count = int(state.range(0));
    const Crowd others(crowd);
    HRESULT hr = MemberRound(nullptr, count, remove);
    for (auto _ : state)
        if (SUCCEEDED(hr)) hr = MemberRound(&state, count, remove);
    Fail(state, hr, remove ? "QLayout_removeWidget failed" : "QBoxLayout_addWidget failed");
}

void QtRounds(benchmark::State& state, bool remove, int crowd = 0)
{
    const int count = int(state.range(0));
    const Crowd others(crowd);
    QtRound(nullptr, count, remove);
    for (auto _ : state) QtRound(&state, count, remove);
}

// Each iteration adds `count` buttons to the layout, or removes them from it.
void BM_Setup_BoxAddWidget_Member(benchmark::State& state) { MemberRounds(state, false); }
void BM_Setup_BoxAddWidget_Qt(benchmark::State& state) { QtRounds(state, false); }
void BM_Setup_LayoutRemoveWidget_Member(benchmark::State& state) { MemberRounds(state, true); }
void BM_Setup_LayoutRemoveWidget_Qt(benchmark::State& state) { QtRounds(state, true); }
// The same beside 10,000 widgets and 10,000 other objects of the application.
constexpr int kCrowd = 10000;
void BM_Setup_CrowdedBoxAddWidget_Member(benchmark::State& state) { MemberRounds(state, false, kCrowd); }
void BM_Setup_CrowdedBoxAddWidget_Qt(benchmark::State& state) { QtRounds(state, false, kCrowd); }

// ---------------------------------------------------------------- items of a model

constexpr int kModelItems = 256;

// A model whose one top-level item holds `children` rows, a prototype item
// to clone beside it, and a view of it.
struct Model {
    explicit Model(int children)
    {
        OnGuiThread([&] {
            model = new QStandardItemModel;
            parent = new QStandardItem(QStringLiteral("parent"));
            model->appendRow(parent);
            for (int i = 0; i < children; ++i) parent->setChild(i, 0, new QStandardItem(QStringLiteral("row %1").arg(i)));
            prototype = new QStandardItem(QStringLiteral("prototype"));
            model->appendRow(prototype);
            view = new QTreeView;
            view->setModel(model);
        });
    }
    ~Model()
    {
        OnGuiThread([&] {
            delete view;
            delete model;
        });
    }
    QTreeView* view = nullptr;  // the plug-in finds a model's items where a view shows it
    QStandardItemModel* model = nullptr;
    QStandardItem* parent = nullptr;
    QStandardItem* prototype = nullptr;
};

// Each iteration makes one item: a clone of the prototype, its text set, and
// set as the parent's next row (three calls).
void BM_Setup_ModelItems_Member(benchmark::State& state)
{
    const int children = int(state.range(0));
    Model made(children);
    QString text = QStringLiteral("made item");
    CComPtr<IDispatch> parent = Exposer(u"QStandardItem", made.parent),
                       prototype = Exposer(u"QStandardItem", made.prototype), label = Exposer(u"QString", &text);
    const DISPID clone = benchplugin::IdOf(prototype, u"QStandardItem_clone"),
                 setText = benchplugin::IdOf(prototype, u"QStandardItem_setText"),
                 setChild = benchplugin::IdOf(parent, u"QStandardItem_setChild");
    int row = children;
    // One item made: 0, else the step that failed.
    const auto make = [&]() -> const char* {
        CComPtr<IDispatch> item;
        if (FAILED(Call(prototype, clone, {}, std::addressof(item))) || !item) return "QStandardItem_clone failed";
        if (FAILED(Call(item, setText, {Object(label)}))) return "QStandardItem_setText failed";
        if (FAILED(Call(parent, setChild, {Int(row++), Int(0), Object(item)}))) return "QStandardItem_setChild failed";
        return nullptr;
    };
    const char* failed = make();  // the members' first use is not a set-up call's
    for (auto _ : state)
        if (!failed) failed = make();
    if (failed) state.SkipWithError(failed);
}

void BM_Setup_ModelItems_Qt(benchmark::State& state)
{
    const int children = int(state.range(0));
    Model made(children);
    const QString text = QStringLiteral("made item");
    QStandardItemModel* model = made.model;
    int row = children;
    const auto make = [&] {
        QStandardItem* item = nullptr;
        QtCall(model, [&] { item = made.prototype->clone(); });
        QtCall(model, [&] { item->setText(text); });
        QtCall(model, [&] { made.parent->setChild(row++, 0, item); });
    };
    make();  // as the members' first use: the model meets its first item alike
    for (auto _ : state) make();
}

// A row at one size, each repetition a fixed number of iterations (a call on
// a list of 10,000 items takes Qt tens of milliseconds).
void Sized(benchmark::internal::Benchmark* b, const char* unit, int size, int iterations)
{
    b->ArgName(unit)->Arg(size)->Iterations(iterations)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

// A row at two sizes, with its pair at each. Both sizes time as many calls:
// where an iteration makes one call per unit (a layout round of `size`
// buttons) the small size runs large/small times the iterations, else the
// same. A short repetition is moved by any pause of the machine, which its
// larger neighbour shrugs off.
#define KVQT_SETUP_ROWS(what, name, unit, small, large, iterations, callsPerUnit)                              \
    constexpr int name##SmallIterations = (callsPerUnit) ? (iterations) * (large) / (small) : (iterations);    \
    void name##Small(benchmark::internal::Benchmark* b) { Sized(b, unit, small, name##SmallIterations); }     \
    void name##Large(benchmark::internal::Benchmark* b) { Sized(b, unit, large, iterations); }               \
    BENCHMARK(BM_Setup_##name##_Member)->Apply(name##Small);                                                  \
    BENCHMARK(BM_Setup_##name##_Qt)->Apply(name##Small);                                                      \
    BENCHMARK(BM_Setup_##name##_Member)->Apply(name##Large);                                                  \
    BENCHMARK(BM_Setup_##name##_Qt)->Apply(name##Large);                                                      \
    const bool name##Pairs = (Row(what, "BM_Setup_" #name "_Member", "BM_Setup_" #name "_Qt", unit, small,      \
                                  name##SmallIterations),                                                     \
                              Row(what, "BM_Setup_" #name "_Member", "BM_Setup_" #name "_Qt", unit, large,      \
                                  iterations),                                                                \
                              true);

// One call (or three) an iteration at either size.
KVQT_SETUP_ROWS("QListWidget_addItem on a shown list of", ListAddItem, "items", 1000, 10000, kListCalls, false)
KVQT_SETUP_ROWS("QTextEdit_append to a shown edit of", TextAppend, "lines", 1000, 10000, kTextCalls, false)
// A round of `size` calls an iteration.
KVQT_SETUP_ROWS("QBoxLayout_addWidget, a layout made of", BoxAddWidget, "widgets", 10, 100, kLayoutRounds, true)
KVQT_SETUP_ROWS("QLayout_removeWidget, a layout emptied of", LayoutRemoveWidget, "widgets", 10, 100, kLayoutRounds,
                true)
KVQT_SETUP_ROWS("QBoxLayout_addWidget beside 20,000 objects", CrowdedBoxAddWidget, "widgets", 10, 100,
                kLayoutRounds, true)
KVQT_SETUP_ROWS("clone + setText + setChild, an item beside", ModelItems, "items", 1000, 10000, kModelItems, false)

}  // namespace
