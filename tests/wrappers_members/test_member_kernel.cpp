// What every member shares: how object arguments are taken or refused, null
// instances, static members, whole bool flags, and results whose exposer
// cannot be made.
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>

#include "member_fixture.h"

using namespace members_test;

namespace {

// An object that answers the instance-proxy interface but is no exposer of
// the plug-in.
class ForeignObject : public IDispatch, public IkvInstanceProxy
{
public:
    explicit ForeignObject(void* instance) : m_instance(instance) {}
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
        } else if (iid == __uuidof(IkvInstanceProxy)) {
            *out = static_cast<IkvInstanceProxy*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override { return --m_refs; }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetInstance)(void** out) override
    {
        ++instanceAsked;
        *out = m_instance;
        return S_OK;
    }
    ULONG Refs() const { return m_refs; }
    int instanceAsked = 0;

private:
    std::atomic<ULONG> m_refs{1};
    void* m_instance;
};

// A host object standing in front of an exposer: it answers IDispatch
// itself and hands every other interface over to the exposer.
class FrontObject : public ForeignObject
{
public:
    explicit FrontObject(IDispatch* exposer) : ForeignObject(nullptr), m_exposer(exposer) {}
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) return ForeignObject::QueryInterface(iid, out);
        return m_exposer->QueryInterface(iid, out);
    }

private:
    IDispatch* m_exposer;
};

// The host's notificator, answering every request with a failure.
class FailingNotificator : public IWrapperNotificator
{
public:
    STDMETHOD(QueryInterface)(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override { return --m_refs; }
    STDMETHOD(CreateWrapper)(void*, int, const WCHAR*, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, IDispatch**) override
    {
        ++requests;
        return E_FAIL;
    }
    int requests = 0;

private:
    std::atomic<ULONG> m_refs{1};
};

}  // namespace

TEST(MemberKernel, ObjectArgumentsThatCannotBeTakenAreRefusedBeforeQtRuns)
{
    QString text("abc");
    QString other("xyz");
    QByteArray bytes("xyz");
    CComPtr<IDispatch> target = Make(u"QString", &text);
    CComPtr<IDispatch> wrongClass = Make(u"QByteArray", &bytes);
    CComPtr<IDispatch> overNull = Make(u"QString", nullptr);
    ForeignObject foreign(&other);
    ASSERT_TRUE(target && wrongClass && overNull);

    struct Case {
        const char* what;
        IDispatch* argument;
        HRESULT expected;
    } cases[] = {
        {"null argument for a reference", nullptr, E_POINTER},
        {"object of another component", &foreign, E_INVALIDARG},
        {"exposer of another class", wrongClass, E_INVALIDARG},
        {"exposer over no instance", overNull, E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Call(target, "QString_append_5", {Obj(c.argument)});
        EXPECT_EQ(r.hr, c.expected);
        EXPECT_EQ(r.value.vt, VT_EMPTY);
        EXPECT_EQ(text, "abc");
    }
    EXPECT_EQ(foreign.instanceAsked, 0);
    EXPECT_EQ(foreign.Refs(), 1u) << "the argument's references are all given back";
}

TEST(MemberKernel, AnObjectHandingOutAnExposerIsTakenThroughIt)
{
    QString text("abc");
    QString tail("de");
    CComPtr<IDispatch> target = Make(u"QString", &text);
    CComPtr<IDispatch> exposer = Make(u"QString", &tail);
    ASSERT_TRUE(target && exposer);
    FrontObject front(exposer);
    for (IDispatch* argument : {static_cast<IDispatch*>(&front), exposer.p}) {
        text = "abc";
        EXPECT_EQ(Call(target, "QString_append_5", {Obj(argument)}).hr, S_OK);
        EXPECT_EQ(text, "abcde");
    }
    EXPECT_EQ(front.Refs(), 1u);
    EXPECT_EQ(front.instanceAsked, 0) << "the instance comes from the exposer behind it";
    exposer.p->AddRef();
    EXPECT_EQ(exposer.p->Release(), 1u) << "the exposer's references are all given back";
}

TEST(MemberKernel, PointerParametersTakeNullAndArgumentsAreReleased)
{
    QString text("abc");
    QString source("XY");
    CComPtr<IDispatch> target = Make(u"QString", &text);
    // A null pointer with nothing to read from it reaches Qt as null.
    EXPECT_EQ(Call(target, "QString_insert_2", {Int(1), Obj(nullptr), Int(0)}).hr, S_OK);
    EXPECT_EQ(text, "abc");
    // ...but not with characters to read.
    EXPECT_EQ(Call(target, "QString_insert_2", {Int(1), Obj(nullptr), Int(2)}).hr, E_INVALIDARG);

    // A pointer "QChar" exposer is the storage Qt reads from: here a string
    // the plug-in copied, whose characters it knows to lie there.
    CComPtr<IDispatch> chars;
    {
        Result copy = Call(Make(u"QString", &source), "QString_trimmed");
        ASSERT_EQ(copy.hr, S_OK);
        Result begin = Call(copy.Dispatch(), "QString_constData");
        ASSERT_EQ(begin.hr, S_OK);
        chars = begin.Dispatch();
    }
    EXPECT_EQ(Call(target, "QString_insert_2", {Int(1), Obj(chars), Int(2)}).hr, S_OK);
    EXPECT_EQ(text, "aXYbc");
    chars.p->AddRef();
    EXPECT_EQ(chars.p->Release(), 1u) << "the member keeps no reference to its argument";
}

TEST(MemberKernel, InstanceMembersNeedAnInstanceStaticOnesDoNot)
{
    CComPtr<IDispatch> overNull = Make(u"QString", nullptr);
    ASSERT_TRUE(overNull);
    EXPECT_EQ(Call(overNull, "QString_size").hr, E_POINTER);
    EXPECT_EQ(Call(overNull, "QString_toUpper").hr, E_POINTER);

    Result number = Call(overNull, "QString_number_6", {Int(255), Int(16)});
    ASSERT_EQ(number.hr, S_OK);
    EXPECT_EQ(TextOf(number.Dispatch()), "ff");

    QString text("whatever");
    Result same = Call(Make(u"QString", &text), "QString_number_6", {Int(255), Int(16)});
    EXPECT_EQ(TextOf(same.Dispatch()), "ff");
    EXPECT_EQ(text, "whatever");
}

TEST(MemberKernel, BoolFlagsAreWrittenWhole)
{
    struct Case {
        const char* text;
        const char* method;
        int base;
        LONG flag;
    } cases[] = {
        {"12", "QString_toInt", 10, 1},
        {"zz", "QString_toInt", 10, 0},
        {"ff", "QString_toInt", 16, 1},
        {"2147483647", "QString_toLong", 10, 1},
        // Windows' long is 32 bits wide.
        {"3000000000", "QString_toLong", 10, 0},
        {"3000000000", "QString_toULong", 10, 1},
        {"3000000000", "QString_toLongLong", 10, 1},
        {"70000", "QString_toShort", 10, 0},
        {"65535", "QString_toUShort", 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.text);
        QString text(c.text);
        LONG flag = LONG(0xA5A5A500);
        Result r = Call(Make(u"QString", &text), c.method, {RefI4(&flag), Int(c.base)});
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(flag, c.flag);
    }
    // No flag: nothing is written.
    QString text("12");
    Result r = Call(Make(u"QString", &text), "QString_toInt", {RefI4(nullptr), Int(10)});
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.value.intVal, 12);
}

