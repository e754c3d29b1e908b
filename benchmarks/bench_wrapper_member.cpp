// One wrapper member called the way a script calls it (exposer, level,
// ITypeInfo::Invoke, member, Qt) against the same Qt call made directly and
// against Qt's own late-bound call, QMetaObject::invokeMethod by name.
#include <benchmark/benchmark.h>

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringListModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench_ratios.h"
#include "wrappers_plugin.h"

namespace {

using benchplugin::IdOf;
using benchplugin::Manager;

// Calls a member whose result is a new QString exposer, then frees the copy:
// it is the script's, and giving it back keeps the run from growing.
void InvokeAndFreeString(IDispatch* s, DISPID id, DISPPARAMS* params)
{
    VARIANT result;
    VariantInit(&result);
    s->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, &result, nullptr, nullptr);
    benchplugin::FreeStringResult(result);
}

// Calls a member with a scalar result; the result's 32 bits and the HRESULT.
LONG InvokeScalar(IDispatch* d, DISPID id, DISPPARAMS* params, HRESULT* hr = nullptr)
{
    VARIANT result;
    VariantInit(&result);
    const HRESULT h = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, &result, nullptr, nullptr);
    if (hr) *hr = h;
    return result.lVal;
}

// A scalar result: the size of a string.
void BM_MemberSize(benchmark::State& state)
{
    QString text("abcdef");
    CComPtr<IDispatch> s;
    Manager()->CreateWrapperByTypeName(u"QString", &text, &s);
    const DISPID id = IdOf(s, u"QString_size");
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    for (auto _ : state) benchmark::DoNotOptimize(InvokeScalar(s, id, &none));
}
BENCHMARK(BM_MemberSize);

