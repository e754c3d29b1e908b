// The host's own objects, as every host of the plug-ins makes them: reference
// counting, the wrapper factory that both plug-ins' results go through (and
// that frees the value copies they hand over), the object that hands the
// proxy a Qt instance, the objects its result hook can answer with for
// results no exposer covers (a list of exposers, an object called through
// the proxy's type information), and an event sink that keeps what it is
// told. A host may use them as they are or derive from them.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <oleauto.h>

#include <QCoreApplication>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kvQtEvents.h"
#include "kvQtHostInterfaces.h"
#include "kvQtHostThreads.h"
#include "kvQtModule.h"
#include "kvQtProxyInterfaces.h"
#include "kvQtValueCopies.h"
#include "kvQtWrappersInterfaces.h"

class QAbstractButton;
class QAction;
class QListWidgetItem;
class QStandardItem;
class QTableWidgetItem;
class QTextFrame;
class QTreeWidgetItem;
class QUndoStack;
class QWidget;

namespace host_objects {

// Reference counting shared by the host's objects.
template <class... I>
class Unknown : public I...
{
public:
    virtual ~Unknown() = default;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_refs;
        if (!left) delete this;
        return left;
    }

protected:
    // The first interface answers IID_IUnknown.
    template <class First, class... Rest>
    HRESULT Answer(REFIID riid, void** ppv)
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown) *ppv = static_cast<First*>(this);
        (void)((riid == __uuidof(First) ? (*ppv = static_cast<First*>(this), true) : false) || ... ||
               (riid == __uuidof(Rest) ? (*ppv = static_cast<Rest*>(this), true) : false));
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

// A list of exposers as a script reads it: Count, and Item(i) (the default
// member, 0-based; DISP_E_BADINDEX outside). The exposers are made when the
// list is, one reference each, given back when the list goes.
class ExposerList : public Unknown<IDispatch>
{
public:
    enum : DISPID { kItem = DISPID_VALUE, kCount = 1 };
    explicit ExposerList(std::vector<IDispatch*> items) : m_items(std::move(items)) {}
    ~ExposerList() override
    {
        for (IDispatch* item : m_items)
            if (item) item->Release();
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer<IDispatch>(riid, ppv); }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids || count == 0) return E_INVALIDARG;
        auto is = [](const OLECHAR* name, const char* word) {
            for (; *name && *word; ++name, ++word)
                if ((*name | 0x20) != (*word | 0x20)) return false;
            return !*name && !*word;
        };
        ids[0] = names[0] && is(names[0], "Count") ? DISPID(kCount)
                 : names[0] && is(names[0], "Item") ? DISPID(kItem)
                                                    : DISPID_UNKNOWN;
        for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;  // neither member names its parameter
        return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT* badArgument) override
    {
        if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
        const UINT given = params ? params->cArgs : 0;
        if (member == kCount) {
            if (given) return DISP_E_BADPARAMCOUNT;
            if (result) {
                VariantClear(result);
                result->vt = VT_I4;
                result->lVal = LONG(m_items.size());
            }
            return S_OK;
        }
        if (member != kItem) return DISP_E_MEMBERNOTFOUND;
        if (given != 1) return DISP_E_BADPARAMCOUNT;
        VARIANT index;
        VariantInit(&index);
        if (FAILED(VariantChangeType(&index, &params->rgvarg[0], 0, VT_I4))) {
            if (badArgument) *badArgument = 0;
            return DISP_E_TYPEMISMATCH;
        }
        if (index.lVal < 0 || size_t(index.lVal) >= m_items.size()) return DISP_E_BADINDEX;
        if (result) {
            VariantClear(result);
            result->vt = VT_DISPATCH;
            result->pdispVal = m_items[size_t(index.lVal)];
            if (result->pdispVal) result->pdispVal->AddRef();
        }
        return S_OK;
    }

private:
    std::vector<IDispatch*> m_items;
};

