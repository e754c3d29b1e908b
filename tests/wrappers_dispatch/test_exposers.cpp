// Every exposer class: made by its type name, registered while it lives,
// attached to the levels of its chain in order, and gone without a trace.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <typeinfo>
#include <vector>

#include "dispatch_support.h"
#include "WrapperFactory.h"

using namespace dispatch_test;

namespace {

std::string DynamicClassName(IDispatch* d)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*d).name(), nullptr, nullptr, &status),
                                               std::free);
    return status == 0 ? name.get() : "";
}

}  // namespace

TEST(Exposers, TheFactoryTableFollowsTheExposerTable)
{
    const auto& chains = Chains();
    ASSERT_EQ(chains.size(), 581u);
    ASSERT_EQ(g_wrapperFactoryCount, 581u);
    for (size_t i = 0; i < chains.size(); ++i) {
        EXPECT_EQ(chains[i].index, int(i + 1));
        EXPECT_EQ(std::u16string(g_wrapperFactory[i].typeName), Wide(chains[i].typeName)) << i;
    }
    EXPECT_EQ(std::u16string(g_wrapperFactory[0].typeName), u"QGenericArgument");
    EXPECT_EQ(std::u16string(g_wrapperFactory[489].typeName), u"QWorkspace");
    EXPECT_EQ(std::u16string(g_wrapperFactory[580].typeName), u"QActionGroup");
}

