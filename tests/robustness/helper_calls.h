// Every helper method of the proxy plug-in as one row of a table: the
// arguments after the object are made up from their types (random values,
// scratch out-values, or NULL out-pointers), so that one call shape serves
// them all.
#pragma once

#include <windows.h>

#include <QObject>
#include <QWidget>

#include <functional>
#include <tuple>
#include <type_traits>
#include <random>
#include <vector>

#include "controls_fixture.h"
#include "kvQtControlHelpers.h"
#include "kvQtItemViewHelpers.h"
#include "kvQtMenuHelpers.h"
#include "kvQtProxyInterfaces.h"

namespace robustness {

// What one call is given besides the method: the object, the random source,
// whether out-pointers are NULL, and a pool of other objects for arguments.
class CallContext
{
public:
    // The generator is held by reference and must outlive the context. Draws advance the caller's
    // sequence, so contexts that share one generator get fresh arguments row by row, while the
    // same seed and the same order of calls give the same arguments again.
    CallContext(std::mt19937& random, bool nullOuts) : rng(random), nullOutputs(nullOuts) {}
    // Frees what went in and what came out: the strings and paths made for the call, and the
    // strings and variants the method wrote into slots. Slots start zeroed, which reads as a null
    // BSTR or a VT_EMPTY VARIANT, so an out-value the method never wrote costs nothing to free.
    // Results must therefore be read or copied before the context goes.
    ~CallContext()
    {
        for (BSTR b : m_strings) ::SysFreeString(b);
        // Only slots that were handed out are visited. Plain slots hold numbers or pointers the
        // context does not own, so they are left as they are.
        for (size_t i = 0; i < m_used; ++i) {
            if (m_kinds[i] == Kind::String) ::SysFreeString(*reinterpret_cast<BSTR*>(m_slots[i]));
            if (m_kinds[i] == Kind::Variant) ::VariantClear(reinterpret_cast<VARIANT*>(m_slots[i]));
        }
        // Clearing a VT_ARRAY variant destroys its SAFEARRAY; for the bare number and the empty
        // variant it only resets the type.
        for (VARIANT& v : m_paths) ::VariantClear(&v);
    }
    // The members are raw BSTRs and VARIANTs, so a copy would free each of them a second time.
    CallContext(const CallContext&) = delete;
    CallContext& operator=(const CallContext&) = delete;

