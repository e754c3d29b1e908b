// The plug-ins as the host loads them: the real kvQtWrappers for its module
// object and unload listeners, and a fixture plug-in built from the same
// frame with fake exposers for the exit with exposers still held.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <winplat/testing.h>

#include <atlbase.h>
#include <atlcomcli.h>

#include <QString>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BaseOV/ModuleIntf.h"
#include "host_plugin.h"
#include "kvQtWrappersInterfaces.h"
#include "plugin_unload.h"


namespace {

class Plugin : public hostfake::LoadedPlugin
{
public:
    using LoadedPlugin::LoadedPlugin;
    template <class I>
    CComPtr<I> Module()
    {
        CComPtr<IUnknown> module;
        CComPtr<I> intf;
        if (getModuleIntf && SUCCEEDED(getModuleIntf(&module)))
            module->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&intf));
        return intf;
    }
};

// The unload notices, written on the thread that unloads the plug-in.
class UnloadLog
{
public:
    void Add(std::string entry)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_entries;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_entries;
};

// Records each unload notice as "tag:file name" plus the disconnection passes seen so far.
class Listener final : public IModuleUnloadListener
{
public:
    Listener(UnloadLog* log, std::string tag, const std::atomic<int>* passes = nullptr)
        : log(log), tag(std::move(tag)), passes(passes)
    {
    }
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const long left = --refs;
        if (left == 0) delete this;
        return ULONG(left);
    }
    STDMETHODIMP OnModuleUnload(BSTR fileName, IovModuleIntf* module) override
    {
        std::string name;
        for (const WCHAR* c = fileName; c && *c; ++c) name += char(*c);
        log->Add(tag + ":" + name + (module ? "" : ":no-module"));
        if (passes) passesWhenTold = passes->load();
        return S_OK;
    }
    UnloadLog* log;
    std::string tag;
    const std::atomic<int>* passes;
    std::atomic<int> passesWhenTold{-1};
    std::atomic<long> refs{1};
};

// Counts the registry's disconnection passes (each opens with this marker).
class DisconnectPasses
{
public:
    DisconnectPasses() { winplat_SetDebugOutputHook(&DisconnectPasses::Hook, this); }
    ~DisconnectPasses() { winplat_SetDebugOutputHook(nullptr, nullptr); }
    std::atomic<int> count{0};

private:
    static void Hook(const char* text, void* context)
    {
        if (text && std::string(text) == "OVR_INTERNAL_DISABLE_EXCEPTION") ++static_cast<DisconnectPasses*>(context)->count;
    }
};