// The object handed to ITypeInfo::Invoke as pvInstance: yields the QObject,
// and the context id the proxy passes on to the factory for object results.
class HostInstance : public Unknown<IHostInstanceAccessor, IHostInstanceInfo>
{
public:
    explicit HostInstance(QObject* object, int contextId = 0) : m_object(object), m_contextId(contextId) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        return Answer<IHostInstanceAccessor, IHostInstanceInfo>(riid, ppv);
    }
    STDMETHODIMP GetInstance(void** out) override
    {
        if (!out) return E_POINTER;
        *out = m_object;
        return S_OK;
    }
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }
    STDMETHODIMP GetContextId(int* out) override
    {
        if (!out) return E_POINTER;
        *out = m_contextId;
        return S_OK;
    }

private:
    QObject* m_object;
    int m_contextId;
};

// An object of the application as a script calls it: IDispatch over the
// type information the proxy describes its class with (properties and
// invokable methods by name), the object given to each call as a
// HostInstance. Arguments come as IDispatch takes them, the last first, and
// go on as that type information takes them, the first first. Answers
// IHostInstanceAccessor too (the object).
class ObjectDispatch : public Unknown<IDispatch, IHostInstanceAccessor>
{
public:
    ObjectDispatch(ITypeInfo* typeInfo, QObject* object) : m_typeInfo(typeInfo), m_instance(new HostInstance(object))
    {
        m_typeInfo->AddRef();
    }
    ~ObjectDispatch() override
    {
        m_instance->Release();
        m_typeInfo->Release();
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        return Answer<IDispatch, IHostInstanceAccessor>(riid, ppv);
    }
    STDMETHODIMP GetInstance(void** out) override { return m_instance->GetInstance(out); }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        m_typeInfo->AddRef();
        *out = m_typeInfo;
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return m_typeInfo->GetIDsOfNames(names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* failure, UINT* badArgument) override
    {
        const UINT count = params ? params->cArgs : 0;
        // Copies: the type information converts its arguments where they lie.
        std::vector<VARIANT> forward(count);
        for (UINT i = 0; i < count; ++i) {
            VariantInit(&forward[i]);
            VariantCopy(&forward[i], &params->rgvarg[count - 1 - i]);
        }
        DISPPARAMS given{forward.data(), params ? params->rgdispidNamedArgs : nullptr, count,
                         params ? params->cNamedArgs : 0};
        UINT bad = 0;
        const HRESULT hr = m_typeInfo->Invoke(static_cast<IHostInstanceAccessor*>(m_instance), member, flags,
                                              params ? &given : nullptr, result, failure, &bad);
        if (badArgument && hr == DISP_E_TYPEMISMATCH && bad < count) *badArgument = count - 1 - bad;
        for (VARIANT& v : forward) VariantClear(&v);
        return hr;
    }

private:
    ITypeInfo* m_typeInfo;
    HostInstance* m_instance;
};