    // Tells the destructor how a slot is released: as a BSTR, as a VARIANT, or not at all.
    enum class Kind { Plain, String, Variant };
    // Hands out the next zeroed slot as a T and notes how to free it. Null comes back when the
    // context was made for null outputs, and also once all eight slots are gone: slots are not
    // reused, so a context with real outputs should serve one call only, or later calls silently
    // get null out-pointers.
    template <class T>
    T* Out(Kind kind)
    {
        // A VARIANT, 24 bytes in a 64-bit build, fits the 32-byte slot; a larger out-type stops
        // the build here instead of overrunning the next slot.
        static_assert(sizeof(T) <= sizeof(m_slots[0]), "slot too small");
        if (nullOutputs || m_used == kSlots) return nullptr;
        m_kinds[m_used] = kind;
        return reinterpret_cast<T*>(m_slots[m_used++]);
    }
    // Mixes small values that can be real indexes with negative and far too large ones, so
    // whatever the parameter means, it is tried both inside and outside its likely range.
    int Int()
    {
        static const int values[] = {0, 1, 2, 3, -1, 7, 100, 100000, -100000};
        // The divisor is computed from the array, so values can be added without changing this
        // line.
        return values[rng() % (sizeof values / sizeof *values)];
    }
    // Covers zero, fractions, a negative and a very large value. The type alone brings a parameter
    // here, so the method called has to cope with each of them.
    double Real()
    {
        static const double values[] = {0.0, 36526.5, -1.0, 1e9, 2.5};
        return values[rng() % (sizeof values / sizeof *values)];
    }
    // The context keeps ownership and frees the string in its destructor, in line with the COM
    // rule that an in-string belongs to the caller.
    BSTR String()
    {
        static const char16_t* const texts[] = {u"", u"x", u"apple", u"Menu number 1"};
        // The 4 is written by hand and has to follow the length of the table above, unlike the
        // computed counts in Int and Real.
        BSTR b = ::SysAllocString(texts[rng() % 4]);
        m_strings.push_back(b);
        return b;
    }
    // Makes a path in one of three shapes: a quarter of the draws give the bare number -1, a
    // quarter an empty VARIANT, and half an array of one or two numbers taken from Int. The result
    // is a shallow copy that shares its array with the one kept in m_paths, so the receiver must
    // not clear it.
    VARIANT Path()
    {
        VARIANT v;
        ::VariantInit(&v);
        switch (rng() % 4) {
        // A bare VT_I4 of -1, not wrapped in an array, is the form the tree tests use to read a
        // column header.
        case 0: v.vt = VT_I4; v.lVal = -1; break;
        // Stays VT_EMPTY from VariantInit, neither a number nor an array, to exercise the refusal
        // of a wrong type.
        case 1: break;
        default: {
            // The remainder is 0 or 1, so the array has one or two elements and is never empty.
            const ULONG n = 1 + rng() % 2;
            v.vt = VT_ARRAY | VT_VARIANT;
            v.parray = ::SafeArrayCreateVector(VT_VARIANT, 0, n);
            // SafeArrayPutElement takes the address of a LONG index, hence the signed counter and
            // the cast of n. It copies the element in, and a VT_I4 owns nothing, so e needs no
            // clearing.
            for (LONG i = 0; i < LONG(n); ++i) {
                VARIANT e;
                ::VariantInit(&e);
                e.vt = VT_I4;
                e.lVal = Int();
                ::SafeArrayPutElement(v.parray, &i, &e);
            }
        }
        }
        // VARIANT is a plain struct without a destructor, so both copies point at the same array.
        // Only this one is cleared, once, when the context ends.
        m_paths.push_back(v);
        return v;
    }