// QAbstractItemModel::rowCount is a Q_INVOKABLE returning int.
void BM_QtInvokeMethodRowCount(benchmark::State& state)
{
    QStringListModel model(QStringList{"a", "b"});
    for (auto _ : state) {
        int n = 0;
        QMetaObject::invokeMethod(&model, "rowCount", Qt::DirectConnection, Q_RETURN_ARG(int, n));
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_QtInvokeMethodRowCount);

// Qt's own dynamic call of a comparable member: by name, through the meta-object.
class SizeHolder : public QObject
{
    Q_OBJECT
public:
    QString text{"abcdef"};
    Q_INVOKABLE int size() const { return text.size(); }
    Q_INVOKABLE QString toUpper() const { return text.toUpper(); }
};

void BM_InvokeMethodSize(benchmark::State& state)
{
    SizeHolder holder;
    for (auto _ : state) {
        int n = 0;
        QMetaObject::invokeMethod(&holder, "size", Qt::DirectConnection, Q_RETURN_ARG(int, n));
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_InvokeMethodSize);

// arg() with 2, 4 and 8 string arguments: the slope, less the direct call's
// slope, is the cost of one object argument.
void BM_MemberObjectArguments(benchmark::State& state)
{
    const int count = int(state.range(0));
    const char16_t* name = count == 2 ? u"QString_arg_3" : count == 4 ? u"QString_arg_12" : u"QString_arg_2";
    QString text("%1%2%3%4%5%6%7%8");
    QString value("v");
    CComPtr<IDispatch> s, v;
    Manager()->CreateWrapperByTypeName(u"QString", &text, &s);
    Manager()->CreateWrapperByTypeName(u"QString", &value, &v);
    const DISPID id = IdOf(s, name);
    VARIANT args[8];
    for (VARIANT& a : args) {
        VariantInit(&a);
        a.vt = VT_DISPATCH;
        a.pdispVal = v;
    }
    DISPPARAMS params = {args, nullptr, UINT(count), 0};
    for (auto _ : state) InvokeAndFreeString(s, id, &params);
}
BENCHMARK(BM_MemberObjectArguments)->Arg(2)->Arg(4)->Arg(8);

void BM_DirectObjectArguments(benchmark::State& state)
{
    const int count = int(state.range(0));
    QString text("%1%2%3%4%5%6%7%8");
    QString v("v");
    QString* volatile p = &text;
    for (auto _ : state) {
        QString* copy = new QString(count == 2   ? p->arg(v, v)
                                    : count == 4 ? p->arg(v, v, v, v)
                                                 : p->arg(v, v, v, v, v, v, v, v));
        benchmark::DoNotOptimize(copy);
        delete copy;
    }
}
BENCHMARK(BM_DirectObjectArguments)->Arg(2)->Arg(4)->Arg(8);

void BM_DirectSize(benchmark::State& state)
{
    QString text("abcdef");
    QString* volatile p = &text;
    for (auto _ : state) benchmark::DoNotOptimize(p->size());
}
BENCHMARK(BM_DirectSize);

// A string argument and a value result: a new exposer over a heap copy.
void BM_MemberCompareWithString(benchmark::State& state)
{
    QString text("abc");
    QString tail("d");
    CComPtr<IDispatch> s, t;
    Manager()->CreateWrapperByTypeName(u"QString", &text, &s);
    Manager()->CreateWrapperByTypeName(u"QString", &tail, &t);
    const DISPID id = IdOf(s, u"QString_compare_6");
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_DISPATCH;
    arg.pdispVal = t;
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    for (auto _ : state) benchmark::DoNotOptimize(InvokeScalar(s, id, &params));
}
BENCHMARK(BM_MemberCompareWithString);

void BM_DirectCompare(benchmark::State& state)
{
    QString text("abc");
    QString tail("d");
    QString* volatile p = &text;
    for (auto _ : state) benchmark::DoNotOptimize(p->compare(tail));
}
BENCHMARK(BM_DirectCompare);

void BM_MemberToUpper(benchmark::State& state)
{
    QString text("abcdef");
    CComPtr<IDispatch> s;
    Manager()->CreateWrapperByTypeName(u"QString", &text, &s);
    const DISPID id = IdOf(s, u"QString_toUpper");
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    for (auto _ : state) InvokeAndFreeString(s, id, &none);
}
BENCHMARK(BM_MemberToUpper);

void BM_DirectToUpper(benchmark::State& state)
{
    QString text("abcdef");
    QString* volatile p = &text;
    for (auto _ : state) {
        QString* copy = new QString(p->toUpper());
        benchmark::DoNotOptimize(copy);
        delete copy;
    }
}
BENCHMARK(BM_DirectToUpper);

// The same new string returned through Qt's late-bound call.
void BM_InvokeMethodToUpper(benchmark::State& state)
{
    SizeHolder holder;
    for (auto _ : state) {
        QString upper;
        QMetaObject::invokeMethod(&holder, "toUpper", Qt::DirectConnection, Q_RETURN_ARG(QString, upper));
        benchmark::DoNotOptimize(upper);
    }
}
BENCHMARK(BM_InvokeMethodToUpper);

// ---- the cost of one object argument -----------------------------------------
// Each member with one object argument beside a member of the same form
// without it; Qt's late-bound call of the same pair through invokeMethod. The
// difference of a pair is what one argument costs on either side.

// A widget argument: a QWidget member on a live widget, with the liveness
// checks of the instance and of the argument, on the GUI thread.
class WidgetHolder : public QObject
{
    Q_OBJECT
public:
    QWidget* widget = nullptr;
    Q_INVOKABLE bool isWindow() const { return widget->isWindow(); }
    Q_INVOKABLE bool isAncestorOf(QWidget* child) const { return widget->isAncestorOf(child); }
};

struct Widgets {
    QWidget parent;
    QWidget* child = new QWidget(&parent);
};

void BM_MemberWidgetNoArgument(benchmark::State& state)
{
    Widgets w;
    CComPtr<IDispatch> p;
    Manager()->CreateWrapperByTypeName(u"QWidget", &w.parent, &p);
    const DISPID id = IdOf(p, u"QWidget_isWindow");
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    for (auto _ : state) benchmark::DoNotOptimize(InvokeScalar(p, id, &none));
}
BENCHMARK(BM_MemberWidgetNoArgument);

void BM_MemberWidgetArgument(benchmark::State& state)
{
    Widgets w;
    CComPtr<IDispatch> p, c;
    Manager()->CreateWrapperByTypeName(u"QWidget", &w.parent, &p);
    Manager()->CreateWrapperByTypeName(u"QWidget", w.child, &c);
    const DISPID id = IdOf(p, u"QWidget_isAncestorOf");
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_DISPATCH;
    arg.pdispVal = c;
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    LONG answer = 0;
    HRESULT hr = S_OK;
    for (auto _ : state) {
        answer = InvokeScalar(p, id, &params, &hr);
        benchmark::DoNotOptimize(answer);
    }
    if (answer != 1) {
        char why[80];
        std::snprintf(why, sizeof why, "QWidget_isAncestorOf answered %d, HRESULT 0x%08x", int(answer), unsigned(hr));
        state.SkipWithError(why);
    }
}
BENCHMARK(BM_MemberWidgetArgument);

// A widget moved between two parents (QWidget_setParent), holding n plain
// children and, with the second argument, a text edit of one line: the
// guards' walk for text edits whose inherited font changes, against Qt's
// own move. The parents' fonts differ, so an edit's document takes another
// default font at each move.
struct Moves {
    QWidget left, right;
    QWidget* moved = new QWidget(&left);
    Moves(int n, bool edit)
    {
        for (int i = 0; i < n; ++i) new QWidget(moved);
        if (edit) (new QTextEdit(moved))->setPlainText(QStringLiteral("one line"));
        QFont larger = right.font();
        larger.setPixelSize(20);
        right.setFont(larger);
    }
};

void BM_MemberMoveWidget(benchmark::State& state)
{
    Moves m(int(state.range(0)), state.range(1) != 0);
    CComPtr<IDispatch> w, l, r;
    Manager()->CreateWrapperByTypeName(u"QWidget", m.moved, &w);
    Manager()->CreateWrapperByTypeName(u"QWidget", &m.left, &l);
    Manager()->CreateWrapperByTypeName(u"QWidget", &m.right, &r);
    const DISPID id = IdOf(w, u"QWidget_setParent");
    VARIANT to[2];
    for (int i = 0; i < 2; ++i) {
        VariantInit(&to[i]);
        to[i].vt = VT_DISPATCH;
        to[i].pdispVal = i ? l : r;
    }
    HRESULT hr = S_OK;
    int at = 0;
    for (auto _ : state) {
        DISPPARAMS params = {&to[at], nullptr, 1, 0};
        at ^= 1;
        InvokeScalar(w, id, &params, &hr);
        if (hr != S_OK) break;
    }
    if (hr != S_OK) state.SkipWithError("QWidget_setParent refused");
}
BENCHMARK(BM_MemberMoveWidget)->Args({10, 0})->Args({100, 0})->Args({100, 1});

void BM_DirectMoveWidget(benchmark::State& state)
{
    Moves m(int(state.range(0)), state.range(1) != 0);
    int at = 0;
    for (auto _ : state) {
        m.moved->setParent(at ? &m.left : &m.right);
        at ^= 1;
    }
}
BENCHMARK(BM_DirectMoveWidget)->Args({10, 0})->Args({100, 0})->Args({100, 1});

void BM_InvokeMethodWidgetNoArgument(benchmark::State& state)
{
    Widgets w;
    WidgetHolder holder;
    holder.widget = &w.parent;
    for (auto _ : state) {
        bool b = false;
        QMetaObject::invokeMethod(&holder, "isWindow", Qt::DirectConnection, Q_RETURN_ARG(bool, b));
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_InvokeMethodWidgetNoArgument);

void BM_InvokeMethodWidgetArgument(benchmark::State& state)
{
    Widgets w;
    WidgetHolder holder;
    holder.widget = &w.parent;
    for (auto _ : state) {
        bool b = false;
        QMetaObject::invokeMethod(&holder, "isAncestorOf", Qt::DirectConnection, Q_RETURN_ARG(bool, b),
                                  Q_ARG(QWidget*, w.child));
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_InvokeMethodWidgetArgument);

// A value argument: QString_compare(QString) beside QString_size.
class CompareHolder : public QObject
{
    Q_OBJECT
public:
    QString text{"abc"};
    Q_INVOKABLE int compare(const QString& other) const { return text.compare(other); }
};

void BM_InvokeMethodCompare(benchmark::State& state)
{
    CompareHolder holder;
    const QString tail("d");
    for (auto _ : state) {
        int n = 0;
        QMetaObject::invokeMethod(&holder, "compare", Qt::DirectConnection, Q_RETURN_ARG(int, n),
                                  Q_ARG(QString, tail));
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_InvokeMethodCompare);

// ---- the heap a used exposer keeps -------------------------------------------
// Bytes in use after making many exposers of one class and using each as a
// script does, less before, per exposer (the class's shared state made by a
// first one before): its member's name looked up, then the member called, on
// an instance of its own. A QString (one level) and a QListWidget (six levels).
struct ExposerCase {
    const char16_t* type;
    const char16_t* member;
};
constexpr ExposerCase kExposerCases[] = {{u"QString", u"QString_size"}, {u"QListWidget", u"QListWidget_count"}};

void BM_UsedExposerMemory(benchmark::State& state)
{
    constexpr int kMany = 256;
    const ExposerCase& c = kExposerCases[state.range(0)];
    const bool strings = state.range(0) == 0;
    // The instances, made before the heap is read.
    std::vector<QString> texts(strings ? kMany + 1 : 0, QString("abcdef"));
    std::vector<std::unique_ptr<QListWidget>> lists;
    for (int i = 0; !strings && i <= kMany; ++i) lists.push_back(std::make_unique<QListWidget>());
    const auto instance = [&](int i) {
        return strings ? static_cast<void*>(&texts[size_t(i)]) : static_cast<void*>(lists[size_t(i)].get());
    };
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    const auto makeAndUse = [&](CComPtr<IDispatch>* out, void* on) {
        Manager()->CreateWrapperByTypeName(c.type, on, &out->p);
        if (!*out) return false;
        const DISPID id = IdOf(*out, c.member);
        HRESULT hr = E_FAIL;
        InvokeScalar(*out, id, &none, &hr);
        return SUCCEEDED(hr);
    };
    CComPtr<IDispatch> first;
    if (!makeAndUse(std::addressof(first), instance(kMany))) {
        state.SkipWithError("the exposer could not be made or called");
        return;
    }
    double bytes = 0;
    bool used = true;
    for (auto _ : state) {
        std::vector<CComPtr<IDispatch>> made(kMany);
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < kMany; ++i) used = makeAndUse(std::addressof(made[size_t(i)]), instance(i)) && used;
        bytes = (double(mallinfo2().uordblks) - double(before)) / kMany;
    }
    if (!used) state.SkipWithError("an exposer could not be made or called");
    state.counters["bytes"] = bytes;
}
BENCHMARK(BM_UsedExposerMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::RunInApplication(
        argc, argv,
        {{"QString_size, whole path / invokeMethod by name", "BM_MemberSize", "BM_InvokeMethodSize", 0.4},
         {"QString_compare(QString), whole path / invokeMethod by name", "BM_MemberCompareWithString",
          "BM_QtInvokeMethodRowCount"},
         {"QString_toUpper, whole path / invokeMethod by name", "BM_MemberToUpper", "BM_QtInvokeMethodRowCount"},
         {"QString_size, whole path / direct call", "BM_MemberSize", "BM_DirectSize"},
         {"QString_compare(QString), whole path / direct call", "BM_MemberCompareWithString", "BM_DirectCompare"},
         {"QString_toUpper, whole path / direct call", "BM_MemberToUpper", "BM_DirectToUpper"},
         {"QString_toUpper, whole path / invokeMethod of the same", "BM_MemberToUpper", "BM_InvokeMethodToUpper", 1.5},
         {"QString_compare(QString), whole path / invokeMethod of the same", "BM_MemberCompareWithString",
          "BM_InvokeMethodCompare"},
         {"QWidget_isWindow, whole path / invokeMethod of the same", "BM_MemberWidgetNoArgument",
          "BM_InvokeMethodWidgetNoArgument"},
         {"QWidget_isAncestorOf(QWidget*), whole path / invokeMethod of the same", "BM_MemberWidgetArgument",
          "BM_InvokeMethodWidgetArgument"}},
        {{"QString argument: QString_compare(QString) - QString_size", "BM_MemberCompareWithString", "BM_MemberSize"},
         {"QString argument: invokeMethod compare(QString) - size()", "BM_InvokeMethodCompare", "BM_InvokeMethodSize"},
         {"QString argument: direct compare(QString) - size()", "BM_DirectCompare", "BM_DirectSize"},
         {"QWidget argument: QWidget_isAncestorOf - QWidget_isWindow", "BM_MemberWidgetArgument",
          "BM_MemberWidgetNoArgument"},
         {"QWidget argument: invokeMethod isAncestorOf(QWidget*) - isWindow()", "BM_InvokeMethodWidgetArgument",
          "BM_InvokeMethodWidgetNoArgument"}},
        {{"used exposer, 1 level (QString): heap per exposer", "BM_UsedExposerMemory/0/iterations:1", "bytes", 512},
         {"used exposer, 6 levels (QListWidget): heap per exposer", "BM_UsedExposerMemory/1/iterations:1", "bytes",
          1024}});
}

#include "bench_wrapper_member.moc"