TEST(WrappersPlugin, OneModuleObjectWithACountedReferencePerCall)
{
    Plugin plugin(KVQT_WRAPPERS_PLUGIN);
    ASSERT_NE(plugin.getModuleIntf, nullptr);
    EXPECT_EQ(plugin.getModuleIntf(nullptr), E_POINTER);

    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    ASSERT_EQ(plugin.getModuleIntf(&first), S_OK);
    ASSERT_EQ(plugin.getModuleIntf(&second), S_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->AddRef(), 4u) << "the module's own reference and one per call";
    EXPECT_EQ(first->Release(), 3u);

    CComPtr<IWrappersModule> wrappers;
    ASSERT_EQ(first->QueryInterface(__uuidof(IWrappersModule), reinterpret_cast<void**>(&wrappers)), S_OK);
    CComPtr<IovModuleIntf> back;
    ASSERT_EQ(wrappers->QueryInterface(__uuidof(IovModuleIntf), reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(back.p), first) << "IUnknown is the IovModuleIntf part";
    CComPtr<IWrappersModule> again;
    ASSERT_EQ(back->QueryInterface(__uuidof(IWrappersModule), reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again.p, wrappers.p);
    CComPtr<IUnknown> identity;
    ASSERT_EQ(wrappers->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity.p, first);
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(first->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    first->Release();
    second->Release();
}

TEST(WrappersPlugin, EveryManagerRequestMakesANewManager)
{
    Plugin plugin(KVQT_WRAPPERS_PLUGIN);
    CComPtr<IWrappersModule> module = plugin.Module<IWrappersModule>();
    ASSERT_TRUE(module);
    EXPECT_EQ(module->CreateWrappersManager(nullptr), E_POINTER);
    CComPtr<IUnknown> first, second;
    ASSERT_EQ(module->CreateWrappersManager(&first), S_OK);
    ASSERT_EQ(module->CreateWrappersManager(&second), S_OK);
    EXPECT_NE(first.p, second.p);
    EXPECT_EQ(first.p->AddRef(), 2u) << "the caller holds the manager's only reference";
    first.p->Release();
    CComPtr<IkvQtDispatchNotificator> setter;
    ASSERT_EQ(first->QueryInterface(__uuidof(IkvQtDispatchNotificator), reinterpret_cast<void**>(&setter)), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(setter.p), first.p);
    CComPtr<IWrappersManager> manager;
    ASSERT_EQ(first->QueryInterface(__uuidof(IWrappersManager), reinterpret_cast<void**>(&manager)), S_OK);
    // Names outside the factory are refused, whatever else is there.
    IDispatch* out = nullptr;
    EXPECT_EQ(manager->CreateWrapperByTypeName(u"QObject", nullptr, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(WrappersPlugin, UnloadTellsListListenersThenLateListenersWithTheFileName)
{
    UnloadLog log;
    auto* a1 = new Listener(&log, "a1");
    auto* a2 = new Listener(&log, "a2");
    auto* b1 = new Listener(&log, "b1");
    std::string fileName;
    {
        Plugin plugin(KVQT_WRAPPERS_PLUGIN);
        fileName = plugin.FileName();
        CComPtr<IovModuleIntf> module = plugin.Module<IovModuleIntf>();
        ASSERT_TRUE(module);
        EXPECT_EQ(module->AddLateUnloadListener(b1), S_OK);
        EXPECT_EQ(module->AddUnloadListener(a1), S_OK);
        EXPECT_EQ(module->AddUnloadListener(a2), S_OK);
        EXPECT_EQ(module->AddUnloadListener(a1), E_FAIL);
        module.Release();
        plugin.Unload();
    }
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"a1:" + fileName, "a2:" + fileName, "b1:" + fileName}));
    for (Listener* l : {a1, a2, b1}) EXPECT_EQ(l->Release(), 0u) << "the module object released its listeners";
}

TEST(WrappersPlugin, UnloadWithoutModuleObjectIsQuiet)
{
    DisconnectPasses passes;
    Plugin plugin(KVQT_WRAPPERS_PLUGIN);
    plugin.Unload();
    EXPECT_EQ(passes.count.load(), 1) << "only the registry's exit pass";
}

// The fixture plug-in's factory maps every name to a fake exposer without levels.
// An exposer the host still holds keeps the plug-in mapped past the host's
// unload; when it goes, the plug-in unloads and the exit steps find nothing
// left to wait for.
TEST(WrappersPluginExit, HeldExposerKeepsThePluginUntilItIsReleased)
{
    DisconnectPasses passes;
    UnloadLog log;
    auto* listener = new Listener(&log, "a", &passes.count);
    int widget = 0;
    Plugin plugin(KVQT_WRAPPERS_FIXTURE);
    CComPtr<IWrappersModule> module = plugin.Module<IWrappersModule>();
    ASSERT_TRUE(module);
    CComPtr<IovModuleIntf> listeners;
    ASSERT_EQ(module->QueryInterface(__uuidof(IovModuleIntf), reinterpret_cast<void**>(&listeners)), S_OK);
    ASSERT_EQ(listeners->AddUnloadListener(listener), S_OK);
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(module->CreateWrappersManager(&unknown), S_OK);
    CComPtr<IWrappersManager> manager;
    ASSERT_EQ(unknown->QueryInterface(__uuidof(IWrappersManager), reinterpret_cast<void**>(&manager)), S_OK);
    CComPtr<IDispatch> kept;
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QWidget", &widget, &kept), S_OK);
    // A released exposer holds nothing.
    CComPtr<IDispatch> released;
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QRect", nullptr, &released), S_OK);
    released.Release();
    manager.Release();
    unknown.Release();
    listeners.Release();
    module.Release();

    hostfake::Close(plugin.handle);  // the host unloads early
    plugin.handle = nullptr;
    EXPECT_FALSE(hostfake::IsUnmapped(KVQT_WRAPPERS_FIXTURE));
    CComPtr<IkvInstanceProxy> proxy;
    ASSERT_EQ(kept->QueryInterface(__uuidof(IkvInstanceProxy), reinterpret_cast<void**>(&proxy)), S_OK);
    void* instance = nullptr;
    EXPECT_EQ(proxy->GetInstance(&instance), S_OK) << "still working";
    EXPECT_EQ(instance, &widget);
    EXPECT_TRUE(log.Entries().empty()) << "no detach while the host holds an exposer";

    proxy.Release();
    kept.Release();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!hostfake::IsUnmapped(KVQT_WRAPPERS_FIXTURE) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(hostfake::IsUnmapped(KVQT_WRAPPERS_FIXTURE));
    EXPECT_EQ(log.Entries().size(), 1u) << "told at the unload that followed";
    EXPECT_EQ(listener->passesWhenTold.load(), 0) << "listeners hear of the unload before any disconnection";
    EXPECT_EQ(passes.count.load(), 1) << "only the exit pass: nothing was left to wait for";
    EXPECT_EQ(listener->Release(), 0u);
}

// One load of the real plug-in as a host uses it: a value result made by a
// member (noted in the plug-in's record of value copies) and taken back by
// the host, an item of a tree read (the plug-in's index of the tree's items),
// everything released, the plug-in unloaded.
void LoadUseAndUnload()
{
    // One tree for every load: what Qt makes for a tree is not the plug-in's.
    static QTreeWidget& tree = [] () -> QTreeWidget& {
        auto* made = new QTreeWidget;
        for (int i = 0; i < 500; ++i) new QTreeWidgetItem(made, {QString::number(i)});
        return *made;
    }();
    Plugin plugin(KVQT_WRAPPERS_PLUGIN);
    CComPtr<IWrappersModule> module = plugin.Module<IWrappersModule>();
    ASSERT_TRUE(module);
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(module->CreateWrappersManager(&unknown), S_OK);
    CComPtr<IWrappersManager> manager;
    ASSERT_EQ(unknown->QueryInterface(__uuidof(IWrappersManager), reinterpret_cast<void**>(&manager)), S_OK);
    QString text(QStringLiteral("cycle"));
    CComPtr<IDispatch> exposer;
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QString", &text, &exposer), S_OK);
    LPOLESTR name = const_cast<LPOLESTR>(u"QString_toUpper");
    DISPID id = 0;
    ASSERT_EQ(exposer->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    DISPPARAMS none{};
    CComVariant result;
    ASSERT_EQ(exposer->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    CComPtr<IkvInstanceProxy> copy;
    ASSERT_EQ(result.pdispVal->QueryInterface(__uuidof(IkvInstanceProxy), reinterpret_cast<void**>(&copy)), S_OK);
    void* upper = nullptr;
    ASSERT_EQ(copy->GetInstance(&upper), S_OK);
    EXPECT_EQ(*static_cast<QString*>(upper), QStringLiteral("CYCLE"));
    copy.Release();
    result.Clear();
    delete static_cast<QString*>(upper);  // the host takes what it knows
    CComPtr<IDispatch> item;
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QTreeWidgetItem", tree.topLevelItem(499), &item), S_OK);
    name = const_cast<LPOLESTR>(u"QTreeWidgetItem_text");
    ASSERT_EQ(item->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    CComVariant column(0);
    DISPPARAMS args{&column, nullptr, 1, 0};
    result.Clear();
    ASSERT_EQ(item->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &args, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    ASSERT_EQ(result.pdispVal->QueryInterface(__uuidof(IkvInstanceProxy), reinterpret_cast<void**>(&copy)), S_OK);
    void* cell = nullptr;
    ASSERT_EQ(copy->GetInstance(&cell), S_OK);
    EXPECT_EQ(*static_cast<QString*>(cell), QStringLiteral("499"));
    copy.Release();
    result.Clear();
    delete static_cast<QString*>(cell);
    item.Release();
    exposer.Release();
    manager.Release();
    unknown.Release();
    module.Release();
    plugin.Unload();
    EXPECT_TRUE(hostfake::IsUnmapped(KVQT_WRAPPERS_PLUGIN));
}

// Loads and unloads leave nothing of the plug-in behind: what the first ones
// make once per process (the stand-in's own tables, Qt's) is made by then.
// (The plug-in's own record of value copies alone was 18 kB a load.)
TEST(WrappersPluginCycles, HundredLoadsAndUnloadsLeaveNoGrowth)
{
    constexpr int kMeasured = 90;
    long long growth = 0;
    ASSERT_TRUE(hostfake::GrowthOverLoads(10, kMeasured, [] {
        LoadUseAndUnload();
        return !HasFatalFailure();
    }, &growth));
    RecordProperty("growth_bytes", std::to_string(growth));
    EXPECT_LT(growth, hostfake::kBytesLeftPerLoad * kMeasured) << growth << " bytes over " << kMeasured << " loads";
}

}  // namespace
