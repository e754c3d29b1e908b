// The type-name factory: which names it accepts, what it hands out, and what
// it leaves alone when it refuses.
#include "frame_fakes.h"
#include "WrappersModuleState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

using namespace framefake;

namespace {

// The index counts from 1, while FindWrapperType answers a position from 0 or -1, so the look-up
// tests compare against index - 1.
struct TypeName {
    int index;
    const WCHAR* name;
};
// Keeps the first two arguments of each table line and drops cls, so the table can be expanded
// here without the classes being declared. It has to be defined before the include inside the
// array.
#define KVQT_WRAPPER_TYPE(index, name, cls) {index, name},
const TypeName kTypeNames[] = {
#include "WrapperTypeNames.def"
};

class FactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CreateInstance hands back an object whose count is still zero. The AddRef that follows
        // takes the fixture's own reference, which TearDown gives back.
        ASSERT_EQ(CComObject<CkvQtStaticWrappersManager>::CreateInstance(&manager), S_OK);
        manager->AddRef();
    }
    void TearDown() override
    {
        // The level list and the creation failure live outside the fixture, so they are reset here
        // or one test's settings would leak into the next.
        FakeExposer::NextLevels().clear();
        NextCreationFailure() = S_OK;
        manager->Release();
    }
    // The exposer behind a dispatch pointer the factory handed out.
    static FakeExposer* Exposer(IDispatch* dispatch) { return static_cast<FakeExposer*>(dispatch); }

    CComObject<CkvQtStaticWrappersManager>* manager = nullptr;
};

TEST(WrapperTypeNames, TableHasTheFactoryOrder)
{
    // ASSERT, not EXPECT, because the count bounds the loop that indexes kTypeNames; a wrong count
    // must stop the test first.
    ASSERT_EQ(g_wrapperFactoryCount, 581u);
    std::set<std::u16string> distinct;
    for (size_t i = 0; i < g_wrapperFactoryCount; ++i) {
        EXPECT_EQ(kTypeNames[i].index, int(i) + 1);
        distinct.insert(kTypeNames[i].name);
    }
    // A set drops duplicates, so 581 distinct names means no two entries share one. With a shared
    // name, a look-up by text could not reach both entries.
    EXPECT_EQ(distinct.size(), 581u);
    // The loop above would still pass if two names changed places while the indexes stayed in
    // sequence. These pairs pin names to places: QColor, index 347, must sit at kTypeNames[346].
    const TypeName landmarks[] = {
        {1, u"QGenericArgument"},
        {33, u"QList<QTextCodec *>"},
        {24, u"QFlags<enum QLibrary::LoadHint>"},
        {300, u"QHash<int,void (__cdecl*)(void *)>"},
        {43, u"QList<QTextCodec *>::iterator"},
        {346, u"std::_Allocator_base<QPoint>"},
        {347, u"QColor"},
        {366, u"QWidget"},
        {490, u"QWorkspace"},
        {581, u"QActionGroup"},
    };
    for (const TypeName& l : landmarks)
        EXPECT_EQ(std::u16string(kTypeNames[l.index - 1].name), l.name) << "index " << l.index;
}

TEST(WrapperTypeNames, EveryNameFindsItsOwnEntry)
{
    for (const TypeName& t : kTypeNames) {
        // A copy, so that the match is by content and not by the literal's address.
        const std::u16string copy(t.name);
        // The answer is the position in the table: QWidget has index 366 and must give 365. The
        // message narrows the name character by character, which is enough for these ASCII names.
        EXPECT_EQ(FindWrapperType(copy.c_str()), t.index - 1) << std::string(copy.begin(), copy.end());
    }
}

// A further name finds the entry it stands for, by its text; a table name
// is never overridden by one.
TEST(WrapperTypeNames, FurtherNamesFindTheEntryTheyStandFor)
{
    const std::u16string filters(u"QDir::Filters"), alignment(u"Qt::Alignment");
    // Both sides go through the look-up, so the test holds the two names to the same entry without
    // fixing where that entry sits.
    EXPECT_EQ(FindWrapperType(filters.c_str()), FindWrapperType(u"QFlags<enum QDir::Filter>"));
    EXPECT_EQ(FindWrapperType(alignment.c_str()), FindWrapperType(u"QFlag"));
    EXPECT_EQ(FindWrapperType(u"QWidget"), 365);
    // One trailing space or one extra letter is enough for -1: further names match on their whole
    // text, like table names.
    EXPECT_EQ(FindWrapperType(u"Qt::Alignment "), -1);
    EXPECT_EQ(FindWrapperType(u"Qt::Alignments"), -1);
}

