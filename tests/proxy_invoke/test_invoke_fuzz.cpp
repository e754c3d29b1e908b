// Random invocations on the type informations of a dozen widget classes:
// random members, argument counts and kinds, exposers of every kind (the
// wrappers plug-in's own), instances of other classes and deleted ones. Nothing
// may crash; seeded and bounded in time.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "invoke_fixture.h"
#include "wrappers_plugin.h"

using hostfake::FakeInstance;

namespace {

class InvokeFuzzTest : public invoke_test::PluginTest
{
};

struct Member {
    MEMBERID id;
    WORD flags;
    int params;
};

// Public members whose work grows with the widget's size, which random
// values make enormous (a grab of a 16777215-pixel-wide widget): slow, not wrong.
bool CostsWithoutBound(ITypeInfo* level, MEMBERID id)
{
    BSTR name = nullptr;
    if (FAILED(level->GetDocumentation(id, &name, nullptr, nullptr, nullptr))) return false;
    const bool costly = name && std::u16string(name).rfind(u"grab", 0) == 0;  // grab, grab_2
    SysFreeString(name);
    return costly;
}

// Every member of ti and of its superclasses' type informations.
void CollectMembers(ITypeInfo* ti, std::vector<Member>* out)
{
    for (CComPtr<ITypeInfo> level = ti; level;) {
        TYPEATTR* attr = nullptr;
        if (FAILED(level->GetTypeAttr(&attr))) return;
        for (UINT i = 0; i < attr->cFuncs; ++i) {
            FUNCDESC* fd = nullptr;
            if (FAILED(level->GetFuncDesc(i, &fd))) continue;
            if (CostsWithoutBound(level, fd->memid)) {
                level->ReleaseFuncDesc(fd);
                continue;
            }
            const WORD flags = fd->invkind == INVOKE_FUNC           ? DISPATCH_METHOD
                               : fd->invkind == INVOKE_PROPERTYGET ? DISPATCH_PROPERTYGET
                                                                   : DISPATCH_PROPERTYPUT;
            out->push_back({fd->memid, flags, fd->cParams + (flags == DISPATCH_PROPERTYPUT ? 1 : 0)});
            level->ReleaseFuncDesc(fd);
        }
        const bool hasSuper = attr->cImplTypes > 0;
        level->ReleaseTypeAttr(attr);
        CComPtr<ITypeInfo> super;
        HREFTYPE ref = 0;
        if (!hasSuper || FAILED(level->GetRefTypeOfImplType(0, &ref)) || FAILED(level->GetRefTypeInfo(ref, &super)))
            break;
        level = super;
    }
}

// The widgets under test, made again when a call deletes one (deleteLater).
std::vector<std::function<QWidget*(QWidget*)>> Makers()
{
    return {
        [](QWidget* p) { return new QPushButton(QStringLiteral("push"), p); },
        [](QWidget* p) { return new QLineEdit(QStringLiteral("line"), p); },
        [](QWidget* p) {
            auto* w = new QComboBox(p);
            w->addItems({QStringLiteral("a"), QStringLiteral("b")});
            return w;
        },
        [](QWidget* p) {
            auto* w = new QListWidget(p);
            w->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
            return w;
        },
        [](QWidget* p) {
            auto* w = new QTableWidget(3, 2, p);
            w->setItem(1, 1, new QTableWidgetItem(QStringLiteral("cell")));
            return w;
        },
        [](QWidget* p) {
            auto* w = new QTreeWidget(p);
            auto* top = new QTreeWidgetItem(w, {QStringLiteral("top")});
            new QTreeWidgetItem(top, {QStringLiteral("child")});
            return w;
        },
        [](QWidget* p) {
            auto* w = new QTabWidget(p);
            w->addTab(new QWidget, QStringLiteral("one"));
            w->addTab(new QWidget, QStringLiteral("two"));
            return w;
        },
        [](QWidget* p) { return new QSpinBox(p); },
        [](QWidget* p) { return new QCheckBox(QStringLiteral("check"), p); },
        [](QWidget* p) { return new QLabel(QStringLiteral("label"), p); },
        [](QWidget* p) { return new QSlider(p); },
        [](QWidget* p) {
            auto* w = new QStackedWidget(p);
            w->addWidget(new QWidget);
            w->addWidget(new QWidget);
            return w;
        },
        [](QWidget* p) { return new QTextEdit(QStringLiteral("text"), p); },
        [](QWidget* p) { return new QDateTimeEdit(p); },
        [](QWidget* p) { return new QToolButton(p); },
    };
}

TEST_F(InvokeFuzzTest, RandomInvocationsNeverCrash)
{
    const unsigned seed = qEnvironmentVariableIsSet("KVQT_FUZZ_SEED") ? unsigned(qEnvironmentVariableIntValue("KVQT_FUZZ_SEED")) : 20261213u;
    const int budgetMs = qEnvironmentVariableIsSet("KVQT_FUZZ_MS") ? qEnvironmentVariableIntValue("KVQT_FUZZ_MS") : 3000;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    auto pick = [&random](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };

    QWidget window;  // never shown: nothing here paints
    const auto makers = Makers();
    std::vector<QPointer<QWidget>> widgets;
    std::vector<std::vector<Member>> members;
    std::vector<CComPtr<ITypeInfo>> infos;
    for (const auto& make : makers) {
        widgets.emplace_back(make(&window));
        infos.push_back(TypeInfoOf(widgets.back()));
        ASSERT_TRUE(infos.back());
        members.emplace_back();
        CollectMembers(infos.back(), &members.back());
        ASSERT_FALSE(members.back().empty());
    }
    QWidget* deleted = new QWidget;
    delete deleted;

    // Values the exposers stand for; they outlive every call.
    QString text = QStringLiteral("fuzz");
    QByteArray bytes("bytes");
    QLatin1Char letter('z');
    QRect rect(1, 2, 30, 40);
    QSize size(10, 20);
    QPoint point(3, 4);
    QColor color(Qt::red);
    QFont font;
    QImage image(2, 2, QImage::Format_RGB32);
    auto* list = static_cast<QListWidget*>(widgets[3].data());
    QModelIndex index = list->model()->index(1, 0);
    QModelIndex invalid;
    std::vector<CComPtr<IDispatch>> values;
    for (const auto& [type, instance] : std::vector<std::pair<const char16_t*, void*>>{
             {u"QString", &text}, {u"QByteArray", &bytes}, {u"QLatin1Char", &letter}, {u"QRect", &rect},
             {u"QSize", &size}, {u"QPoint", &point}, {u"QColor", &color}, {u"QFont", &font},
             {u"QImage", &image}, {u"QModelIndex", &index}, {u"QModelIndex", &invalid}, {u"QWidget", deleted}}) {
        CComPtr<IDispatch> d;
        d.Attach(invoke_test::Expose(type, instance));
        ASSERT_TRUE(d);
        values.push_back(d);
    }
    // The wrappers plug-in loads its type library on the first question about
    // an exposer's levels: not part of the time measured.
    CComPtr<ITypeInfo> level;
    ASSERT_EQ(values[0]->GetTypeInfo(0, 0, &level), S_OK);
    CComPtr<IDispatch> notAnExposer;
    notAnExposer.Attach(new hostfake::FakeWrapper);

    // Counts and indexes around the widgets' own, negative ones included. Qt's
    // public members take extreme integers unchecked (removeRow(INT_MAX)
    // overflows in Qt itself): that is the application's API, not the proxy's.
    auto randomInt = [&]() -> int {
        switch (pick(3)) {
        case 0: return int(pick(5));
        case 1: return int(pick(400)) - 100;
        default: return int(pick(40)) - 20;
        }
    };
    auto randomArgument = [&](VARIANT* v) {
        VariantInit(v);
        switch (pick(9)) {
        case 0: v->vt = VT_I4, v->lVal = randomInt(); break;
        case 1: v->vt = VT_BSTR, v->bstrVal = SysAllocString(pick(2) ? u"12" : u"some text"); break;
        case 2: v->vt = VT_BOOL, v->boolVal = pick(2) ? VARIANT_TRUE : VARIANT_FALSE; break;
        case 3: v->vt = VT_R8, v->dblVal = double(randomInt()) / 7.0; break;
        case 4: break;  // VT_EMPTY
        case 5: v->vt = VT_DISPATCH, v->pdispVal = nullptr; break;
        case 6: v->vt = VT_DISPATCH, v->pdispVal = notAnExposer, notAnExposer.p->AddRef(); break;
        case 7: {
            // A live widget of any class as an object argument.
            QWidget* w = widgets[pick(widgets.size())];
            v->vt = VT_DISPATCH;
            v->pdispVal = w ? invoke_test::Expose(u"QWidget", w) : nullptr;
            break;
        }
        default: v->vt = VT_DISPATCH, v->pdispVal = values[pick(values.size())], v->pdispVal->AddRef(); break;
        }
    };

    QElapsedTimer timer;
    timer.start();
    int calls = 0, succeeded = 0;
    while (timer.elapsed() < budgetMs) {
        const size_t k = pick(widgets.size());
        if (!widgets[k]) {  // deleted by a call: its class is still described
            widgets[k] = makers[k](&window);
            if (k == 3) index = static_cast<QListWidget*>(widgets[k].data())->model()->index(1, 0);
        }
        const Member& m = members[k][pick(members[k].size())];
        // Mostly the described class's own object; else another class's, or a deleted one.
        QObject* target = widgets[k];
        const size_t who = pick(10);
        if (who == 0) target = widgets[pick(widgets.size())];
        if (who == 1) target = deleted;
        const int count = pick(5) == 0 ? int(pick(4)) : m.params;
        std::vector<VARIANT> args(static_cast<size_t>(count));
        for (VARIANT& v : args) randomArgument(&v);
        auto* instance = new FakeInstance(target);
        DISPID put = DISPID_PROPERTYPUT;
        const bool isPut = m.flags == DISPATCH_PROPERTYPUT;
        DISPPARAMS params{args.data(), isPut ? &put : nullptr, UINT(args.size()), isPut ? 1u : 0u};
        VARIANT result;
        VariantInit(&result);
        const HRESULT hr = infos[k]->Invoke(static_cast<IHostInstanceAccessor*>(instance), m.id, m.flags, &params,
                                           isPut ? nullptr : &result, nullptr, nullptr);
        if (SUCCEEDED(hr)) ++succeeded;
        ++calls;
        VariantClear(&result);
        for (VARIANT& v : args) VariantClear(&v);
        instance->Release();
        if (calls % 64 == 0) QCoreApplication::processEvents();  // deferred deletions, timers
    }
    RecordProperty("calls", calls);
    EXPECT_GT(calls, 100);
    EXPECT_GT(succeeded, 0);
}

}  // namespace
