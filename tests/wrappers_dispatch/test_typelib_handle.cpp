// Where a wrapper object's type information comes from: the plug-in's own
// file, loaded once per process on first need, tried again while it fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "dispatch_support.h"
#include "WrapperLevels.h"
#include "WrappersModuleState.h"

using namespace dispatch_test;
using kvqt::wrappers::g_levelMakers;

namespace {

// Index into g_levelMakers of the level whose interface is Iwrp_QMetaObject.
constexpr unsigned kQMetaObject = 2;

// AddRef returns the count with its own reference included, hence the subtraction: an object held
// three times answers 4, and the result is 3. The number means something only while no other
// thread touches the object.
ULONG References(IUnknown* p)
{
    const ULONG n = p->AddRef();
    p->Release();
    return n - 1;
}

class TypeLibHandle : public ::testing::Test {
protected:
    // The module handle and the loaded library belong to the whole process, so they are put back
    // even when a failed ASSERT ends a test early.
    void TearDown() override { UseTypeLibOf(TypeLibModule()); }
};

}  // namespace

TEST_F(TypeLibHandle, WithoutTheLibraryEveryCallFailsWritesNothingAndTriesAgain)
{
    UseTypeLibOf(ModuleWithoutTypeLib());
    CComPtr<IDispatch> d = g_levelMakers[kQMetaObject](nullptr, TestManager());
    ASSERT_TRUE(d);
    // The second round must look exactly like the first, which shows that a failed load leaves
    // nothing behind that changes later calls.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UINT count = 0;
        // The count is answered without the type library; the calls after it need the library and
        // fail.
        EXPECT_EQ(d->GetTypeInfoCount(&count), S_OK);
        EXPECT_EQ(count, 1u);
        // A marker that is never dereferenced. It is a raw pointer because a CComPtr would call
        // Release on it.
        ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1234);
        EXPECT_EQ(d->GetTypeInfo(0, 0, &info), E_FAIL);
        EXPECT_EQ(info, reinterpret_cast<ITypeInfo*>(0x1234));
        // Even with a null out pointer, the failed load is what gets reported.
        EXPECT_EQ(d->GetTypeInfo(0, 0, nullptr), E_FAIL);

        std::u16string name = u"QMetaObject_classInfo";
        LPOLESTR names[] = {name.data()};
        DISPID id = 77;
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), E_FAIL);
        EXPECT_EQ(id, 77);

        VARIANT arg;
        VariantInit(&arg);
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        // The result, excep and argErr start with values other than zero, so that a call which
        // merely clears its outputs before failing is caught too.
        result.vt = VT_I4;
        result.lVal = 5;
        EXCEPINFO excep{};
        excep.scode = 9;
        UINT argErr = 3;
        EXPECT_EQ(d->Invoke(0x0D001004, IID_NULL, 0, DISPATCH_METHOD, &dp, &result, &excep, &argErr), E_FAIL);
        EXPECT_EQ(result.vt, VT_I4);
        EXPECT_EQ(result.lVal, 5);
        EXPECT_EQ(excep.scode, 9);
        EXPECT_EQ(argErr, 3u);
        EXPECT_EQ(g_pWrappersTypeLib.load(), nullptr);
    }

    // Once the file carries the library, the next call on the same object succeeds.
    SetWrappersInstance(TypeLibModule());
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(d->GetTypeInfo(0, 0, &info), S_OK);
    EXPECT_EQ(InterfaceName(info), "Iwrp_QMetaObject");
    EXPECT_NE(g_pWrappersTypeLib.load(), nullptr);
}

TEST_F(TypeLibHandle, LoadedOnceAndSharedByEveryWrapperObject)
{
    UseTypeLibOf(TypeLibModule());
    CComPtr<IDispatch> a = g_levelMakers[kQMetaObject](nullptr, TestManager());
    CComPtr<IDispatch> b = g_levelMakers[kQMetaObject](nullptr, TestManager());
    // A level of another class, to show that the library is shared across classes and not only
    // between objects of one class.
    CComPtr<IDispatch> c = g_levelMakers[0](nullptr, TestManager());
    EXPECT_EQ(g_pWrappersTypeLib.load(), nullptr);  // making levels loads nothing
    CComPtr<ITypeInfo> ia, ib, ic;
    ASSERT_EQ(a->GetTypeInfo(0, 0, &ia), S_OK);
    ITypeLib* lib = g_pWrappersTypeLib.load();
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(b->GetTypeInfo(0, 0, &ib), S_OK);
    ASSERT_EQ(c->GetTypeInfo(0, 0, &ic), S_OK);
    EXPECT_EQ(g_pWrappersTypeLib.load(), lib);
    // Asks each type information for its container, since an equal global pointer alone would not
    // show that all three came from that library.
    for (ITypeInfo* info : {ia.p, ib.p, ic.p}) {
        CComPtr<ITypeLib> container;
        UINT index = 0;
        ASSERT_EQ(info->GetContainingTypeLib(&container, &index), S_OK);
        EXPECT_EQ(container.p, lib);
    }
}