    // Public so that Arg can draw for types that have no maker method here, such as VARIANT_BOOL.
    std::mt19937& rng;
    const bool nullOutputs;
    // Supplies object arguments beyond the first; by default they are null. A caller may set a
    // function that picks from its own pool. Arg casts the void* straight to the parameter's type,
    // so the pointer has to be valid for whichever of QWidget*, QObject* or void* is asked for.
    std::function<void*()> other = [] { return nullptr; };

private:
    static constexpr size_t kSlots = 8;
    // Aligned to 16 bytes, and since each slot is 32 bytes long, every slot keeps that alignment.
    // The zero fill is what lets the destructor free slots that were never written.
    alignas(16) unsigned char m_slots[kSlots][32] = {};
    Kind m_kinds[kSlots] = {};
    // Slots below this index are handed out and have their entry in m_kinds set; the rest are
    // untouched.
    size_t m_used = 0;
    std::vector<BSTR> m_strings;
    std::vector<VARIANT> m_paths;
};

// Picks an argument by the parameter's C++ type alone. The order of the branches matters: BSTR is
// itself a pointer type, and BSTR*, VARIANT* and the object pointers are pointers too, so all of
// them must be tested before the general pointer branch, which would hand them a plain slot that
// nobody frees.
template <class T>
struct Arg {
    static T Make(CallContext& c)
    {
        // Types are compared exactly, so a VARIANT_BOOL, which is a short, does not land in the
        // int branch. A parameter type that no branch knows stops the build at the last assert, so
        // a new method cannot enter the table with an unmade argument.
        if constexpr (std::is_same_v<T, int>) return c.Int();
        else if constexpr (std::is_same_v<T, VARIANT_BOOL>) {
            // VARIANT_TRUE is -1, so 1 is a third value that is neither true nor false by name.
            // The tree tests show it taken as not true.
            static const VARIANT_BOOL values[] = {VARIANT_TRUE, VARIANT_FALSE, 1};
            // The 3 has to match the number of values above.
            return values[c.rng() % 3];
        } else if constexpr (std::is_same_v<T, double>) return c.Real();
        else if constexpr (std::is_same_v<T, BSTR>) return c.String();
        else if constexpr (std::is_same_v<T, VARIANT>) return c.Path();
        else if constexpr (std::is_same_v<T, QWidget*> || std::is_same_v<T, QObject*> || std::is_same_v<T, void*>)
            return static_cast<T>(c.other());
        else if constexpr (std::is_same_v<T, BSTR*>) return c.Out<BSTR>(CallContext::Kind::String);
        else if constexpr (std::is_same_v<T, VARIANT*>) return c.Out<VARIANT>(CallContext::Kind::Variant);
        else if constexpr (std::is_pointer_v<T>) return c.Out<std::remove_pointer_t<T>>(CallContext::Kind::Plain);
        else static_assert(sizeof(T) == 0, "no argument maker for this type");
    }
};

// A call's answer: an HRESULT, or the VARIANT_BOOL of a yes-or-no method.
struct Outcome {
    // For an HRESULT this is FAILED, so S_FALSE counts as success. For a yes-or-no method anything
    // but VARIANT_TRUE counts as failure.
    bool failed;
    // The raw return value. Compare it with HRESULT codes only when isResult is set: a
    // VARIANT_BOOL yes is stored as -1, which would read as a failing HRESULT.
    long code;
    bool isResult = true;  // code is an HRESULT
};

// Declared but not defined, so a method pointer that the specialisation below does not match, such
// as a method without parameters, fails to compile.
template <class M>
struct MethodTraits;
// Splits a method pointer into its interface, its result and its first parameter, the object. The
// remaining parameters are not exported; MakeRest deduces them again from the pointer itself.
template <class C, class R, class First, class... Rest>
struct MethodTraits<R (STDMETHODCALLTYPE C::*)(First, Rest...)> {
    using Class = C;
    using Result = R;
    using Object = First;
};

// The interface C of a helper as the host reaches it: asked of the manager
// for Source, then of that for C.
template <class Source, class C>
C* Interface()
{
    // One static for each pair of Source and C, filled on the first call and kept for the life of
    // the process, a failed lookup included. The language runs it once even if threads race, but
    // on whichever thread comes first, which is why WarmUpHelpers is called before host threads
    // start.
    static C* p = [] {
        Source* source = controlstest::Get<Source>();
        if (!source) return static_cast<C*>(nullptr);
        // A helper's own interface is returned directly. A shared one has to be queried from the
        // particular helper, because several helpers offer it: GetViewPort asked of the list
        // helper and of the tree helper are two different rows.
        if constexpr (std::is_same_v<Source, C>) {
            return source;
        } else {
            // The HRESULT of the query is not looked at. A refused query leaves null, which Call
            // turns into E_NOINTERFACE.
            C* q = nullptr;
            source->QueryInterface(__uuidof(C), reinterpret_cast<void**>(&q));
            return q;
        }
    }();
    return p;
}

// The method pointer is passed only so that Rest can be deduced from it; its value is not used.
// The braces fix the order in which arguments draw from the generator. With parentheses that order
// would be unspecified, and one seed could give different arguments under different compilers.
template <class Traits, class C, class R, class First, class... Rest>
std::tuple<Rest...> MakeRest(CallContext& c, R (STDMETHODCALLTYPE C::*)(First, Rest...))
{
    // Braced: made left to right.
    return std::tuple<Rest...>{Arg<Rest>::Make(c)...};
}

// Each method gets its own instantiation, but all share one plain signature, which is what lets
// the table hold them as ordinary function pointers.
template <class Source, auto Method>
Outcome Call(void* object, CallContext& c)
{
    using Traits = MethodTraits<decltype(Method)>;
    // Traits::Class is the interface that declares the method, which need not be Source: for the
    // list helper's GetItemCount it is IkvQtBaseItemsWidgetHelper, reached through
    // IkvQtListWidgetHelper.
    typename Traits::Class* intf = Interface<Source, typename Traits::Class>();
    // Reported as a failing HRESULT of its own, so a missing interface does not pass for a refused
    // object where a test expects E_INVALIDARG.
    if (!intf) return {true, E_NOINTERFACE};
    // The tuple is built in full before the lambda runs and is then spread into the parameters
    // after the object. Strings and arrays in it still belong to the context, so c must outlive
    // the call.
    return std::apply(
        [&](auto... args) -> Outcome {
            // The cast neither checks nor adjusts the address, so a deleted or foreign pointer
            // reaches the helper as it is. A QWidget starts with its QObject part, so the same
            // address serves methods that take either type.
            const auto r = (intf->*Method)(static_cast<typename Traits::Object>(object), args...);
            if constexpr (std::is_same_v<typename Traits::Result, VARIANT_BOOL>)
                return {r != VARIANT_TRUE, r, false};
            else
                return {FAILED(r), r};
        },
        MakeRest<Traits>(c, Method));
}

// The name is a string literal and the call a captureless function pointer, so rows are cheap to
// copy and own nothing.
struct HelperCall {
    const char* name;
    Outcome (*call)(void* object, CallContext& c);
};

// Both names go into the text, which tells apart rows that share a method:
// "IkvQtMenuBarHelper::IkvQtMenuHelper::GetItemRect" is not the row
// "IkvQtMenuHelper::IkvQtMenuHelper::GetItemRect".
#define KVQT_CALL(Source, Method) HelperCall{#Source "::" #Method, &Call<Source, &Method>}

// Every helper method that takes an object, with the helper it is asked of.
inline const std::vector<HelperCall>& AllHelperCalls()
{
    // A method of a shared interface is listed under several helpers, as GetViewPort is under
    // eight, because each helper may answer it in its own way. When one generator runs through the
    // whole table, adding or moving a row shifts the draws of the rows after it, so the arguments
    // behind a given seed change.
    static const std::vector<HelperCall> calls = {
        KVQT_CALL(IkvQtControlHelper, IkvQtControlHelper::GetPopupMenu),
        KVQT_CALL(IkvQtControlHelper, IkvQtControlHelper::GetParentWidget),
        KVQT_CALL(IkvQtControlHelper, IkvQtControlHelper::IsEnabled),
        KVQT_CALL(IkvQtControlHelper, IkvQtControlHelper::IsPointVisible),
        KVQT_CALL(IkvQtCheckBoxHelper, IkvQtRectProviderHelper::GetIndicatorRect),
        KVQT_CALL(IkvQtRadioButtonHelper, IkvQtRectProviderHelper::GetIndicatorRect),
        KVQT_CALL(IkvQtListWidgetHelper, IkvQtViewPortProviderHelper::GetViewPort),
        KVQT_CALL(IkvQtTableWidgetHelper, IkvQtViewPortProviderHelper::GetViewPort),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtViewPortProviderHelper::GetViewPort),
        KVQT_CALL(IkvQtComboBoxHelper, IkvQtViewPortProviderHelper::GetViewPort),
        KVQT_CALL(IkvQtTabWidgetHelper, IkvQtViewPortProviderHelper::GetViewPort),
        KVQT_CALL(IkvQtMenuBarHelper, IkvQtViewPortProviderHelper::GetViewPort),
        KVQT_CALL(IkvQtCalendarWidgetHelper, IkvQtViewPortProviderHelper::GetViewPort),
        KVQT_CALL(IkvQtDateTimeEditHelper, IkvQtViewPortProviderHelper::GetViewPort),
        KVQT_CALL(IkvQtSpinBoxHelper, IkvQtBaseSpinBoxHelper::StepBy),
        KVQT_CALL(IkvQtListWidgetHelper, IkvQtBaseItemsWidgetHelper::GetItemCount),
        KVQT_CALL(IkvQtListWidgetHelper, IkvQtBaseItemsWidgetHelper::GetSelectionMode),
        KVQT_CALL(IkvQtListWidgetHelper, IkvQtBaseItemsWidgetHelper::SelectAll),
        KVQT_CALL(IkvQtTableWidgetHelper, IkvQtBaseItemsWidgetHelper::GetItemCount),
        KVQT_CALL(IkvQtTableWidgetHelper, IkvQtBaseItemsWidgetHelper::GetSelectionMode),
        KVQT_CALL(IkvQtTableWidgetHelper, IkvQtBaseItemsWidgetHelper::SelectAll),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtBaseItemsWidgetHelper::GetItemCount),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtBaseItemsWidgetHelper::GetSelectionMode),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtBaseItemsWidgetHelper::SelectAll),
        KVQT_CALL(IkvQtComboBoxHelper, IkvQtBaseItemsWidgetHelper::GetItemCount),
        KVQT_CALL(IkvQtComboBoxHelper, IkvQtBaseItemsWidgetHelper::GetSelectionMode),
        KVQT_CALL(IkvQtComboBoxHelper, IkvQtBaseItemsWidgetHelper::SelectAll),
        KVQT_CALL(IkvQtCheckBoxHelper, IkvQtCheckBoxHelper::SetCheckState),
        KVQT_CALL(IkvQtCheckBoxHelper, IkvQtCheckBoxHelper::GetCheckState),
        KVQT_CALL(IkvQtCheckBoxHelper, IkvQtCheckBoxHelper::IsTristate),
        KVQT_CALL(IkvQtRadioButtonHelper, IkvQtRadioButtonHelper::IsChecked),
        KVQT_CALL(IkvQtLineEditHelper, IkvQtLineEditHelper::GetText),
        KVQT_CALL(IkvQtLineEditHelper, IkvQtLineEditHelper::SetText),
        KVQT_CALL(IkvQtLineEditHelper, IkvQtLineEditHelper::GetMaxLength),
        KVQT_CALL(IkvQtLineEditHelper, IkvQtLineEditHelper::GetPasswordChar),
        KVQT_CALL(IkvQtLineEditHelper, IkvQtLineEditHelper::GetSelectedText),
        KVQT_CALL(IkvQtLineEditHelper, IkvQtLineEditHelper::GetSelectionStart),
        KVQT_CALL(IkvQtLineEditHelper, IkvQtLineEditHelper::GetSelectionEnd),
        KVQT_CALL(IkvQtLineEditHelper, IkvQtLineEditHelper::IsReadOnly),
        KVQT_CALL(IkvQtTextEditHelper, IkvQtTextEditHelper::GetText),
        KVQT_CALL(IkvQtTextEditHelper, IkvQtTextEditHelper::SetText),
        KVQT_CALL(IkvQtTextEditHelper, IkvQtTextEditHelper::GetSelectedText),
        KVQT_CALL(IkvQtTextEditHelper, IkvQtTextEditHelper::GetSelectionStart),
        KVQT_CALL(IkvQtTextEditHelper, IkvQtTextEditHelper::GetSelectionEnd),
        KVQT_CALL(IkvQtTextEditHelper, IkvQtTextEditHelper::IsReadOnly),
        KVQT_CALL(IkvQtSpinBoxHelper, IkvQtSpinBoxHelper::SetValue),
        KVQT_CALL(IkvQtSpinBoxHelper, IkvQtSpinBoxHelper::GetValue),
        KVQT_CALL(IkvQtSpinBoxHelper, IkvQtSpinBoxHelper::GetMaximum),
        KVQT_CALL(IkvQtSpinBoxHelper, IkvQtSpinBoxHelper::GetMinimum),
        KVQT_CALL(IkvQtDoubleSpinBoxHelper, IkvQtDoubleSpinBoxHelper::SetValue),
        KVQT_CALL(IkvQtDoubleSpinBoxHelper, IkvQtDoubleSpinBoxHelper::GetValue),
        KVQT_CALL(IkvQtDoubleSpinBoxHelper, IkvQtDoubleSpinBoxHelper::GetMaximum),
        KVQT_CALL(IkvQtDoubleSpinBoxHelper, IkvQtDoubleSpinBoxHelper::GetMinimum),
        KVQT_CALL(IkvQtScrollAreaHelper, IkvQtScrollAreaHelper::GetScrollPos),
        KVQT_CALL(IkvQtScrollAreaHelper, IkvQtScrollAreaHelper::SetScrollPos),
        KVQT_CALL(IkvQtScrollAreaHelper, IkvQtScrollAreaHelper::GetScrollMax),
        KVQT_CALL(IkvQtScrollAreaHelper, IkvQtScrollAreaHelper::GetScrollMin),
        KVQT_CALL(IkvQtScrollAreaHelper, IkvQtScrollAreaHelper::IsScrollBarVisible),
        KVQT_CALL(IkvQtScrollAreaHelper, IkvQtScrollAreaHelper::GetScrollBar),
        KVQT_CALL(IkvQtCalendarWidgetHelper, IkvQtCalendarWidgetHelper::SetSelectedDate),
        KVQT_CALL(IkvQtCalendarWidgetHelper, IkvQtCalendarWidgetHelper::GetSelectedDate),
        KVQT_CALL(IkvQtCalendarWidgetHelper, IkvQtCalendarWidgetHelper::GetMinimumDate),
        KVQT_CALL(IkvQtCalendarWidgetHelper, IkvQtCalendarWidgetHelper::GetMaximumDate),
        KVQT_CALL(IkvQtDateTimeEditHelper, IkvQtDateTimeEditHelper::SetDateTime),
        KVQT_CALL(IkvQtDateTimeEditHelper, IkvQtDateTimeEditHelper::GetDateTime),
        KVQT_CALL(IkvQtDateTimeEditHelper, IkvQtDateTimeEditHelper::GetMaximumDateTime),
        KVQT_CALL(IkvQtDateTimeEditHelper, IkvQtDateTimeEditHelper::GetMinimumDateTime),
        KVQT_CALL(IkvQtTabWidgetHelper, IkvQtTabWidgetHelper::GetTabCount),
        KVQT_CALL(IkvQtTabWidgetHelper, IkvQtTabWidgetHelper::GetCurrentIndex),
        KVQT_CALL(IkvQtTabWidgetHelper, IkvQtTabWidgetHelper::GetTabText),
        KVQT_CALL(IkvQtTabWidgetHelper, IkvQtTabWidgetHelper::GetTabRect),
        KVQT_CALL(IkvQtTabWidgetHelper, IkvQtTabWidgetHelper::SetCurrentIndex),
        KVQT_CALL(IkvQtTabWidgetHelper, IkvQtTabWidgetHelper::IsTabEnabled),
        KVQT_CALL(IkvQtToolButtonHelper, IkvQtToolButtonHelper::GetText),
        KVQT_CALL(IkvQtToolButtonHelper, IkvQtToolButtonHelper::IsEnabled),
        KVQT_CALL(IkvQtToolButtonHelper, IkvQtToolButtonHelper::IsChecked),
        KVQT_CALL(IkvQtToolButtonHelper, IkvQtToolButtonHelper::IsCheckable),
        KVQT_CALL(IkvQtToolButtonHelper, IkvQtToolButtonHelper::IsVisible),
        KVQT_CALL(IkvQtToolButtonHelper, IkvQtToolButtonHelper::HasMenu),
        KVQT_CALL(IkvQtComboBoxHelper, IkvQtComboBoxHelper::GetCurrentIndex),
        KVQT_CALL(IkvQtComboBoxHelper, IkvQtComboBoxHelper::GetItemText),
        KVQT_CALL(IkvQtComboBoxHelper, IkvQtComboBoxHelper::GetItemRect),
        KVQT_CALL(IkvQtComboBoxHelper, IkvQtComboBoxHelper::ScrollToItem),
        KVQT_CALL(IkvQtComboBoxHelper, IkvQtComboBoxHelper::SetDropDownVisible),
        KVQT_CALL(IkvQtComboBoxHelper, IkvQtComboBoxHelper::IsDropDownVisible),
        KVQT_CALL(IkvQtListWidgetHelper, IkvQtListViewHelper::GetSelectedItems),
        KVQT_CALL(IkvQtListWidgetHelper, IkvQtListViewHelper::IsItemSelected),
        KVQT_CALL(IkvQtListWidgetHelper, IkvQtListViewHelper::GetItemText),
        KVQT_CALL(IkvQtListWidgetHelper, IkvQtListViewHelper::GetItemRect),
        KVQT_CALL(IkvQtListWidgetHelper, IkvQtListViewHelper::SetItemSelected),
        KVQT_CALL(IkvQtListWidgetHelper, IkvQtListViewHelper::GetCurrentRow),
        KVQT_CALL(IkvQtListWidgetHelper, IkvQtListViewHelper::ScrollToItem),
        KVQT_CALL(IkvQtTableWidgetHelper, IkvQtTableViewHelper::GetRowCount),
        KVQT_CALL(IkvQtTableWidgetHelper, IkvQtTableViewHelper::GetColumnHeaderText),
        KVQT_CALL(IkvQtTableWidgetHelper, IkvQtTableViewHelper::GetRowHeaderText),
        KVQT_CALL(IkvQtTableWidgetHelper, IkvQtTableViewHelper::GetCellText),
        KVQT_CALL(IkvQtTableWidgetHelper, IkvQtTableViewHelper::SetCellText),
        KVQT_CALL(IkvQtTableWidgetHelper, IkvQtTableViewHelper::GetCellRect),
        KVQT_CALL(IkvQtTableWidgetHelper, IkvQtTableViewHelper::ScrollToCell),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtTreeViewHelper::GetChildCount),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtTreeViewHelper::GetItemText),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtTreeViewHelper::IsItemExpanded),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtTreeViewHelper::IsItemSelected),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtTreeViewHelper::IsItemVisible),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtTreeViewHelper::SetItemExpanded),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtTreeViewHelper::GetItemRect),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtTreeViewHelper::ScrollToItem),
        KVQT_CALL(IkvQtTreeWidgetHelper, IkvQtTreeViewHelper::ExpandToItem),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::GetItemText),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::GetItemCount),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::GetSubMenu),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::GetItemPath),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::GetItemAt),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::GetMenuOwner),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::IsSubMenuVisible),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::IsItemEnabled),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::IsItemChecked),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::IsItemCheckable),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::IsItemSeparator),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::HasItemIcon),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::GetItemRect),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::GetAction),
        KVQT_CALL(IkvQtMenuHelper, IkvQtMenuHelper::GetWindowHandle),
        KVQT_CALL(IkvQtMenuBarHelper, IkvQtMenuHelper::GetItemRect),
        KVQT_CALL(IkvQtMenuBarHelper, IkvQtMenuHelper::GetWindowHandle),
        KVQT_CALL(IkvQtMenuBarHelper, IkvQtMenuBarHelper::FindMenu),
        KVQT_CALL(IkvQtMenuBarHelper, IkvQtMenuBarHelper::IsItemVisible),
        KVQT_CALL(IkvQtObjectsHelper, IkvQtObjectsHelper::GetObjectName),
        KVQT_CALL(IkvQtObjectsHelper, IkvQtObjectsHelper::GetClassName),
        KVQT_CALL(IkvQtObjectsHelper, IkvQtObjectsHelper::IsQObject),
        KVQT_CALL(IkvQtObjectsHelper, IkvQtObjectsHelper::IsWidget),
        KVQT_CALL(IkvQtObjectsHelper, IkvQtObjectsHelper::GetMetaObject),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::IsVisible),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetX),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetY),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetWidth),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetHeight),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetScreenX),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetScreenY),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::IsEnabled),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::HasFocus),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::SetFocus),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetOwnWindow),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetWindowHandle),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetQtIndex),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetChildWidgets),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::ChildAt),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetFocusWidget),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::GetQtText),
        KVQT_CALL(IkvQtWidgetsHelper, IkvQtWidgetsHelper::HasSameNameSibling),
    };
    return calls;
}

// Takes every helper reference once, on the GUI thread, before host threads call.
inline void WarmUpHelpers()
{
    std::mt19937 rng(1);
    // Null outputs mean that no slot is ever used up, so a single context can serve the whole
    // table. The strings and paths it makes pile up until it ends.
    CallContext c(rng, true);
    // The answers are ignored on purpose. With a null object the calls are expected to be refused;
    // what counts is that each one fills the static in Interface on this thread.
    for (const HelperCall& call : AllHelperCalls()) call.call(nullptr, c);
}

}  // namespace robustness
