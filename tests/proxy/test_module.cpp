// The plug-in's export, its module object and the unload listeners.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host_fakes.h"
#include "proxy_plugin.h"

using hostfake::FakeUnloadListener;

// Follows the reference counts and COM identity of the module object and of the object manager it
// hands out. Both are single objects, so repeated requests must give equal pointers.
TEST(ProxyModule, OneModuleObjectWithACountedReferencePerCall)
{
    ProxyPlugin plugin;
    ASSERT_NE(plugin.getModuleIntf, nullptr);
    EXPECT_EQ(plugin.getModuleIntf(nullptr), E_POINTER);

    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    ASSERT_EQ(plugin.getModuleIntf(&first), S_OK);
    ASSERT_EQ(plugin.getModuleIntf(&second), S_OK);
    EXPECT_EQ(first, second);
    // The module's own reference and the two callers'.
    EXPECT_EQ(first->AddRef(), 4u);
    EXPECT_EQ(first->Release(), 3u);

    IkvQtProxyModule* proxyModule = nullptr;
    ASSERT_EQ(first->QueryInterface(IID_IkvQtProxyModule, reinterpret_cast<void**>(&proxyModule)), S_OK);
    IovModuleIntf* back = nullptr;
    ASSERT_EQ(proxyModule->QueryInterface(IID_IovModuleIntf, reinterpret_cast<void**>(&back)), S_OK);
    // COM identity: whichever interface is asked, IUnknown must come back as the same pointer. The
    // module has two interfaces, so one of them has to stand for the object.
    EXPECT_EQ(static_cast<IUnknown*>(back), first) << "IUnknown is the IovModuleIntf part";
    IUnknown* identity = nullptr;
    ASSERT_EQ(proxyModule->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, first);
    IDispatch* none = nullptr;
    EXPECT_EQ(first->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    // A refused query also has to leave the out pointer null.
    EXPECT_EQ(none, nullptr);

    EXPECT_EQ(proxyModule->GetObjectsManager(nullptr), E_POINTER);
    IUnknown* manager1 = nullptr;
    IUnknown* manager2 = nullptr;
    ASSERT_EQ(proxyModule->GetObjectsManager(&manager1), S_OK);
    ASSERT_EQ(proxyModule->GetObjectsManager(&manager2), S_OK);
    EXPECT_EQ(manager1, manager2);
    IkvQtObjectsManager* managerIntf = nullptr;
    ASSERT_EQ(manager1->QueryInterface(IID_IkvQtObjectsManager, reinterpret_cast<void**>(&managerIntf)), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(managerIntf), manager1) << "IUnknown is the IkvQtObjectsManager part";

    // Eight successful calls above each handed out one reference, and each is given back here. The
    // casts bring the different interface types to the one element type the list needs.
    for (IUnknown* p : {static_cast<IUnknown*>(managerIntf), manager1, manager2, identity,
                        static_cast<IUnknown*>(back), static_cast<IUnknown*>(proxyModule), first, second})
        p->Release();
}

// The two lists are independent: each holds its own reference and refuses duplicates by itself.
// The ordinary list is told first, then the late one, each in the order of adding.
TEST(ProxyModule, ListenerListsAndTheirOrderAtUnload)
{
    // Declared outside the inner block because the listeners write to it while the plug-in unloads
    // at the end of that block.
    std::vector<std::string> log;
    auto* a1 = new FakeUnloadListener(&log, "a1");
    auto* a2 = new FakeUnloadListener(&log, "a2");
    auto* b1 = new FakeUnloadListener(&log, "b1");
    auto* never = new FakeUnloadListener(&log, "never");
    {
        ProxyPlugin plugin;
        ASSERT_NE(plugin.getModuleIntf, nullptr);
        IUnknown* unknown = nullptr;
        ASSERT_EQ(plugin.getModuleIntf(&unknown), S_OK);
        IovModuleIntf* module = nullptr;
        ASSERT_EQ(unknown->QueryInterface(IID_IovModuleIntf, reinterpret_cast<void**>(&module)), S_OK);

        EXPECT_EQ(module->AddUnloadListener(a1), S_OK);
        EXPECT_EQ(module->AddUnloadListener(a1), E_FAIL) << "one pointer once per list";
        EXPECT_EQ(module->AddLateUnloadListener(b1), S_OK);
        EXPECT_EQ(module->AddUnloadListener(a2), S_OK);
        EXPECT_EQ(module->AddLateUnloadListener(a1), S_OK) << "the other list is searched separately";
        EXPECT_EQ(module->AddUnloadListener(never), S_OK);
        EXPECT_EQ(module->RemoveUnloadListener(never), S_OK);
        EXPECT_EQ(module->RemoveUnloadListener(never), S_OK) << "removing an absent listener";
        // a2 is only in the ordinary list, so this changes nothing, and a2 still appears in the
        // log.
        EXPECT_EQ(module->RemoveLateUnloadListener(a2), S_OK);
        // One reference is the test's own, and the ordinary and the late list add one each: 1 + 1
        // + 1 = 3.
        EXPECT_EQ(a1->refs, 3) << "held once per list";
        EXPECT_EQ(never->refs, 1);

        module->Release();
        unknown->Release();
        // Giving back the caller's references does not end the module. Its own reference keeps it
        // until the unload, so nobody has been told yet.
        EXPECT_TRUE(log.empty());
    }  // dlclose: process detach of the plug-in

    const std::string file = ProxyPlugin::FileName();
    // a1 and a2 come from the ordinary list, then b1 and a1 from the late one, so a1 is told
    // twice. The text after the colon is the file name without a directory.
    EXPECT_EQ(log, (std::vector<std::string>{"a1:" + file, "a2:" + file, "b1:" + file, "a1:" + file}));
    EXPECT_EQ(file.find('/'), std::string::npos);
    // The module object went with the unload and gave its references back.
    EXPECT_EQ(a1->refs, 1);
    EXPECT_EQ(b1->refs, 1);
    for (auto* l : {a1, a2, b1, never}) l->Release();
}

TEST(ProxyModule, ReloadAfterUnloadStartsAFreshModule)
{
    ProxyPlugin plugin;
    ASSERT_NE(plugin.handle, nullptr);
    plugin.Unload();
    // Loading again afterwards gives a fresh module.
    ProxyPlugin again;
    IUnknown* unknown = nullptr;
    ASSERT_EQ(again.getModuleIntf(&unknown), S_OK);
    // One reference remains, the fresh module's own. A higher number would mean that counts had
    // been carried over from the earlier load.
    EXPECT_EQ(unknown->Release(), 1u);
}

namespace {

// Changes the first list while it is being told.
class MeddlingListener : public FakeUnloadListener
{
public:
    // The two pointers are kept without a reference, so the test must hold both until the unload
    // is over. This also keeps the reference counts checked at the end free of the meddler's
    // share.
    MeddlingListener(std::vector<std::string>* log, IUnknown* victim, IUnknown* newcomer)
        : FakeUnloadListener(log, "meddler"), victim(victim), newcomer(newcomer)
    {
    }
    // Changes the list first and calls the base class afterwards, which writes the log entry. Both
    // changes are therefore in place before the next listener is told.
    STDMETHODIMP OnModuleUnload(BSTR fileName, IovModuleIntf* module) override
    {
        module->RemoveUnloadListener(victim);
        module->AddUnloadListener(newcomer);
        return FakeUnloadListener::OnModuleUnload(fileName, module);
    }
    IUnknown* victim;
    IUnknown* newcomer;
};

}  // namespace

// The round works from the list as it stood at its start: the victim is told although it was
// removed, and the newcomer is not told although it was added.
TEST(ProxyModule, ListenersChangingTheListsDoNotChangeTheRoundInProgress)
{
    std::vector<std::string> log;
    auto* victim = new FakeUnloadListener(&log, "victim");
    auto* newcomer = new FakeUnloadListener(&log, "newcomer");
    auto* meddler = new MeddlingListener(&log, victim, newcomer);
    {
        ProxyPlugin plugin;
        IUnknown* unknown = nullptr;
        ASSERT_EQ(plugin.getModuleIntf(&unknown), S_OK);
        IovModuleIntf* module = nullptr;
        ASSERT_EQ(unknown->QueryInterface(IID_IovModuleIntf, reinterpret_cast<void**>(&module)), S_OK);
        // The meddler has to come before the victim, or the victim would already have been told
        // when it is removed.
        EXPECT_EQ(module->AddUnloadListener(meddler), S_OK);
        EXPECT_EQ(module->AddUnloadListener(victim), S_OK);
        module->Release();
        unknown->Release();
    }
    const std::string file = ProxyPlugin::FileName();
    EXPECT_EQ(log, (std::vector<std::string>{"meddler:" + file, "victim:" + file}));
    // The removal and the end of the round have given back what the module held, leaving the
    // test's own reference.
    EXPECT_EQ(victim->refs, 1);
    EXPECT_EQ(newcomer->refs, 1) << "released with the module object";
    for (auto* l : {victim, newcomer, static_cast<FakeUnloadListener*>(meddler)}) l->Release();
}

// The base library is in the plug-in whole, with the modules that nothing in
// the plug-in calls (their names stand in its symbol table).
TEST(ProxyModule, CarriesTheWholeBaseLibrary)
{
    // Opening at the end makes tellg give the file size, which sizes the buffer. The seek back to
    // 0 must come before the read.
    std::ifstream in(KVQT_PROXY_PLUGIN, std::ios::binary | std::ios::ate);
    std::string image(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(&image[0], std::streamsize(image.size()));
    ASSERT_FALSE(image.empty());
    // A plain search through the bytes is enough, since a mangled symbol contains the class or
    // function name as readable text.
    for (const char* name : {"MessageFilterScope", "ReportFatalError", "GetHtmlElementName", "PublishWindowText",
                             "MaskUrlParameters", "MemoryStream", "WindowThreadExecutor"})
        EXPECT_NE(image.find(name), std::string::npos) << name;
}