TEST_F(TypeLibHandle, APathLongerThanMaxPathStillLoads)
{
    namespace fs = std::filesystem;
    // The two long names alone give 240 characters; with the 15 of the prefix and the 18 of the
    // file name the path passes MAX_PATH, which is 260. The process id keeps runs at the same time
    // apart.
    const fs::path dir = fs::temp_directory_path() / ("kvqt-long-path-" + std::to_string(getpid())) /
                         std::string(120, 'a') / std::string(120, 'b');
    fs::create_directories(dir);
    const fs::path copy = dir / "typelib_carrier.so";
    fs::copy_file(KVQT_TYPELIB_CARRIER, copy, fs::copy_options::overwrite_existing);
    const std::u16string wide = Wide(copy.c_str());
    ASSERT_GT(wide.size(), size_t(MAX_PATH));
    HMODULE carrier = LoadLibraryW(wide.c_str());  // stays loaded: its library may be in use
    ASSERT_NE(carrier, nullptr);

    WCHAR cut[MAX_PATH];
    // A return value equal to the buffer size means the path was cut, so the load below succeeds
    // only if the path is read through a larger buffer.
    EXPECT_EQ(GetModuleFileNameW(carrier, cut, MAX_PATH), DWORD(MAX_PATH));  // would not fit

    UseTypeLibOf(carrier);
    CComPtr<IDispatch> d = g_levelMakers[kQMetaObject](nullptr, TestManager());
    CComPtr<ITypeInfo> info;
    EXPECT_EQ(d->GetTypeInfo(0, 0, &info), S_OK);
    EXPECT_EQ(InterfaceName(info), "Iwrp_QMetaObject");
    info.Release();
    d.Release();
    // Switches back before the copy is deleted, so that no later load looks for a file that is
    // gone.
    UseTypeLibOf(TypeLibModule());
    std::error_code ignored;
    // Two parents up from dir is the directory named after the process id, so the whole tree goes;
    // a failed cleanup does not fail the test.
    fs::remove_all(dir.parent_path().parent_path(), ignored);
}

// First calls on one exposer from several threads at once: the library is
// loaded once, each level keeps exactly one reference to its type
// information, and nothing is leaked.
TEST_F(TypeLibHandle, ConcurrentFirstCallsLoadOnceAndLeakNothing)
{
    const MethodRow* show = FindMethod("QWidget_show");
    const MethodRow* setDefault = FindMethod("QPushButton_setDefault");
    ASSERT_TRUE(show && setDefault);

    // One sequential round gives the reference counts to expect.
    auto round = [&](int threads, std::vector<ULONG>& infoRefs, ULONG& libRefs, ITypeLib*& lib) {
        // Drops the library loaded by the round before, so that the threads of each round meet a
        // first load again.
        UseTypeLibOf(TypeLibModule());
        CComPtr<IDispatch> e = MakeExposer(u"QPushButton");
        ASSERT_TRUE(e);
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        auto work = [&] {
            // Each thread reports in and then waits for the rest, so that the first calls start as
            // close together as possible.
            ready.fetch_add(1);
            while (ready.load() < threads) std::this_thread::yield();
            for (UINT i = 0; i < 3; ++i) {
                CComPtr<ITypeInfo> info;
                if (e->GetTypeInfo(i, 0, &info) != S_OK) failures.fetch_add(1);
            }
            DISPID id = 0;
            // This name belongs to the last of the three levels and QWidget_show to the first, so
            // the calls reach both ends of the chain.
            if (IdOfName(e, "QPushButton_setDefault", &id) != S_OK || id != setDefault->dispid) failures.fetch_add(1);
            // The exposer was made over a null instance, so the member is expected to refuse the
            // call and no real widget is shown.
            if (CallMethod(e, show->dispid, 0) != DISP_E_EXCEPTION) failures.fetch_add(1);
        };
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(work);
        // All threads have finished before references are counted, so the counts below stand
        // still.
        for (auto& t : pool) t.join();
        EXPECT_EQ(failures.load(), 0);

        lib = g_pWrappersTypeLib.load();
        ASSERT_NE(lib, nullptr);
        infoRefs.clear();
        for (UINT i = 0; i < 3; ++i) {
            CComPtr<ITypeInfo> info;
            ASSERT_EQ(e->GetTypeInfo(i, 0, &info), S_OK);
            CComPtr<ITypeLib> container;
            UINT index = 0;
            ASSERT_EQ(info->GetContainingTypeLib(&container, &index), S_OK);
            EXPECT_EQ(container.p, lib);
            container.Release();
            // Takes off the reference held by the local info: if only the level holds another,
            // References gives 2 and 1 is stored.
            infoRefs.push_back(References(info) - 1);
        }
        // Counted while the exposer still lives, so what its levels hold is included in the same
        // way in each round.
        libRefs = References(lib);
    };

    std::vector<ULONG> wantInfo;
    ULONG wantLib = 0;
    ITypeLib* lib = nullptr;
    // A single thread cannot race with itself, so its counts serve as the measure for the rounds
    // with eight.
    round(1, wantInfo, wantLib, lib);
    for (int r = 0; r < 10; ++r) {
        std::vector<ULONG> info;
        ULONG libRefs = 0;
        round(8, info, libRefs, lib);
        // A thread that lost the race and kept its extra reference would push a count above the
        // one from the single thread.
        EXPECT_EQ(info, wantInfo) << "round " << r;
        EXPECT_EQ(libRefs, wantLib) << "round " << r;
    }
}
