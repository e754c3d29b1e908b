// The proxy's type information of one small class (seven functions: three
// methods and two properties with getter and setter), built from the
// proxy's own code linked in: what building it costs per function, beside
// reading the same from the class's meta-object, and the heap it keeps once
// built and used (a name looked up, a property read). The class's exposer
// and the superclasses' type informations are made before either is
// measured; only the type information itself counts.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <QApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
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
        const auto found = m_index.find(className);
        return found == m_index.end() ? -1 : found->second;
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
        m_index.emplace(meta->className(), int(m_exposers.size()));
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
            m_index.emplace(meta->className(), int(m_exposers.size()));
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
    std::unordered_map<std::string, int> m_index;  // by class name, as the manager keeps it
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

// ---------------------------------------------------------------- many classes
// Copies of a class's meta-object that differ by their class name alone:
// distinct classes of the same shape, as many as a row needs. A name keeps
// its length: "C" and ten digits for the eleven letters of SmallObject.
class ClassCopies
{
public:
    ClassCopies(const QMetaObject& original, int count)
    {
        const QByteArrayData* strings = original.d.stringdata;
        // The strings' heads come first, each text's offset counted from its head.
        const size_t heads = size_t(strings[0].offset) / sizeof(QByteArrayData);
        size_t bytes = 0;
        for (size_t i = 0; i < heads; ++i)
            bytes = std::max(bytes, i * sizeof(QByteArrayData) + size_t(strings[i].offset) + size_t(strings[i].size) + 1);
        const size_t stride = (bytes + alignof(QByteArrayData) - 1) / alignof(QByteArrayData) * alignof(QByteArrayData);
        m_strings.reset(new QByteArrayData[stride / sizeof(QByteArrayData) * size_t(count)]);
        m_metas.resize(size_t(count), original);
        static unsigned named = 0;
        for (int i = 0; i < count; ++i) {
            auto* copy = reinterpret_cast<QByteArrayData*>(reinterpret_cast<char*>(m_strings.get()) + stride * size_t(i));
            std::memcpy(static_cast<void*>(copy), strings, bytes);
            char* name = reinterpret_cast<char*>(copy) + copy[0].offset;
            char text[16];
            std::snprintf(text, sizeof text, "C%0*u", int(copy[0].size) - 1, ++named);
            std::memcpy(name, text, size_t(copy[0].size));
            m_metas[size_t(i)].d.stringdata = copy;
        }
    }
    const QMetaObject* operator[](int i) const { return &m_metas[size_t(i)]; }

private:
    std::unique_ptr<QByteArrayData[]> m_strings;
    std::vector<QMetaObject> m_metas;
};

// An object of Small that answers as an object of any of its copies.
template <class Small>
class Posing : public Small
{
public:
    const QMetaObject* as = &Small::staticMetaObject;
    const QMetaObject* metaObject() const override { return as; }
};

long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The first use of classes never met, one after another, as a host meets an
// application's classes: each class's exposer and type information made, a
// name looked up and a property read, and all of it kept. The heap grows as
// they are made (nothing made before is freed), so its fresh pages are part
// of the time; bytes: the heap each class keeps, its exposer's included.
constexpr int kDistinctClasses = 10000;

template <class Small>
void FirstUseOfMany(benchmark::State& state)
{
    // Kept for the run: a repetition's classes never reuse an earlier one's heap.
    struct Kept {
        std::vector<std::unique_ptr<ClassCopies>> classes;  // outlive their exposers, which share their strings
        Catalog catalog;
        std::vector<ITypeInfo*> typeInfos;
        Posing<Small> object;
    };
    static Kept* const kept = [] {
        auto* made = new Kept;
        ITypeInfo* super = nullptr;
        made->catalog.Exposer(Small::staticMetaObject.superClass())->GetTypeInfo(&super);
        LPOLESTR anyName[] = {const_cast<LPOLESTR>(u"objectName")};
        MEMBERID unused;
        super->GetIDsOfNames(anyName, 1, &unused);  // built
        made->typeInfos.push_back(super);
        return made;
    }();
    double bytes = 0, faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kept->classes.push_back(std::make_unique<ClassCopies>(Small::staticMetaObject, kDistinctClasses));
        const ClassCopies& copies = *kept->classes.back();
        kept->typeInfos.reserve(kept->typeInfos.size() + kDistinctClasses);
        const size_t before = HeapInUse();
        const long faultsBefore = PageFaults();
        state.ResumeTiming();
        for (int i = 0; i < kDistinctClasses; ++i) {
            kept->object.as = copies[i];
            ITypeInfo* typeInfo = nullptr;
            if (!BuildAndUse(state, kept->catalog.Exposer(copies[i]), &kept->object, &typeInfo)) break;
            kept->typeInfos.push_back(typeInfo);
        }
        state.PauseTiming();
        bytes = (double(HeapInUse()) - double(before)) / kDistinctClasses;
        faults = double(PageFaults() - faultsBefore) / kDistinctClasses;
        state.ResumeTiming();
    }
    state.counters["bytes"] = bytes;
    state.counters["faults"] = faults;  // pages first touched, per class
    state.counters["per_function"] = benchmark::Counter(double(kDistinctClasses) * kFunctions,
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
void BM_ClassFirstUse_DistinctObjects(benchmark::State& state) { FirstUseOfMany<SmallObject>(state); }
void BM_ClassFirstUse_DistinctWidgets(benchmark::State& state) { FirstUseOfMany<SmallWidget>(state); }
BENCHMARK(BM_ClassFirstUse_DistinctObjects)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassFirstUse_DistinctWidgets)->Iterations(1)->Unit(benchmark::kMillisecond);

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
         {"same, a widget class / the object class", "BM_SmallTypeInfoBuild_Widget", "BM_SmallTypeInfoBuild_Object"}},
        {},
        {{"a class's first use, 10,000 distinct classes: heap per class", "BM_ClassFirstUse_DistinctObjects/iterations:1",
          "bytes", 4096},
         {"same: time per function", "BM_ClassFirstUse_DistinctObjects/iterations:1", "per_function", 10e-6},
         {"same, widget classes: heap per class", "BM_ClassFirstUse_DistinctWidgets/iterations:1", "bytes", 4096},
         {"same: time per function", "BM_ClassFirstUse_DistinctWidgets/iterations:1", "per_function", 10e-6}});
}

#include "bench_type_info.moc"