TEST(MemberKernel, BadIndexesBasesAndCountsAreRefused)
{
    QString text("abc");
    QByteArray bytes("abc");
    CComPtr<IDispatch> s = Make(u"QString", &text);
    CComPtr<IDispatch> b = Make(u"QByteArray", &bytes);
    QChar x('x');
    CComPtr<IDispatch> ch = Make(u"QChar", &x);
    LONG flag = 0;
    struct Case {
        IDispatch* d;
        const char* method;
        std::initializer_list<VARIANT> args;
    } cases[] = {
        {s, "QString_at", {Int(3)}},
        {s, "QString_at", {Int(-1)}},
        {s, "QString_operator_INDEXING_3", {Int(-1)}},
        {s, "QString_operator_INDEXING_4", {Int(-1)}},
        {s, "QString_operator_INDEXING", {UInt(0x80000000u)}},
        {s, "QString_operator_INDEXING_4", {Int(INT_MAX)}},
        {s, "QString_number_6", {Int(7), Int(1)}},
        {s, "QString_number_6", {Int(7), Int(37)}},
        {s, "QString_setNum_5", {Int(7), Int(0)}},
        {s, "QString_toInt", {RefI4(&flag), Int(1)}},
        {s, "QString_replace_7", {Int(0), Int(-2), Obj(ch)}},
        {s, "QString_insert_3", {Int(INT_MAX), Obj(ch)}},
        {b, "QByteArray_number_4", {Int(7), Int(0)}},
        {b, "QByteArray_toInt", {RefI4(&flag), Int(99)}},
        {b, "QByteArray_fromRawData", {Text(nullptr), Int(4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Result r = Call(c.d, c.method, c.args);
        EXPECT_EQ(r.hr, E_INVALIDARG);
        EXPECT_EQ(r.value.vt, VT_EMPTY);
    }
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(bytes, "abc");
}

TEST(LeakCheck, AValueWhoseExposerCannotBeMadeIsFreed)
{
    QString text("abc");
    QString tail("def");
    CComPtr<IDispatch> s = Make(u"QString", &text);
    CComPtr<IDispatch> t = Make(u"QString", &tail);
    FailingNotificator notificator;
    SetNotificator(&notificator);
    EXPECT_EQ(Call(s, "QString_toUpper").hr, E_FAIL);
    EXPECT_EQ(Call(s, "QString_split_2", {Obj(t), I4(0), I4(1)}).hr, E_FAIL);
    // The change stands even though no exposer is made for the result.
    EXPECT_EQ(Call(s, "QString_append_5", {Obj(t)}).hr, E_FAIL);
    EXPECT_EQ(text, "abcdef");
    SetNotificator(nullptr);
    EXPECT_EQ(notificator.requests, 3);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
