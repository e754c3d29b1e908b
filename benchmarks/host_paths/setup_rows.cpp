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
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

using host_paths::OnGuiThread;

IWrappersManager* Wrappers() { return benchplugin::Manager(); }

CComPtr<IDispatch> Exposer(const char16_t* type, void* instance)
{
    CComPtr<IDispatch> made;
    Wrappers()->CreateWrapperByTypeName(type, instance, &made);
    return made;
}

VARIANT Object(IDispatch* d)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    return v;
}

VARIANT Int(int n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_INT;
    v.intVal = n;
    return v;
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

// Qt's way: the step on the GUI thread through a blocking queued call.
template <class Step>
void QtCall(QObject* target, Step step)
{
    QMetaObject::invokeMethod(target, step, Qt::BlockingQueuedConnection);
}

void Fail(benchmark::State& state, HRESULT hr, const char* what)
{
    if (FAILED(hr)) state.SkipWithError(what);
}

// Rows of a kind: the plug-in's and Qt's at both sizes, each with its goal.
void Rows(const char* what, const std::string& member, const std::string& qt, const char* unit, int small, int large,
          int iterations)
{
    for (int size : {small, large}) {
        const std::string arg = "/" + std::string(unit) + ":" + std::to_string(size) + "/iterations:" +
                                std::to_string(iterations) + "/real_time";
        host_paths::Pair((std::string(what) + ", " + std::to_string(size) + " " + unit).c_str(), (member + arg).c_str(),
                         (qt + arg).c_str(), 1.2);
    }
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
    HRESULT hr = S_OK;
    for (auto _ : state)
        if (FAILED(hr = Call(list, add, {Object(label)}))) break;
    Fail(state, hr, "QListWidget_addItem failed");
}

void BM_Setup_ListAddItem_Qt(benchmark::State& state)
{
    ShownList shown(int(state.range(0)));
    const QString text = QStringLiteral("one more");
    QListWidget* list = shown.list;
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
    HRESULT hr = S_OK;
    for (auto _ : state)
        if (FAILED(hr = Call(edit, append, {Object(line)}))) break;
    Fail(state, hr, "QTextEdit_append failed");
}

void BM_Setup_TextAppend_Qt(benchmark::State& state)
{
    ShownEdit shown(int(state.range(0)));
    const QString text = QStringLiteral("one more line");
    QTextEdit* edit = shown.edit;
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

// Each iteration adds `count` buttons to the layout, one call each.
void BM_Setup_BoxAddWidget_Member(benchmark::State& state)
{
    const int count = int(state.range(0));
    HRESULT hr = S_OK;
    Qt::Alignment none;
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<Buttons>(count, false);
        CComPtr<IDispatch> box = Exposer(u"QVBoxLayout", made->box);
        // Any flags exposer of the plug-in carries the 32-bit value.
        CComPtr<IDispatch> align = Exposer(u"QFlags<enum Qt::DropAction>", &none);
        std::vector<CComPtr<IDispatch>> buttons;
        for (QPushButton* b : made->buttons) buttons.push_back(Exposer(u"QPushButton", b));
        const DISPID add = benchplugin::IdOf(box, u"QBoxLayout_addWidget");
        state.ResumeTiming();
        for (IDispatch* b : buttons)
            if (FAILED(hr = Call(box, add, {Object(b), Int(0), Object(align)}))) break;
        state.PauseTiming();
        buttons.clear();
        box.Release();
        align.Release();
        made.reset();
        state.ResumeTiming();
        if (FAILED(hr)) break;
    }
    Fail(state, hr, "QBoxLayout_addWidget failed");
}

void BM_Setup_BoxAddWidget_Qt(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<Buttons>(count, false);
        state.ResumeTiming();
        for (QPushButton* b : made->buttons) QtCall(made->box, [&] { made->box->addWidget(b); });
        state.PauseTiming();
        made.reset();
        state.ResumeTiming();
    }
}

