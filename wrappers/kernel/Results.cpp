#include "Results.h"

#include <QtCore/QString>

#include "Refusal.h"

namespace kvqt::members {

HRESULT Wrap(CStaticWrappersManager* manager, const WCHAR* type, void* instance, IDispatch** out) noexcept
{
    // What an earlier failure left on this thread is nobody's now: only the
    // notificator's own words may stand beside the code.
    SetErrorInfo(0, nullptr);
    const HRESULT hr = manager->CreateWrapper(type, instance, out);
    if (hr != E_NOINTERFACE) return hr;
    IErrorInfo* said = nullptr;
    if (GetErrorInfo(0, &said) == S_OK && said) {
        SetErrorInfo(0, said);
        said->Release();
        return hr;
    }
    try {
        const QString name = type ? QString::fromUtf16(type) : QString();
        return Refused(Refusal{hr,
                               QStringLiteral("the type-name factory has no exposer for the result's type \"%1\": a "
                                              "dispatch notificator must make one (kvQtHostObjects.h: "
                                              "HostFactory::SetResultHook; ExposePointerList for lists of items "
                                              "and objects)")
                                   .arg(name),
                               QString()});
    } catch (...) {
        return hr;  // the code without its words
    }
}

}  // namespace kvqt::members
