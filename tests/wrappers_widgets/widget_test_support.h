// What the widget-family tests share: reading scalar results, and running
// calls on a host thread while the GUI thread keeps pumping.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QBoxLayout>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gui_test_support.h"
#include "member_fixture.h"

namespace widgets_test {

// A scalar result as a number, whatever width the member wrote it in.
inline double Num(const members_test::Result& r)
{
    switch (r.value.vt) {
    case VT_I4: return r.value.lVal;
    case VT_INT: return r.value.intVal;
    case VT_UINT: return r.value.uintVal;
    case VT_UI4: return r.value.ulVal;
    case VT_I8: return double(r.value.llVal);
    case VT_R8: return r.value.dblVal;
    default: return -12345;
    }
}

// The instance of a result exposer, as a T (null when the call failed).
template <class T>
T* Out(const members_test::Result& r)
{
    return r.hr == S_OK ? members_test::As<T>(r.Dispatch()) : nullptr;
}

// One row of a table of member calls and the HRESULT each must give.
struct MemberCase {
    const char* what;
    IDispatch* d;
    const char* member;
    std::vector<VARIANT> args;  // up to four
    HRESULT expected;
};

// A call with the arguments a case table holds (up to four).
inline members_test::Result CallArgs(IDispatch* d, const char* name, const std::vector<VARIANT>& a)
{
    using members_test::Call;
    switch (a.size()) {
    case 0: return Call(d, name);
    case 1: return Call(d, name, {a[0]});
    case 2: return Call(d, name, {a[0], a[1]});
    case 3: return Call(d, name, {a[0], a[1], a[2]});
    default: return Call(d, name, {a[0], a[1], a[2], a[3]});
    }
}

// What GetIDsOfNames answers for a member name (DISP_E_UNKNOWNNAME where
// none of the exposer's levels has it).
inline HRESULT NameLookup(IDispatch* d, const char* name)
{
    std::u16string wide(name, name + std::char_traits<char>::length(name));
    LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
    DISPID id = 0;
    return d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
}

// Runs body on a host thread while this (the GUI) thread pumps events; a
// host thread that does not finish in time ends the run as a failure.
inline void FromHost(const std::function<void()>& body)
{
    gui_test::OnHostThread(body);
}

// A layout item the script holds, as a host comes by one: put into a layout
// without a widget, then taken out through a member. The plug-in serves no
// item the application made and gave to no layout: nothing tells it from one
// that a layout deleted before any call met it.
template <class T>
T* TakenOut(T* item)
{
    QVBoxLayout bag;
    bag.addItem(item);
    EXPECT_EQ(members_test::Call(members_test::Make(u"QVBoxLayout", &bag), "QBoxLayout_takeAt", {members_test::Int(0)}).hr,
              S_OK);
    if (bag.count()) bag.takeAt(0);
    return item;
}

// The reference count of an object, without changing it.
inline ULONG Refs(IUnknown* u)
{
    u->AddRef();
    return u->Release();
}

}  // namespace widgets_test