// A ready answer for the proxy's "QObject*" results in a result hook: an
// ObjectDispatch of the object, described by objects (the proxy's objects
// manager, which the hook's owner keeps alive).
inline HRESULT ExposeObject(IkvQtObjectsManager* objects, QObject* object, IDispatch** out)
{
    if (!objects || !object) return E_INVALIDARG;
    if (!out) return E_POINTER;
    ITypeInfo* typeInfo = nullptr;
    const HRESULT hr = objects->GetTypeInfo(object, &typeInfo);
    if (FAILED(hr)) return hr;
    if (!typeInfo) return E_UNEXPECTED;
    *out = new (std::nothrow) ObjectDispatch(typeInfo, object);
    typeInfo->Release();
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The host's wrapper factory. The proxy asks it to wrap object and value
// results (IHostWrapperFactory, handed to IkvQtObjectsManager::Initialize);
// the wrappers manager, once this object is its notificator
// (IkvQtDispatchNotificator::SetDispatchNotificator), asks it to wrap the
// results of wrapper members. Both go to the wrappers manager's type-name
// factory.
//
// Neither plug-in frees the heap copies behind value results; this factory
// frees every one it was given in FreeCopies, which the host calls once the
// exposers of those results are released, while the GUI thread runs and
// before it unloads the proxy (which holds the factory until its unload
// ends); the copies still left when the factory goes are freed then:
// - the proxy's copies (a name without '*') are made as their meta-type
//   makes them, and go as it destroys them (QMetaType::destroy);
// - the wrappers' results come without '*' whether they are copies or
//   objects of the application, so each is offered to the destructor member
//   of its own class (<Class>_DTOR_..., on the exposer's last level): that
//   member destroys only a copy the plug-in made (E_ACCESSDENIED for any
//   other object, E_UNEXPECTED for a copy a script destroyed already), and
//   the copy's storage (::operator new) is then given back; a class without
//   a destructor member (QRect, QFlags<...>, a list's position), when its
//   name is one that members hand out only as copies (kvQtValueCopies.h),
//   is freed as its meta-type frees it, or, unknown to Qt's meta-types, has
//   nothing to destroy (every such class is trivially destructible) and only
//   its storage is given back.
//
// A wrapper result whose type name the type-name factory does not know
// (QList<QListWidgetItem *>, QList<QAction *>, QLocale, ...; the member
// reference says which) goes to the result hook, when one is set: see
// SetResultHook.
class HostFactory : public Unknown<IHostWrapperFactory, IWrapperNotificator>
{
public:
    explicit HostFactory(IWrappersManager* wrappers) : m_wrappers(wrappers) { m_wrappers->AddRef(); }
    ~HostFactory() override
    {
        Free(false);
        m_wrappers->Release();
    }
    // Frees the value copies given so far. Copies whose exposers are still in
    // use must not be freed yet: call it when the host is done with them.
    void FreeCopies() { Free(true); }

    // The result hook: called for a result whose type name the type-name
    // factory has no exposer for, on the thread that asks. From a wrapper
    // member: the name as members spell it ("QList<QAction *>") and the copy
    // the member made of the result (::operator new, then the value built
    // there); the hook answers S_OK with *out set, the copy then its own (to
    // free or keep), or a failure (E_NOINTERFACE for a name it does not take)
    // with the copy untouched: the member frees it and fails with that code.
    // From the proxy: a pointer type's name with its '*' ("QObject*": an
    // object of a class without an exposer, such as a view's model) and the
    // object itself, the application's (ExposeObject below). Without a hook,
    // or set to nullptr, such a result fails with E_NOINTERFACE.
    using ResultHook = std::function<HRESULT(const std::u16string& typeName, void* copy, IDispatch** out)>;
    void SetResultHook(ResultHook hook)
    {
        auto held = hook ? std::make_shared<const ResultHook>(std::move(hook)) : nullptr;
        std::lock_guard<std::mutex> hold(m_lock);
        m_hook = std::move(held);
    }

    // A ready hook for the lists of item and object pointers that members
    // hand out (findItems, selectedItems, actions, buttons, children, ...):
    // an ExposerList of the exposers the type-name factory makes of the
    // elements as their class, the copy freed. E_NOINTERFACE for any other
    // name. As a hook: factory->SetResultHook([factory](const auto& name,
    // void* copy, IDispatch** out) { return factory->ExposePointerList(name, copy, out); }).
    HRESULT ExposePointerList(const std::u16string& typeName, void* copy, IDispatch** out)
    {
        if (typeName == u"QList<QListWidgetItem *>") return ExposeList<QListWidgetItem>(copy, u"QListWidgetItem", out);
        if (typeName == u"QList<QTreeWidgetItem *>") return ExposeList<QTreeWidgetItem>(copy, u"QTreeWidgetItem", out);
        if (typeName == u"QList<QTableWidgetItem *>")
            return ExposeList<QTableWidgetItem>(copy, u"QTableWidgetItem", out);
        if (typeName == u"QList<QStandardItem *>") return ExposeList<QStandardItem>(copy, u"QStandardItem", out);
        if (typeName == u"QList<QAction *>") return ExposeList<QAction>(copy, u"QAction", out);
        if (typeName == u"QList<QAbstractButton *>") return ExposeList<QAbstractButton>(copy, u"QAbstractButton", out);
        if (typeName == u"QList<QWidget *>" || typeName == u"QWidgetList")
            return ExposeList<QWidget>(copy, u"QWidget", out);
        if (typeName == u"QList<QUndoStack *>") return ExposeList<QUndoStack>(copy, u"QUndoStack", out);
        if (typeName == u"QList<QTextFrame *>") return ExposeList<QTextFrame>(copy, u"QTextFrame", out);
        return E_NOINTERFACE;
    }
    // The list of pointers to T at copy as an ExposerList of element exposers;
    // the copy is freed once they are made. On a failure nothing is freed.
    template <class T>
    HRESULT ExposeList(void* copy, const WCHAR* elementName, IDispatch** out)
    {
        if (!copy) return E_INVALIDARG;
        if (!out) return E_POINTER;
        auto* list = static_cast<QList<T*>*>(copy);
        std::vector<IDispatch*> items;
        HRESULT hr = S_OK;
        try {
            items.reserve(size_t(list->size()));
            for (T* element : *list) {
                IDispatch* item = nullptr;
                hr = m_wrappers->CreateWrapperByTypeName(elementName, element, &item);
                if (FAILED(hr)) break;
                items.push_back(item);
            }
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
        ExposerList* made = SUCCEEDED(hr) ? new (std::nothrow) ExposerList(items) : nullptr;
        if (!made) {
            for (IDispatch* item : items) item->Release();
            return FAILED(hr) ? hr : E_OUTOFMEMORY;
        }
        list->~QList<T*>();
        ::operator delete(copy);
        *out = made;
        return S_OK;
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer<IHostWrapperFactory>(riid, ppv); }

    // From the proxy: a pointer type ("QWidget*") comes as a slot holding the
    // pointer (the proxy's calloc, freed here once wrapped), a value type as a
    // heap copy.
    STDMETHODIMP CreateWrapper(void* instance, int, BSTR typeName, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL,
                               IDispatch** out) override
    {
        std::u16string name(typeName ? typeName : u"", SysStringLen(typeName));
        if (!name.empty() && name.back() == u'*') {
            void* object = *static_cast<void**>(instance);
            HRESULT hr = m_wrappers->CreateWrapperByTypeName(name.substr(0, name.size() - 1).c_str(), object, out);
            if (hr == E_NOINTERFACE) hr = Hooked(name, object, out);
            if (SUCCEEDED(hr)) std::free(instance);
            return hr;
        }
        const HRESULT hr = m_wrappers->CreateWrapperByTypeName(name.c_str(), instance, out);
        const int type = QMetaType::type(QString::fromStdU16String(name).toLatin1().constData());
        std::lock_guard<std::mutex> hold(m_lock);
        if (type != QMetaType::UnknownType) m_proxyCopies.emplace_back(instance, type);
        return hr;
    }
    // From the wrappers manager (the notificator's shape): the object itself
    // for a pointer result, a heap copy for a value; no '*' either way.
    STDMETHODIMP CreateWrapper(void* instance, int, const WCHAR* typeName, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL,
                               IDispatch** out) override
    {
        const HRESULT hr = m_wrappers->CreateWrapperByTypeName(typeName, instance, out);
        // The hook's copies are its own: none is recorded for FreeCopies.
        if (hr == E_NOINTERFACE && typeName) return Hooked(typeName, instance, out);
        if (SUCCEEDED(hr) && instance && typeName) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_wrapperResults.emplace(instance, typeName);
        }
        return hr;
    }

private:
    HRESULT Hooked(const std::u16string& typeName, void* copy, IDispatch** out)
    {
        std::shared_ptr<const ResultHook> hook;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            hook = m_hook;
        }
        return hook ? (*hook)(typeName, copy, out) : E_NOINTERFACE;
    }
    // onGuiThread: the proxy's copies of values that reach application-wide
    // state (fonts) go on the GUI thread, where they were made; at the
    // factory's end, which the proxy's unload may bring, on the thread it ends on.
    void Free(bool onGuiThread)
    {
        std::vector<std::pair<void*, int>> proxyCopies;
        std::set<std::pair<void*, std::u16string>> wrapperResults;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            proxyCopies.swap(m_proxyCopies);
            wrapperResults.swap(m_wrapperResults);
        }
        auto destroy = [&proxyCopies] {
            for (auto& [instance, type] : proxyCopies) QMetaType::destroy(type, instance);
        };
        QCoreApplication* application = QCoreApplication::instance();
        if (onGuiThread && !proxyCopies.empty() && application && QThread::currentThread() != application->thread())
            OnThreadOf(application, destroy);
        else
            destroy();
        for (const auto& [instance, name] : wrapperResults) {
            switch (DestroyCopy(instance, name.c_str())) {
            case Destroyed:
                ::operator delete(instance);
                break;
            case NoDestructor:
                // A class without a destructor member, a copy by its name alone:
                // as its meta-type frees it, or, a class with nothing to destroy
                // (flags, positions, text blocks), its storage alone.
                if (IsOnlyCopy(name)) {
                    const int type = QMetaType::type(QString::fromStdU16String(name).toLatin1().constData());
                    if (type != QMetaType::UnknownType)
                        QMetaType::destroy(type, instance);
                    else
                        ::operator delete(instance);
                }
                break;
            case NotACopy:
                break;
            }
        }
    }
    static bool IsOnlyCopy(const std::u16string& name)
    {
        for (const char16_t* copy : kvqt_value_copies::kOnlyCopies)
            if (name == copy) return true;
        return false;
    }
    // Destroyed: the destructor member of the class named destroyed the copy
    // at instance (now or before), whose storage is then the host's to give
    // back; NotACopy: the member refused it (an object of the application).
    enum Outcome { Destroyed, NotACopy, NoDestructor };
    Outcome DestroyCopy(void* instance, const WCHAR* typeName)
    {
        IDispatch* exposer = nullptr;
        if (FAILED(m_wrappers->CreateWrapperByTypeName(typeName, instance, &exposer)) || !exposer) return NotACopy;
        const DISPID destructor = DestructorOf(exposer);
        HRESULT hr = E_FAIL;
        if (destructor != DISPID_UNKNOWN) {
            DISPPARAMS none{};
            VARIANT result;
            VariantInit(&result);
            EXCEPINFO failure{};
            hr = exposer->Invoke(destructor, IID_NULL, 0, DISPATCH_METHOD, &none, &result, &failure, nullptr);
            if (hr == DISP_E_EXCEPTION) hr = failure.scode;
            SysFreeString(failure.bstrSource);
            SysFreeString(failure.bstrDescription);
            SysFreeString(failure.bstrHelpFile);
            VariantClear(&result);
        }
        exposer->Release();
        if (destructor == DISPID_UNKNOWN) return NoDestructor;
        return hr == S_OK || hr == E_UNEXPECTED ? Destroyed : NotACopy;
    }
    // The destructor member of the exposer's own class (its last level).
    static DISPID DestructorOf(IDispatch* exposer)
    {
        UINT levels = 0;
        ITypeInfo* level = nullptr;
        if (FAILED(exposer->GetTypeInfoCount(&levels)) || !levels ||
            FAILED(exposer->GetTypeInfo(levels - 1, 0, &level)) || !level)
            return DISPID_UNKNOWN;
        DISPID found = DISPID_UNKNOWN;
        TYPEATTR* attributes = nullptr;
        if (SUCCEEDED(level->GetTypeAttr(&attributes)) && attributes) {
            for (UINT i = 0; i < attributes->cFuncs && found == DISPID_UNKNOWN; ++i) {
                FUNCDESC* function = nullptr;
                if (FAILED(level->GetFuncDesc(i, &function)) || !function) continue;
                BSTR name = nullptr;
                if (SUCCEEDED(level->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr)) && name &&
                    std::u16string(name, SysStringLen(name)).find(u"_DTOR_") != std::u16string::npos)
                    found = function->memid;
                SysFreeString(name);
                level->ReleaseFuncDesc(function);
            }
            level->ReleaseTypeAttr(attributes);
        }
        level->Release();
        return found;
    }

    IWrappersManager* m_wrappers;
    std::mutex m_lock;  // results arrive on the threads the members run on
    std::shared_ptr<const ResultHook> m_hook;
    std::vector<std::pair<void*, int>> m_proxyCopies;  // the copy and its meta-type
    // Every wrapper result, once per address and name: which are copies only
    // their destructor members tell.
    std::set<std::pair<void*, std::u16string>> m_wrapperResults;
};

