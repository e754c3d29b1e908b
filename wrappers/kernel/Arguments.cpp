#include "Arguments.h"

#include <cxxabi.h>

#include <cstdlib>

#include "BaseWrapperExposer.h"
#include "HeapCopies.h"

namespace kvqt::members {

namespace {

// A copy of ours whose destructor member ran is refused as an argument, as
// it is as an instance: its storage holds a destroyed object.
HRESULT Usable(const void* instance) noexcept
{
    return instance && IsDestroyedCopy(instance) ? E_INVALIDARG : S_OK;
}

}  // namespace

HRESULT Args::Take(IDispatch* d, void** instance, unsigned* cls) noexcept
{
    *instance = nullptr;
    *cls = ~0u;
    if (!d) return E_POINTER;
    if (m_count == kMax) return E_INVALIDARG;
    // One of this plug-in's exposers, known at sight: the caller holds it for the call.
    if (CBaseWrapperExposer* exposer = CBaseWrapperExposer::KnownExposer(d)) {
        m_held[m_count++] = nullptr;
        *cls = exposer->ClassIndex();
        *instance = exposer->Instance();
        return Usable(*instance);
    }
    IkvInstanceProxy* proxy = nullptr;
    // Only this plug-in's exposers answer this interface, and they are known
    // to hold what they claim.
    if (FAILED(d->QueryInterface(IID_IkvWrapperExposer, reinterpret_cast<void**>(&proxy))) || !proxy)
        return E_INVALIDARG;
    m_held[m_count++] = proxy;
    *cls = static_cast<CBaseWrapperExposer*>(proxy)->ClassIndex();
    const HRESULT hr = proxy->GetInstance(instance);
    return FAILED(hr) ? hr : Usable(*instance);
}
namespace {

// A C++ type as Qt names it: demangled, without namespaces of ours.
QString TypeName(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString text = QString::fromLatin1(name && status == 0 ? name : type.name());
    std::free(name);
    return text.remove(QStringLiteral("kvqt::members::")).remove(QStringLiteral("kvqt::wrappers::"));
}

// The member that makes a new item of each kind a host may place.
const char* CloneOf(ItemKind kind)
{
    switch (kind) {
    case ItemKind::List: return "QListWidgetItem_clone";
    case ItemKind::Table: return "QTableWidgetItem_clone";
    case ItemKind::Tree: return "QTreeWidgetItem_clone";
    case ItemKind::Standard: return "QStandardItem_clone";
    default: return nullptr;
    }
}

}  // namespace

QString RefusedArgument(IDispatch* d, unsigned at, const Wanted& wanted) noexcept
{
    try {
        const QString arg = QStringLiteral("argument Par%1").arg(at), type = TypeName(wanted.type);
        const QString takes = wanted.flags ? QStringLiteral("it takes a flags exposer (over a 32-bit integer)")
                            : wanted.ownCopy
                                ? QStringLiteral("it takes a %1 this plug-in handed out (a member's result), not destroyed since").arg(type)
                                : QStringLiteral("it takes an exposer of %1 (or of a class derived from it)").arg(type);
        Args probe;
        void* instance = nullptr;
        unsigned cls = ~0u;
        const HRESULT hr = probe.Take(d, &instance, &cls);
        if (!d) return QString();
        // Take names the class of every exposer of ours before it reads its instance.
        if (cls == ~0u) return QStringLiteral("%1 is no exposer of this plug-in: %2").arg(arg, takes);
        const QString is = QStringLiteral("%1 is an exposer of %2").arg(arg, QString::fromLatin1(WrapperClassName(cls)));
        if (FAILED(hr))
            return IsDestroyedCopy(instance) ? QStringLiteral("%1 whose value a destructor member destroyed: %2").arg(is, takes)
                                             : QString();
        if (!instance) return QString();
        if (wanted.ownCopy)
            return QStringLiteral("%1 over a value this plug-in did not hand out (or destroyed since): %2").arg(is, takes);
        if (wanted.item != ItemKind::None && wanted.cls != ~0u && ClassAccepts(cls, wanted.cls)) {
            QString words = QStringLiteral("%1 over a %2 the plug-in does not know alive here: one the host made itself, "
                                           "one deleted, or one of another thread")
                                .arg(is, type);
            if (const char* clone = CloneOf(wanted.item))
                words += QStringLiteral("; a new item is made from one the application has: %1, set it, then place it "
                                        "(the host guide's \"New items for item widgets and models\")")
                             .arg(QString::fromLatin1(clone));
            return words;
        }
        if (QString::fromLatin1(WrapperClassName(cls)) == type)
            return QStringLiteral("%1 over an element its container no longer holds").arg(is);
        if (IsQObjectClass(cls))
            return QStringLiteral("%1 whose object is no %2, or is gone: %3").arg(is, type, takes);
        return QStringLiteral("%1, which is no %2: %3").arg(is, wanted.flags ? QStringLiteral("flags type") : type, takes);
    } catch (...) {
        return QString();
    }
}

}  // namespace kvqt::members