// A caller's buffer reused for one name after another: each look-up answers
// for the text there now, never for what the same address held before.
TEST(WrapperTypeNames, OneBufferHoldingNameAfterNameFindsEachByItsText)
{
    // The order matters: the same name twice, then one letter more, one letter less, another name,
    // an empty one, and back again. An answer remembered by address or by prefix would show up as
    // wrong.
    const std::u16string names[] = {
        u"QWidget", u"QWidget", u"QWidgetX", u"QWidge", u"QColor", u"QColor ", u"", u"QWidget", u"QActionGroup",
        u"QWidget",
    };
    WCHAR buffer[64];
    for (int round = 0; round < 2; ++round) {
        for (const std::u16string& name : names) {
            // Filling with Q first leaves no stray zero behind the terminator, so the text ends
            // exactly where the line below the copy puts the zero. The longest name here has 12
            // characters and fits easily.
            std::fill(std::begin(buffer), std::end(buffer), u'Q');
            std::copy(name.begin(), name.end(), buffer);
            buffer[name.size()] = 0;
            // The expected answer comes from a plain scan of the table, independent of the look-up
            // under test; a name the scan does not find keeps -1.
            ptrdiff_t expected = -1;
            for (const TypeName& t : kTypeNames)
                if (name == t.name) expected = t.index - 1;
            EXPECT_EQ(FindWrapperType(buffer), expected) << std::string(name.begin(), name.end());
        }
    }
}

// Near misses and non-names: refused, out untouched.
TEST_F(FactoryTest, NamesOutsideTheTableAreRefused)
{
    const WCHAR* const refused[] = {
        u"qwidget",             // case matters
        u"QWIDGET",
        u"QWidget ",            // no trimming
        u" QWidget",
        u"QList<QTextCodec*>",  // spaces are not normalised
        u"QObject",             // not in the table
        u"QTransform",          // passed by wrapper members, wrapped only by a notificator
        u"QWidge",
        u"QWidgetX",
        u"",
        nullptr,
        reinterpret_cast<const WCHAR*>(uintptr_t(0x1234)),  // a string resource number
    };
    for (const WCHAR* name : refused) {
        // A non-null marker that is never dereferenced. Starting from null would not tell an
        // untouched out from one set to null.
        IDispatch* sentinel = reinterpret_cast<IDispatch*>(uintptr_t(0xBADF00D));
        IDispatch* out = sentinel;
        EXPECT_EQ(manager->CreateWrapperByTypeName(name, nullptr, &out), E_NOINTERFACE);
        EXPECT_EQ(out, sentinel);
        out = sentinel;
        // The qualified name calls the base class's version directly, without virtual dispatch, so
        // both entry points are held to the same refusal.
        EXPECT_EQ(manager->CStaticWrappersManager::CreateWrapper(name, nullptr, &out), E_NOINTERFACE);
        EXPECT_EQ(out, sentinel);
    }
}

TEST_F(FactoryTest, EveryNameGivesAnAttachedExposerOfItsEntry)
{
    // The address of one int stands in as the instance for each type; the test compares the
    // address and never reads through it.
    int value = 0;
    for (const TypeName& t : kTypeNames) {
        IDispatch* out = nullptr;
        ASSERT_EQ(manager->CreateWrapperByTypeName(t.name, &value, &out), S_OK);
        FakeExposer* exposer = Exposer(out);
        EXPECT_EQ(exposer->factoryIndex, t.index);
        EXPECT_EQ(exposer->attachCalls, 1);
        EXPECT_EQ(exposer->Instance(), &value);
        EXPECT_EQ(ExposerInspector::Manager(exposer), static_cast<CStaticWrappersManager*>(manager));
        // Release returns the count that is left, so 0 shows that the factory kept no reference of
        // its own. The exposer is gone after this, which is why the other checks come first.
        EXPECT_EQ(out->Release(), 0u) << "the caller holds the only reference";
    }
}