// An event as the sink keeps it. The value and, for clicks in a table or tree
// (ItemClickInfo) or on a header section (SectionClickInfo), the record
// behind extra are copied: the plug-in's own are valid during the call only.
struct HostEvent {
    QObject* sender = nullptr;  // not to be touched off its thread
    QString senderClass;        // read on the sender's thread, during the call
    QString senderName;
    GUID kind{};
    GUID eventId{};
    CComVariant value;
    LONG_PTR extra = 0;      // the plain extra (a list's double click), else the record's address then
    CComVariant column;      // ItemClickInfo::column
    int doubleClick = -1;    // from either record; -1 without one
    int vertical = -1;       // SectionClickInfo::vertical
};

// The host's event sink: keeps every event it is told, in order, for a host
// thread to take. OnEvent runs on the GUI thread inside the emission and
// returns at once; it never waits for a host thread.
class HostEventSink : public Unknown<IHostEventSink>
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer<IHostEventSink>(riid, ppv); }
    STDMETHODIMP OnEvent(QObject* sender, const GUID* kind, const GUID* eventId, VARIANT value, LONG_PTR extra) override
    {
        HostEvent e;
        e.sender = sender;
        if (sender) {
            e.senderClass = QString::fromLatin1(sender->metaObject()->className());
            e.senderName = sender->objectName();
        }
        if (kind) e.kind = *kind;
        if (eventId) e.eventId = *eventId;
        e.value = CComVariant(value);
        e.extra = extra;
        if (extra && eventId && (*eventId == TableCellClickedEvent || *eventId == TreeItemClickedEvent)) {
            const auto* info = reinterpret_cast<const ItemClickInfo*>(extra);
            e.column = CComVariant(info->column);
            e.doubleClick = info->doubleClick;
        } else if (extra && eventId && *eventId == HeaderSectionClickedEvent) {
            const auto* info = reinterpret_cast<const SectionClickInfo*>(extra);
            e.doubleClick = info->doubleClick;
            e.vertical = info->vertical;
        } else if (eventId && *eventId == ListItemClickedEvent) {
            e.doubleClick = int(extra);
        }
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(std::move(e));
        m_told.notify_all();
        return S_OK;
    }
    // The events so far, taken out of the sink.
    std::vector<HostEvent> Take()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::exchange(m_events, {});
    }
    // Waits up to limit for the sink to hold at least count events.
    bool WaitFor(size_t count, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_told.wait_for(hold, limit, [&] { return m_events.size() >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_told;
    std::vector<HostEvent> m_events;
};

}  // namespace host_objects
