/*
 * Creates one helper object per kind of control and keeps them all for the lifetime of the
 * controls helper. CreateControlsHelper makes the aggregated object, FinalConstruct fills
 * m_helpers from the table of makers, and the COM map in the header then forwards queries to those
 * slots. FinalRelease gives the references back.
 */
#include "ControlHelpers.h"
#include "ComboBoxHelper.h"
#include "DateTimeHelpers.h"
#include "ListWidgetHelper.h"
#include "MenuHelpers.h"
#include "SimpleControlHelpers.h"
#include "TabToolButtonHelpers.h"
#include "TableWidgetHelper.h"
#include "TreeWidgetHelper.h"

namespace {

template <class Helper>
IUnknown* MakeHelper()
{
    CComObject<Helper>* helper = nullptr;
    if (FAILED(CComObject<Helper>::CreateInstance(&helper))) return nullptr;
    // CreateInstance returns an object with a count of zero. This reference is the one m_helpers
    // holds and FinalRelease drops.
    helper->AddRef();
    return helper->GetUnknown();
}

// In member order.
typedef IUnknown* (*HelperMaker)();
// The position decides the slot: entry 4 must make the ListWidget helper because the enum's
// ListWidget is 4. The compiler does not notice two swapped entries; their interfaces would then
// be asked of the wrong objects.
constexpr HelperMaker kHelperMakers[CkvQtControlsHelper::HelperCount] = {
    &MakeHelper<CkvQtControlHelper>,
    &MakeHelper<CkvQtCheckBoxHelper>,
    &MakeHelper<CkvQtCalendarWidgetHelper>,
    &MakeHelper<CkvQtLineEditHelper>,
    &MakeHelper<CkvQtListWidgetHelper>,
    &MakeHelper<CkvQtTableWidgetHelper>,
    &MakeHelper<CkvQtTreeWidgetHelper>,
    &MakeHelper<CkvQtScrollAreaHelper>,
    &MakeHelper<CkvQtMenuHelper>,
    &MakeHelper<CkvQtMenuBarHelper>,
    &MakeHelper<CkvQtComboBoxHelper>,
    &MakeHelper<CkvQtToolButtonHelper>,
    &MakeHelper<CkvQtTabWidgetHelper>,
    &MakeHelper<CkvQtSpinBoxHelper>,
    &MakeHelper<CkvQtDoubleSpinBoxHelper>,
    &MakeHelper<CkvQtDateTimeEditHelper>,
    &MakeHelper<CkvQtTextEditHelper>,
    &MakeHelper<CkvQtRadioButtonHelper>,
};

}  // namespace

HRESULT CkvQtControlsHelper::FinalConstruct()
{
    // A helper that cannot be made only leaves its interface unanswered.
    for (int i = 0; i < HelperCount; ++i)
        if (kHelperMakers[i]) m_helpers[i] = kHelperMakers[i]();
    return S_OK;
}

void CkvQtControlsHelper::FinalRelease()
{
    // Taken by reference so that the null below reaches the array itself.
    for (IUnknown*& helper : m_helpers) {
        if (helper) helper->Release();
        helper = nullptr;
    }
}

HRESULT CreateControlsHelper(IUnknown* outer, IUnknown** inner)
{
    if (!inner) return E_POINTER;
    *inner = nullptr;
    CComAggObject<CkvQtControlsHelper>* helper = nullptr;
    const HRESULT hr = CComAggObject<CkvQtControlsHelper>::CreateInstance(outer, &helper);
    if (FAILED(hr)) return hr;
    // Counts on the inner object's own unknown, not on outer, so the caller's one reference
    // controls the inner object's life.
    helper->AddRef();
    *inner = helper;
    return S_OK;
}
