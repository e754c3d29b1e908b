// Whether a raw pointer is a live QObject: the shared probe of the base
// library, with the GUI thread's exact answer for objects the table knows.
#include "GuiThread.h"
#include "ObjectQueries.h"
#include "Quellmar/QObjectProbe.h"

VARIANT_BOOL IsQObjectPointer(void* p)
{
    if (!p) return VARIANT_FALSE;
    const WINPLAT_QOBJECT_STATE state = winplat_QObjectState(p);
    switch (state) {
    case WINPLAT_QOBJECT_GONE: return VARIANT_FALSE;
    case WINPLAT_QOBJECT_LIVE:
        // Its own thread can tell a dying object too; others take the table's word.
        if (gui::OnGuiThread()) {
            QObject* o = nullptr;
            return SUCCEEDED(Quellmar::LiveQObjectHere(p, state, &o)) ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return VARIANT_TRUE;
    case WINPLAT_QOBJECT_UNKNOWN: break;
    }
    return Quellmar::ProbeQObject(p) ? VARIANT_TRUE : VARIANT_FALSE;
}