// Each iteration removes `count` buttons from the layout, one call each.
void BM_Setup_LayoutRemoveWidget_Member(benchmark::State& state)
{
    const int count = int(state.range(0));
    HRESULT hr = S_OK;
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<Buttons>(count, true);
        CComPtr<IDispatch> box = Exposer(u"QVBoxLayout", made->box);
        std::vector<CComPtr<IDispatch>> buttons;
        for (QPushButton* b : made->buttons) buttons.push_back(Exposer(u"QPushButton", b));
        const DISPID remove = benchplugin::IdOf(box, u"QLayout_removeWidget");
        state.ResumeTiming();
        for (IDispatch* b : buttons)
            if (FAILED(hr = Call(box, remove, {Object(b)}))) break;
        state.PauseTiming();
        buttons.clear();
        box.Release();
        made.reset();
        state.ResumeTiming();
        if (FAILED(hr)) break;
    }
    Fail(state, hr, "QLayout_removeWidget failed");
}

void BM_Setup_LayoutRemoveWidget_Qt(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<Buttons>(count, true);
        state.ResumeTiming();
        for (QPushButton* b : made->buttons) QtCall(made->box, [&] { made->box->removeWidget(b); });
        state.PauseTiming();
        made.reset();
        state.ResumeTiming();
    }
}

// ---------------------------------------------------------------- items of a model

constexpr int kModelItems = 256;

// A model whose one top-level item holds `children` rows; a prototype item
// to clone beside it.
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
        });
    }
    ~Model()
    {
        OnGuiThread([&] { delete model; });
    }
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
    HRESULT hr = S_OK;
    int row = children;
    for (auto _ : state) {
        CComPtr<IDispatch> item;
        if (FAILED(hr = Call(prototype, clone, {}, std::addressof(item))) || !item ||
            FAILED(hr = Call(item, setText, {Object(label)})) ||
            FAILED(hr = Call(parent, setChild, {Int(row++), Int(0), Object(item)}))) {
            hr = FAILED(hr) ? hr : E_FAIL;
            break;
        }
    }
    Fail(state, hr, "an item could not be made");
}

void BM_Setup_ModelItems_Qt(benchmark::State& state)
{
    const int children = int(state.range(0));
    Model made(children);
    const QString text = QStringLiteral("made item");
    QStandardItemModel* model = made.model;
    int row = children;
    for (auto _ : state) {
        QStandardItem* item = nullptr;
        QtCall(model, [&] { item = made.prototype->clone(); });
        QtCall(model, [&] { item->setText(text); });
        QtCall(model, [&] { made.parent->setChild(row++, 0, item); });
    }
}

// A row at two sizes, each repetition a fixed number of calls (a call on a
// list of 10,000 items takes Qt tens of milliseconds), with its pair.
void Sized(benchmark::internal::Benchmark* b, const char* unit, int small, int large, int iterations)
{
    b->ArgName(unit)->Arg(small)->Arg(large)->Iterations(iterations)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

#define KVQT_SETUP_ROWS(what, name, unit, small, large, iterations)                                             \
    void name##Sizes(benchmark::internal::Benchmark* b) { Sized(b, unit, small, large, iterations); }           \
    BENCHMARK(BM_Setup_##name##_Member)->Apply(name##Sizes);                                                  \
    BENCHMARK(BM_Setup_##name##_Qt)->Apply(name##Sizes);                                                      \
    const bool name##Pairs = (Rows(what, "BM_Setup_" #name "_Member", "BM_Setup_" #name "_Qt", unit, small, large, \
                                   iterations),                                                               \
                              true);

KVQT_SETUP_ROWS("QListWidget_addItem on a shown list of", ListAddItem, "items", 1000, 10000, kListCalls)
KVQT_SETUP_ROWS("QTextEdit_append to a shown edit of", TextAppend, "lines", 1000, 10000, kTextCalls)
KVQT_SETUP_ROWS("QBoxLayout_addWidget, a layout made of", BoxAddWidget, "widgets", 10, 100, kLayoutRounds)
KVQT_SETUP_ROWS("QLayout_removeWidget, a layout emptied of", LayoutRemoveWidget, "widgets", 10, 100, kLayoutRounds)
KVQT_SETUP_ROWS("clone + setText + setChild, an item beside", ModelItems, "items", 1000, 10000, kModelItems)

}  // namespace