TEST(Exposers, EveryTypeNameMakesItsClassWithItsLevelsAndLeavesNoTrace)
{
    int instance = 0;
    int checked = 0;
    for (const ChainRow& row : Chains()) {
        SCOPED_TRACE(row.typeName);
        const size_t registered = RegisteredCount();
        const LONG locks = ModuleLockCount();
        IDispatch* raw = nullptr;
        ASSERT_EQ(TestManager()->CreateWrapper(Wide(row.typeName).c_str(), &instance, &raw), S_OK);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(RegisteredCount(), registered + 1);
        EXPECT_TRUE(IsRegistered(raw));
        // The registry's one lock for all its exposers, taken by the first.
        EXPECT_EQ(ModuleLockCount(), locks + (registered == 0 ? 1 : 0));
        // One class serves every entry; the levels below tell the entries apart.
        EXPECT_EQ(DynamicClassName(raw), "ATL::CComObject<kvqt::wrappers::CTableExposer>");

        UINT count = 0;
        EXPECT_EQ(raw->GetTypeInfoCount(&count), S_OK);
        EXPECT_EQ(count, row.levels.size());
        for (UINT i = 0; i < count && i < row.levels.size(); ++i) {
            CComPtr<ITypeInfo> info;
            EXPECT_EQ(raw->GetTypeInfo(i, LOCALE_USER_DEFAULT, &info), S_OK);
            EXPECT_EQ(InterfaceName(info), "Iwrp_" + row.levels[i]) << "level " << i;
        }
        CComPtr<IkvInstanceProxy> proxy;
        ASSERT_EQ(raw->QueryInterface(__uuidof(IkvInstanceProxy), reinterpret_cast<void**>(&proxy)), S_OK);
        void* got = nullptr;
        EXPECT_EQ(proxy->GetInstance(&got), S_OK);
        EXPECT_EQ(got, &instance);
        proxy.Release();
        // Attached: free-threaded through the aggregated marshaler.
        CComPtr<IUnknown> marshal;
        EXPECT_EQ(raw->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
        marshal.Release();

        EXPECT_EQ(raw->Release(), 0u);
        EXPECT_EQ(RegisteredCount(), registered);
        EXPECT_EQ(ModuleLockCount(), locks);
        ++checked;
    }
    EXPECT_EQ(checked, 581);
}

TEST(Exposers, ChainsNamedInTheirOwnRight)
{
    struct Case {
        const char16_t* typeName;
        std::vector<std::string> levels;
    };
    const Case cases[] = {
        {u"QString", {"QString"}},
        {u"QGenericReturnArgument", {"QGenericArgument", "QGenericReturnArgument"}},
        {u"QPushButton", {"QWidget", "QAbstractButton", "QPushButton"}},
        {u"QListWidget", {"QWidget", "QFrame", "QAbstractScrollArea", "QAbstractItemView", "QListView", "QListWidget"}},
        {u"QWorkspace", {"QWidget"}},
        {u"QWidget", {"QWidget"}},
        {u"QLayout", {"QLayout"}},
        {u"QTreeWidget", {"QTreeView", "QTreeWidget"}},
        {u"QUndoView", {"QFrame", "QAbstractScrollArea", "QAbstractItemView", "QListView", "QUndoView"}},
        {u"QTemporaryFilePrivate", {"QFilePrivate", "QTemporaryFilePrivate"}},
        {u"std::back_insert_iterator<QVector<QPointF> >",
         {"std_iterator_std_output_iterator_tag_void_void_void_void_", "std__Outit",
          "std_back_insert_iterator_QVector_QPointF___"}},
        {u"QList<QTextCodec *>", {"QList_QTextCodec___"}},
        {u"QActionGroup", {"QActionGroup"}},
    };
    for (const Case& c : cases) {
        CComPtr<IDispatch> e = MakeExposer(c.typeName);  // a null instance is bound like any other
        ASSERT_TRUE(e);
        CComPtr<IkvInstanceProxy> proxy;
        ASSERT_EQ(e->QueryInterface(__uuidof(IkvInstanceProxy), reinterpret_cast<void**>(&proxy)), S_OK);
        void* instance = reinterpret_cast<void*>(1);
        EXPECT_EQ(proxy->GetInstance(&instance), S_OK);
        EXPECT_EQ(instance, nullptr);
        UINT count = 0;
        e->GetTypeInfoCount(&count);
        ASSERT_EQ(count, c.levels.size());
        for (UINT i = 0; i < count; ++i) {
            CComPtr<ITypeInfo> info;
            ASSERT_EQ(e->GetTypeInfo(i, 0, &info), S_OK);
            EXPECT_EQ(InterfaceName(info), "Iwrp_" + c.levels[i]);
        }
    }
}

TEST(Exposers, AnExposerAnswersOnlyTheNamesOfItsLevels)
{
    struct Case {
        const char16_t* typeName;
        const char* name;
        HRESULT want;
    };
    const Case cases[] = {
        {u"QPushButton", "QWidget_setEnabled", S_OK},
        {u"QPushButton", "QPushButton_setEnabled", DISP_E_UNKNOWNNAME},
        {u"QWorkspace", "QWidget_show", S_OK},
        {u"QWorkspace", "QWorkspace_addWindow", DISP_E_UNKNOWNNAME},
        {u"QTreeWidget", "QWidget_setEnabled", DISP_E_UNKNOWNNAME},
        {u"QTreeView", "QWidget_setEnabled", S_OK},
        {u"QSpinBox", "QWidget_setEnabled", DISP_E_UNKNOWNNAME},
        {u"QDoubleSpinBox", "QWidget_setEnabled", S_OK},
        {u"QLayout", "QLayoutItem_widget", DISP_E_UNKNOWNNAME},
        {u"QSpacerItem", "QLayoutItem_widget", S_OK},
        {u"QMouseEvent", "QEvent_type", DISP_E_UNKNOWNNAME},
        {u"QTimerEvent", "QEvent_type", S_OK},
        {u"QTimerEvent", "QTimerEvent_timerId", S_OK},
        {u"QTemporaryFilePrivate", "QObjectPrivate_deleteChildren", DISP_E_UNKNOWNNAME},
        {u"QFilePrivate", "QObjectPrivate_deleteChildren", S_OK},
        {u"QImage", "QImage_setPixel", DISP_E_UNKNOWNNAME},
        {u"QImage", "QImage_setPixel_2", S_OK},
        {u"QInputContext", "QInputContext_reset", DISP_E_UNKNOWNNAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IDispatch> e = MakeExposer(c.typeName);
        ASSERT_TRUE(e);
        DISPID id = 0;
        EXPECT_EQ(IdOfName(e, c.name, &id), c.want);
        if (c.want == S_OK) {
            const MethodRow* m = FindMethod(c.name);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(id, m->dispid);
        }
    }
}

TEST(Exposers, OneDispidReachesTheMemberOfTheExposersOwnHalf)
{
    // 0x0D001004 is borne once in each half of the library.
    struct Case {
        const char16_t* typeName;
        const char* member;
    };
    // Both members are made now: over a null instance each refuses the call
    // itself (E_POINTER), which only a member of the exposer's class reaches.
    for (const Case& c : {Case{u"QMetaObject", "QMetaObject_classInfo"}, Case{u"QColor", "QColor_alpha"}}) {
        SCOPED_TRACE(c.member);
        const MethodRow* m = FindMethod(c.member);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->dispid, DISPID(0x0D001004));
        CComPtr<IDispatch> e = MakeExposer(c.typeName);
        ASSERT_TRUE(e);
        EXCEPINFO excep{};
        EXPECT_EQ(CallMethod(e, 0x0D001004, m->args, &excep), DISP_E_EXCEPTION);
        EXPECT_EQ(excep.scode, E_POINTER);
    }
}

TEST(Exposers, ADispidNoLevelHasIsNotFound)
{
    for (const char16_t* name : {u"QString", u"QPushButton", u"QSharedData"}) {
        CComPtr<IDispatch> e = MakeExposer(name);
        ASSERT_TRUE(e);
        EXPECT_EQ(CallMethod(e, 0, 0), DISP_E_MEMBERNOTFOUND);
        EXPECT_EQ(CallMethod(e, 0x0D001004 - 1, 0), DISP_E_MEMBERNOTFOUND);
    }
}

TEST(Exposers, ReleasingTheExposerDestroysItsLevelsAndNotTheInstance)
{
    ASSERT_EQ(RegisteredCount(), 0u);
    const LONG locks = ModuleLockCount();
    int instance = 42;
    CComPtr<IDispatch> e = MakeExposer(u"QListWidget", &instance);
    ASSERT_TRUE(e);
    // One count, the registry's: its six wrapper objects live inside the
    // exposer's life and hold none of their own (each held one before the
    // registry held the lock for all).
    EXPECT_EQ(ModuleLockCount(), locks + 1);
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(e->GetTypeInfo(5, 0, &info), S_OK);
    e.Release();
    EXPECT_EQ(ModuleLockCount(), locks);
    EXPECT_EQ(instance, 42);
    // Type information handed out keeps its own reference.
    EXPECT_EQ(InterfaceName(info), "Iwrp_QListWidget");
}

// The registry holds one module lock while any exposer is in it: taken by the
// first, given back with the last, whichever goes first.
TEST(Exposers, TheRegistryHoldsOneLockWhileAnyExposerIsIn)
{
    ASSERT_EQ(RegisteredCount(), 0u);
    const LONG locks = ModuleLockCount();
    for (const bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first made goes first" : "last made goes first");
        CComPtr<IDispatch> first = MakeExposer(u"QListWidget");
        ASSERT_TRUE(first);
        EXPECT_EQ(ModuleLockCount(), locks + 1);
        CComPtr<IDispatch> second = MakeExposer(u"QString");
        ASSERT_TRUE(second);
        EXPECT_EQ(ModuleLockCount(), locks + 1) << "the second takes none";
        (firstGoesFirst ? first : second).Release();
        EXPECT_EQ(ModuleLockCount(), locks + 1) << "one is still in";
        (firstGoesFirst ? second : first).Release();
        EXPECT_EQ(ModuleLockCount(), locks);
    }
}

// Host threads make and release exposers at once, so the registry empties
// and fills again all the time: a thread holding an exposer always finds the
// lock taken, and the count comes back to where it was.
TEST(Exposers, ThreadsEmptyingAndFillingTheRegistryKeepItsLockInStep)
{
    ASSERT_EQ(RegisteredCount(), 0u);
    const LONG locks = ModuleLockCount();
    constexpr int kThreads = 4, kRounds = 2000;
    std::atomic<int> uncovered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            int instance = 0;
            for (int i = 0; i < kRounds; ++i) {
                CComPtr<IDispatch> e = MakeExposer(u"QString", &instance);
                if (!e || ModuleLockCount() <= locks) ++uncovered;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(uncovered.load(), 0);
    EXPECT_EQ(RegisteredCount(), 0u);
    EXPECT_EQ(ModuleLockCount(), locks);
}
