// The proxy's type information of one small class (seven functions: three
// methods and two properties with getter and setter), built from the
// proxy's own code linked in: what building it costs per function, beside
// reading the same from the class's meta-object, and the heap it keeps once
// built and used (a name looked up, a property read). The class's exposer
// and the superclasses' type informations are made before either is
// measured; only the type information itself counts.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QWidget>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ExposerCatalog.h"
#include "Exposers.h"
#include "QtCustomTypeInfo.h"
#include "Quellmar/StubManager.h"
#include "bench_ratios.h"
#include "host_paths/host_paths.h"

namespace {

// The seven functions, the same in both classes (moc expands the macro).
#define KVQT_SEVEN_FUNCTIONS                                  \
    Q_PROPERTY(int value READ value WRITE setValue)           \
    Q_PROPERTY(QString title READ title WRITE setTitle)       \
public:                                                       \
    Q_INVOKABLE int count() const { return 3; }               \
    Q_INVOKABLE void reset() { m_value = 0; }                 \
    Q_INVOKABLE QString label() const { return m_title; }     \
    int value() const { return m_value; }                     \
    void setValue(int v) { m_value = v; }                     \
    QString title() const { return m_title; }                 \
    void setTitle(const QString& t) { m_title = t; }          \
                                                              \
private:                                                      \
    int m_value = 7;                                          \
    QString m_title;

class SmallObject : public QObject
{
    Q_OBJECT
    KVQT_SEVEN_FUNCTIONS
};

// The same seven functions on a widget: its superclasses hold hundreds of names.
class SmallWidget : public QWidget
{
    Q_OBJECT
    KVQT_SEVEN_FUNCTIONS
};

constexpr int kFunctions = 7;

// The object manager as far as exposers need it: their cache by class name.
class Catalog : public IExposerCatalog
{
public:
    Catalog()
    {
        CComObject<Quellmar::CStubManager>* registry = nullptr;
        CComObject<Quellmar::CStubManager>::CreateInstance(&registry);
        m_registry = registry;
        m_registry->AddRef();
    }
    ~Catalog()
    {
        for (CkvQtObjectExposer* e : m_exposers) delete e;
        m_registry->Release();
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int FindExposerIndex(const char* className) override
    {
        for (size_t i = 0; i < m_exposers.size(); ++i)
            if (std::strcmp(m_exposers[i]->MetaObject()->className(), className) == 0) return int(i);
        return -1;
    }
    CkvQtObjectExposer* ExposerAt(int position) override { return m_exposers[size_t(position)]; }
    size_t ExposerCount() const override { return m_exposers.size(); }
    Quellmar::CStubManager* GetStubManager() override { return m_registry; }
    IHostWrapperFactory* GetHostWrapperFactory() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE GetClassName(QObject*, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetQtIndex(QWidget*, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetQtText(QObject*, BSTR*) override { return E_NOTIMPL; }

    // The exposer of meta's class, its superclasses' first, as the manager makes them.
    CkvQtObjectExposer* Exposer(const QMetaObject* meta)
    {
        const int at = FindExposerIndex(meta->className());
        if (at >= 0) return m_exposers[size_t(at)];
        if (meta->superClass()) Exposer(meta->superClass());
        auto* exposer = new CkvQtObjectExposer(meta);
        exposer->Init(this, nullptr);
        m_exposers.push_back(exposer);
        return exposer;
    }
    // A fresh exposer of meta's class in its place: its type information is made anew.
    CkvQtObjectExposer* Renew(const QMetaObject* meta)
    {
        const int at = FindExposerIndex(meta->className());
        auto* exposer = new CkvQtObjectExposer(meta);
        exposer->Init(this, nullptr);
        if (at < 0) {
            m_exposers.push_back(exposer);
        } else {
            delete m_exposers[size_t(at)];
            m_exposers[size_t(at)] = exposer;
        }
        return exposer;
    }

private:
    CComObject<Quellmar::CStubManager>* m_registry = nullptr;
    std::vector<CkvQtObjectExposer*> m_exposers;
};

class Instance : public host_paths::Fake<IHostInstanceAccessor>
{
public:
    explicit Instance(QObject* o) : m_object(o) {}
    STDMETHODIMP GetInstance(void** out) override { return *out = m_object, S_OK; }

private:
    QObject* m_object;
};

// The type information of exposer made, built and used: a name looked up
// and a property read. Fails the run when any step fails.
bool BuildAndUse(benchmark::State& state, CkvQtObjectExposer* exposer, QObject* object, ITypeInfo** out)
{
    ITypeInfo* typeInfo = nullptr;
    if (FAILED(exposer->GetTypeInfo(&typeInfo))) {
        state.SkipWithError("no type information");
        return false;
    }
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"value")};
    MEMBERID id = MEMBERID_NIL;
    Instance instance(object);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    if (FAILED(typeInfo->GetIDsOfNames(names, 1, &id)) ||
        FAILED(typeInfo->Invoke(static_cast<IUnknown*>(&instance), id, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                nullptr)) ||
        result.lVal != 7) {
        state.SkipWithError("the type information does not answer");
        typeInfo->Release();
        return false;
    }
    *out = typeInfo;
    return true;
}

// With exposer: the class's exposer is made in the timed part too (the
// whole first use of a class whose superclasses are known).
template <class Small, bool WithExposer>
void Build(benchmark::State& state)
{
    Catalog catalog;
    Small object;
    catalog.Exposer(&Small::staticMetaObject);
    // The superclasses' type informations exist already, as they would after the first class.
    ITypeInfo* super = nullptr;
    catalog.Exposer(Small::staticMetaObject.superClass())->GetTypeInfo(&super);
    super->GetTypeAttr(nullptr);  // built
    LPOLESTR anyName[] = {const_cast<LPOLESTR>(u"objectName")};
    MEMBERID unused;
    super->GetIDsOfNames(anyName, 1, &unused);
    for (auto _ : state) {
        if (!WithExposer) state.PauseTiming();
        CkvQtObjectExposer* exposer = catalog.Renew(&Small::staticMetaObject);
        if (!WithExposer) state.ResumeTiming();
        ITypeInfo* typeInfo = nullptr;
        if (!BuildAndUse(state, exposer, &object, &typeInfo)) break;
        typeInfo->Release();
    }
    super->Release();
    // Seconds per function of the seven.
    state.counters["per_function"] =
        benchmark::Counter(kFunctions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What any description of the class has to read: its own methods with their
// parameters and its properties with their types.
template <class Small>
void ReadMetaObject(benchmark::State& state)
{
    for (auto _ : state) {
        const QMetaObject* m = &Small::staticMetaObject;
        size_t bytes = 0;
        for (int i = m->methodOffset(); i < m->methodCount(); ++i) {
            const QMetaMethod method = m->method(i);
            bytes += method.methodSignature().size() + std::strlen(method.typeName());
            for (const QByteArray& name : method.parameterNames()) bytes += name.size();
            for (const QByteArray& type : method.parameterTypes()) bytes += type.size();
        }
        for (int i = m->propertyOffset(); i < m->propertyCount(); ++i) {
            const QMetaProperty property = m->property(i);
            bytes += std::strlen(property.name()) + std::strlen(property.typeName());
        }
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_SmallTypeInfoBuild_Object(benchmark::State& state) { Build<SmallObject, false>(state); }
void BM_SmallTypeInfoBuild_Widget(benchmark::State& state) { Build<SmallWidget, false>(state); }
void BM_SmallClassFirstUse_Object(benchmark::State& state) { Build<SmallObject, true>(state); }
void BM_SmallClassFirstUse_Widget(benchmark::State& state) { Build<SmallWidget, true>(state); }
void BM_SmallClassMetaObjectRead(benchmark::State& state) { ReadMetaObject<SmallObject>(state); }
BENCHMARK(BM_SmallTypeInfoBuild_Object)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallTypeInfoBuild_Widget)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallClassFirstUse_Object)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallClassFirstUse_Widget)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallClassMetaObjectRead)->Unit(benchmark::kMicrosecond);

// The heap a built and used type information of the class keeps: bytes in
// use after making many of them, less before, per type information (their
// exposers made before, a first one made and used before too).
template <class Small>
void Memory(benchmark::State& state)
{
    constexpr int kMany = 64;
    Catalog catalog;
    Small object;
    ITypeInfo* first = nullptr;
    if (!BuildAndUse(state, catalog.Exposer(&Small::staticMetaObject), &object, &first)) return;
    double bytes = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CkvQtObjectExposer>> exposers;
        for (int i = 0; i < kMany; ++i) {
            exposers.emplace_back(new CkvQtObjectExposer(&Small::staticMetaObject));
            exposers.back()->Init(&catalog, nullptr);
        }
        std::vector<ITypeInfo*> made;
        made.reserve(kMany);
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        for (auto& exposer : exposers) {
            ITypeInfo* typeInfo = nullptr;
            if (!BuildAndUse(state, exposer.get(), &object, &typeInfo)) break;
            made.push_back(typeInfo);
        }
        bytes = (double(mallinfo2().uordblks) - double(before)) / kMany;
        for (ITypeInfo* t : made) t->Release();
    }
    first->Release();
    state.counters["bytes"] = bytes;
}
void BM_SmallTypeInfoMemory_Object(benchmark::State& state) { Memory<SmallObject>(state); }
void BM_SmallTypeInfoMemory_Widget(benchmark::State& state) { Memory<SmallWidget>(state); }
BENCHMARK(BM_SmallTypeInfoMemory_Object)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallTypeInfoMemory_Widget)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::RunInApplication(
        argc, argv,
        {{"small class's type information, built and used / its meta-object read",
          "BM_SmallTypeInfoBuild_Object", "BM_SmallClassMetaObjectRead"},
         {"same, with its exposer / its meta-object read", "BM_SmallClassFirstUse_Object",
          "BM_SmallClassMetaObjectRead"},
         {"same, a widget class / the object class", "BM_SmallTypeInfoBuild_Widget", "BM_SmallTypeInfoBuild_Object"}});
}

#include "bench_type_info.moc"