TEST_F(FactoryTest, FurtherNameGivesAnAttachedExposerOfTheEntryItStandsFor)
{
    int bits = 0x84;
    CComPtr<IDispatch> out;
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"Qt::Alignment", &bits, &out), S_OK);
    // factoryIndex counts from 1 like the table, so 313 here corresponds to position 312 from
    // FindWrapperType.
    EXPECT_EQ(Exposer(out)->factoryIndex, 313) << "QFlag";
    EXPECT_EQ(Exposer(out)->attachCalls, 1);
    EXPECT_EQ(Exposer(out)->Instance(), &bits);
}

TEST_F(FactoryTest, SameNameTwiceGivesTwoExposers)
{
    // The test holds its own reference to the level until the last line, so the level outlives
    // both exposers and its count can still be checked.
    FakeLevel* level = new FakeLevel({{u"width", 7}});
    FakeExposer::NextLevels() = {level};
    int widget = 0;
    CComPtr<IDispatch> first, second;
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QWidget", &widget, &first), S_OK);
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QWidget", &widget, &second), S_OK);
    EXPECT_NE(first.p, second.p);
    // Each has its own level cache.
    LPOLESTR name = const_cast<LPOLESTR>(u"width");
    DISPID id = 0;
    // Asking the first exposer for an id fills its cache with one entry. The second was never
    // asked, so a shared cache would show as a non-empty one there.
    ASSERT_EQ(first->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(ExposerInspector::DispIds(Exposer(first)).size(), 1u);
    EXPECT_TRUE(ExposerInspector::DispIds(Exposer(second)).empty());
    // The list and both exposers must let go before the final Release, or the count would not come
    // down to 0.
    FakeExposer::NextLevels().clear();
    first.Release();
    second.Release();
    EXPECT_EQ(level->Release(), 0u) << "the exposers released their levels";
}

TEST_F(FactoryTest, CreationFailureIsPassedOnAndOutStaysUntouched)
{
    // QRect is a listed name, so the look-up succeeds and the error can come from creation alone;
    // E_OUTOFMEMORY also differs from the E_NOINTERFACE of a refused name.
    NextCreationFailure() = E_OUTOFMEMORY;
    IDispatch* sentinel = reinterpret_cast<IDispatch*>(uintptr_t(0xBADF00D));
    IDispatch* out = sentinel;
    EXPECT_EQ(manager->CreateWrapperByTypeName(u"QRect", nullptr, &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, sentinel);
}

TEST_F(FactoryTest, NullOutDestroysTheNewExposerAgain)
{
    // Comparing with the count taken beforehand keeps the test independent of whatever else the
    // registry holds. A leaked exposer would leave it one higher.
    const size_t before = AcquireStubManager()->Count();
    EXPECT_EQ(manager->CreateWrapperByTypeName(u"QRect", nullptr, nullptr), E_POINTER);
    EXPECT_EQ(AcquireStubManager()->Count(), before) << "created, registered and gone again";
}

TEST_F(FactoryTest, ExposersEnterTheRegistryAndLeaveAtTheirFinalRelease)
{
    CComPtr<Quellmar::CStubManager> registry = AcquireStubManager();
    ASSERT_TRUE(registry);
    IDispatch* out = nullptr;
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QPoint", nullptr, &out), S_OK);
    EXPECT_TRUE(registry->Contains(out)) << "registered under its IDispatch, its identity";
    // COM identifies an object by its IUnknown pointer. Here that pointer equals the IDispatch
    // one, so an entry made under either address is the same entry.
    IUnknown* identity = nullptr;
    ASSERT_EQ(out->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(out));
    // Must come before the counting below; with this reference still held, the last out->Release()
    // would not be the final one.
    identity->Release();
    // Goes from one reference to two and back, showing that a Release which is not the last leaves
    // the registration in place.
    out->AddRef();
    out->Release();
    EXPECT_TRUE(registry->Contains(out));
    // Kept as a bare address to look up afterwards; the object is destroyed by the next line and
    // must not be reached through it.
    IDispatch* gone = out;
    out->Release();
    EXPECT_FALSE(registry->Contains(gone));
}

}  // namespace
