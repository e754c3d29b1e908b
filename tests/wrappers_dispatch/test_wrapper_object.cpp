// One wrapper object on its own: its interface map, its IDispatch through the
// type information of its interface, and its place in the vtable.
#include <gtest/gtest.h>

#include <ZiZazovuVaru.h>

#include <QtGui/QImage>

#include "dispatch_support.h"
#include "WrapperLevels.h"

using namespace dispatch_test;
using kvqt::wrappers::g_levelMakers;

namespace {

// Wrapper indexes used below.
constexpr unsigned kQGenericArgument = 0;
constexpr unsigned kQGenericReturnArgument = 1;  // no methods
constexpr unsigned kQMetaObject = 2;
constexpr unsigned kQImage = 352;

CComPtr<IDispatch> Level(unsigned w, void* instance = nullptr)
{
    return g_levelMakers[w](instance, TestManager());
}

}  // namespace

TEST(WrapperObject, AnswersIUnknownIDispatchAndItsInterfaceWithOnePointer)
{
    CComPtr<IDispatch> d = Level(kQGenericArgument);
    ASSERT_TRUE(d);
    void* unk = nullptr;
    void* disp = nullptr;
    void* own = nullptr;
    ASSERT_EQ(d->QueryInterface(IID_IUnknown, &unk), S_OK);
    ASSERT_EQ(d->QueryInterface(IID_IDispatch, &disp), S_OK);
    ASSERT_EQ(d->QueryInterface(__uuidof(Iwrp_QGenericArgument), &own), S_OK);
    EXPECT_EQ(unk, static_cast<void*>(d.p));
    EXPECT_EQ(disp, unk);
    EXPECT_EQ(own, unk);
    static_cast<IUnknown*>(unk)->Release();
    static_cast<IUnknown*>(disp)->Release();
    static_cast<IUnknown*>(own)->Release();

    for (const IID* iid : {&__uuidof(Iwrp_QMetaObject), &__uuidof(IkvInstanceProxy), &IID_IMarshal}) {
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(d->QueryInterface(*iid, &p), E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(d->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
}

TEST(WrapperObject, TypeInformationIsItsInterfacesWhateverTheIndexAndLocale)
{
    CComPtr<IDispatch> d = Level(kQMetaObject);
    UINT count = 0;
    EXPECT_EQ(d->GetTypeInfoCount(nullptr), E_POINTER);
    EXPECT_EQ(d->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);

    CComPtr<ITypeInfo> first, second;
    ASSERT_EQ(d->GetTypeInfo(0, LOCALE_USER_DEFAULT, &first), S_OK);
    ASSERT_EQ(d->GetTypeInfo(7, 0x0409, &second), S_OK);
    EXPECT_EQ(first.p, second.p);
    EXPECT_EQ(InterfaceName(first), "Iwrp_QMetaObject");
    EXPECT_EQ(d->GetTypeInfo(0, 0, nullptr), E_POINTER);

    // Each call hands out one reference; the object keeps exactly one of its own.
    second.Release();
    auto refs = [&] {
        const ULONG n = first.p->AddRef();
        first.p->Release();
        return n - 1;
    };
    const ULONG before = refs();
    for (int i = 0; i < 3; ++i) {
        CComPtr<ITypeInfo> again;
        ASSERT_EQ(d->GetTypeInfo(0, 0, &again), S_OK);
        EXPECT_EQ(refs(), before + 1);
    }
    EXPECT_EQ(refs(), before);
    d.Release();
    EXPECT_EQ(refs(), before - 1);
    EXPECT_EQ(InterfaceName(first), "Iwrp_QMetaObject");
}

TEST(WrapperObject, NamesAndDispidsAreThoseOfItsInterfaceOnly)
{
    CComPtr<IDispatch> d = Level(kQMetaObject);
    DISPID id = 0;
    ASSERT_EQ(IdOfName(d, "QMetaObject_classInfo", &id), S_OK);
    EXPECT_EQ(id, 0x0D001004);
    EXPECT_EQ(IdOfName(d, "QGenericArgument_data", &id), DISP_E_UNKNOWNNAME);

    // The interface identifier and the locale are not looked at.
    std::u16string name = u"QMetaObject_classInfoCount";
    LPOLESTR names[] = {name.data()};
    DISPID a = 0, b = 0;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &a), S_OK);
    EXPECT_EQ(d->GetIDsOfNames(__uuidof(Iwrp_QString), names, 1, 0x0407, &b), S_OK);
    EXPECT_EQ(a, b);

    // A DISPID of another interface: not this object's, so the exposer tries its next level.
    EXPECT_EQ(CallMethod(d, 0x0D001000, 0), DISP_E_MEMBERNOTFOUND);
    // Its own DISPID reaches its member, which refuses the null instance.
    EXCEPINFO excep{};
    EXPECT_EQ(CallMethod(d, 0x0D001004, 1, &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_POINTER);
}

TEST(WrapperObject, AnInterfaceWithoutMethodsStillHasItsTypeInformation)
{
    CComPtr<IDispatch> d = Level(kQGenericReturnArgument);
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(d->GetTypeInfo(0, 0, &info), S_OK);
    EXPECT_EQ(InterfaceName(info), "Iwrp_QGenericReturnArgument");
    DISPID id = 0;
    EXPECT_EQ(IdOfName(d, "QGenericArgument_data", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(CallMethod(d, 0x0D001000, 0), DISP_E_MEMBERNOTFOUND);
}

TEST(WrapperObject, TheFurtherImageMemberFollowsTheInterfacesMethods)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(0u);
    CComPtr<IDispatch> d = Level(kQImage, &image);
    ASSERT_TRUE(d);
    // 72 interface methods in slots 7 to 78; the further member, setPixel(const QPoint&, uint), in slot 79:
    // built, it refuses a missing point itself (the default body would answer E_NOTIMPL).
    using SetPixel = HRESULT (*)(IDispatch*, IDispatch*, ULONG);
    void** vtable = *reinterpret_cast<void***>(d.p);
    EXPECT_EQ(reinterpret_cast<SetPixel>(vtable[79])(d, nullptr, 0xFF112233u), E_POINTER);
    EXPECT_EQ(image.pixel(0, 0), 0u);
    // The last interface method (made from the data) refuses a null result slot.
    using Member = HRESULT (*)(IDispatch*, void*);
    EXPECT_EQ(reinterpret_cast<Member>(vtable[78])(d, nullptr), E_POINTER);
}

TEST(WrapperObject, LevelsShareTheExposersInstanceAndManager)
{
    int instance = 0;
    CComPtr<IDispatch> d = Level(kQGenericArgument, &instance);
    auto* object = static_cast<CSingleExposer<Iwrp_QGenericArgument>*>(static_cast<Iwrp_QGenericArgument*>(d.p));
    EXPECT_EQ(object->m_pInstance, &instance);
    EXPECT_EQ(object->m_pManager, TestManager());
}
