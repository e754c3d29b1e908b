#include "Exposers.h"

#include <atlexcept.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QMetaEnum>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "ObjectQueries.h"
#include "ExposerCatalog.h"
#include "ObjectThread.h"
#include "QtCustomTypeInfo.h"
#include "Quellmar/MultiThreadTypeInfoImpl.h"

namespace {

// A view's or model's methods read an index's internal pointer as their own
// model's: an index of another model is refused.
bool IndexOfOwnModel(QObject* o, const char* type, const void* data)
{
    if (!data || std::strcmp(type, "QModelIndex") != 0) return true;
    const auto* index = static_cast<const QModelIndex*>(data);
    if (!index->isValid()) return true;
    const QAbstractItemModel* own = qobject_cast<QAbstractItemModel*>(o);
    if (auto* view = qobject_cast<QAbstractItemView*>(o)) own = view->model();
    return !own || index->model() == own;
}

// The property's type name as typeName() gives it, without the temporary
// copy that typeName() makes of a built-in type's name: a first type
// information reads hundreds of them. An enumeration's type is the
// enumeration's own name, which type() does not tell.
const char* PropertyTypeName(const QMetaProperty& property)
{
    if (!property.isEnumType()) {
        const int type = int(property.type());
        if (type > QMetaType::UnknownType && type < QMetaType::User) return QMetaType::typeName(type);
        // Qt 5 registers a pointer to each QObject subclass as a type of its
        // own ("QAbstractItemModel*"): described as Qt's QWidget or QObject pointer.
        const int user = property.userType();
        if (QMetaType::typeFlags(user) & QMetaType::PointerToQObject) {
            const QMetaObject* pointee = QMetaType::metaObjectForType(user);
            return pointee && pointee->inherits(&QWidget::staticMetaObject) ? "QWidget*" : "QObject*";
        }
    }
    return property.typeName();
}

// The enumeration or flags a parameter's type names, where the Qt namespace
// or a class of the owner's chain declares it ("Qt::Orientation",
// "QAbstractItemView::ScrollHint", "ScrollHint"); false for any other name.
bool FindEnumeration(const QMetaObject* owner, const QByteArray& typeName, QMetaEnum* found)
{
    const int colon = typeName.lastIndexOf("::");
    const QByteArray scope = colon < 0 ? QByteArray() : typeName.left(colon);
    const QByteArray name = colon < 0 ? typeName : typeName.mid(colon + 2);
    const QMetaObject* in = nullptr;
    if (scope == "Qt") {
        in = qt_getQtMetaObject();
    } else {
        for (const QMetaObject* mo = owner; mo && !in; mo = mo->superClass())
            if (scope.isEmpty() || scope == mo->className()) in = mo;
    }
    const int at = in ? in->indexOfEnumerator(name.constData()) : -1;
    if (at < 0) return false;
    *found = in->enumerator(at);
    return true;
}

void InitFuncDesc(FUNCDESC* d, INVOKEKIND invkind, VARTYPE resultVt)
{
    *d = FUNCDESC{};
    d->funckind = FUNC_DISPATCH;
    d->invkind = invkind;
    d->elemdescFunc.tdesc.vt = resultVt;
}

// The host's pointer for an instance; a missing accessor is a failure, not a
// crash. Not read here: RunOnObjectThread refuses it unless it is a live
// object, checked on the object's own thread. In the caller's frame: every
// member call takes this step.
[[gnu::always_inline]] inline HRESULT InstanceObject(IUnknown* instance, QObject** object)
{
    *object = nullptr;
    if (!instance) return E_INVALIDARG;
    IHostInstanceAccessor* accessor = nullptr;
    HRESULT hr = instance->QueryInterface(IID_IHostInstanceAccessor, reinterpret_cast<void**>(&accessor));
    if (FAILED(hr) || !accessor) return FAILED(hr) ? hr : E_NOINTERFACE;
    void* p = nullptr;
    hr = accessor->GetInstance(&p);
    accessor->Release();
    if (FAILED(hr)) return hr;
    if (!p) return E_INVALIDARG;
    *object = static_cast<QObject*>(p);
    return S_OK;
}

// The dispatch an object argument carries; NULL for a null VT_DISPATCH.
IDispatch* DispatchOf(const VARIANT* argument)
{
    return argument->vt == VT_DISPATCH ? argument->pdispVal : argument->pvarVal->pdispVal;
}

// The Qt instance behind an exposer of the wrappers plug-in; NULL when there is none.
void* InstanceOf(IDispatch* dispatch)
{
    IkvInstanceProxy* proxy = nullptr;
    if (FAILED(dispatch->QueryInterface(IID_IkvInstanceProxy, reinterpret_cast<void**>(&proxy))) || !proxy)
        return nullptr;
    void* instance = nullptr;
    if (FAILED(proxy->GetInstance(&instance))) instance = nullptr;
    proxy->Release();
    return instance;
}

// Qt's two object classes among the value classes: their parameters are
// pointers to live objects, never copies.
bool IsObjectClass(const QString& className)
{
    return className == QLatin1String("QObject") || className == QLatin1String("QWidget");
}

// Whether p is a live object of the named class or a subclass; asked on its thread.
bool IsLiveObjectOf(void* p, const QByteArray& className)
{
    bool inherits = false;
    auto step = [&](QObject* o) { inherits = o->inherits(className.constData()); };
    return SUCCEEDED(RunOnObjectThread(p, step)) && inherits;
}

// Whether an exposer of the wrappers plug-in stands for a value of the named
// class (or of a class derived from it): one of its levels is that class's
// interface, "Iwrp_" and the class name with every other character than a
// letter or digit written as '_'.
bool ExposesValueOf(IDispatch* dispatch, const QString& className)
{
    std::u16string wanted = u"Iwrp_";
    for (const QChar c : className) wanted += c.isLetterOrNumber() && c.unicode() < 128 ? char16_t(c.unicode()) : u'_';
    UINT levels = 0;
    if (FAILED(dispatch->GetTypeInfoCount(&levels))) return false;
    for (UINT k = 0; k < levels; ++k) {
        ITypeInfo* level = nullptr;
        if (FAILED(dispatch->GetTypeInfo(k, 0, &level)) || !level) continue;
        BSTR name = nullptr;
        const HRESULT hr = level->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
        level->Release();
        const bool match = SUCCEEDED(hr) && name && std::u16string(name, ::SysStringLen(name)) == wanted;
        ::SysFreeString(name);
        if (match) return true;
    }
    return false;
}

// A value of the enumeration, or for flags a combination of its values only.
bool IsEnumeratorValue(const QMetaEnum& enumerator, int value)
{
    if (!enumerator.isFlag()) return enumerator.valueToKey(value) != nullptr;
    int known = 0;
    for (int i = 0; i < enumerator.keyCount(); ++i) known |= enumerator.value(i);
    return (value & ~known) == 0;
}

[[gnu::always_inline]] inline HRESULT ContextIdOf(IUnknown* instance, int* contextId)
{
    *contextId = 0;
    IHostInstanceInfo* info = nullptr;
    if (SUCCEEDED(instance->QueryInterface(IID_IHostInstanceInfo, reinterpret_cast<void**>(&info))) && info) {
        const HRESULT hr = info->GetContextId(contextId);
        info->Release();
        return hr;
    }
    return S_OK;
}

// Hands an object result to the host's factory under its type name; VT_DISPATCH on success.
[[gnu::always_inline]] inline HRESULT WrapObjectResult(CkvQtBaseObjectExposer* owner, IUnknown* instance, BSTR typeName, void* storage,
                         VARIANT* result)
{
    int contextId = 0;
    HRESULT hr = ContextIdOf(instance, &contextId);
    if (FAILED(hr)) return hr;
    IDispatch* dispatch = nullptr;
    hr = owner->CreateHostWrapper(storage, contextId, typeName, &dispatch);
    if (FAILED(hr)) return hr;
    if (result->vt != VT_EMPTY) ::VariantClear(result);
    result->vt = VT_DISPATCH;
    result->pdispVal = dispatch;
    return S_OK;
}

}  // namespace

ExposerDescription::~ExposerDescription() { ::SysFreeString(name); }

void CkvQtBaseObjectExposer::GetName(BSTR* out) const
{
    *out = m_name ? ::SysAllocStringLen(m_name, ::SysStringLen(m_name)) : nullptr;
}

// ---------------------------------------------------------------- member base
CkvQtBaseMemberExposer::~CkvQtBaseMemberExposer() { ::SysFreeString(m_resultHostName); }

void CkvQtBaseMemberExposer::PrepareHostName()
{
    ::SysFreeString(m_resultHostName);
    m_resultHostName = nullptr;
    if (!m_handlers.empty() && m_handlers[0]->isObject)
        m_resultHostName = BstrFromLatin1(m_handlers[0]->latin1.constData());
}

const QtTypeHandler* CkvQtBaseMemberExposer::GetTypeHandler(const char* typeName)
{
    return GetQtTypeTable().SharedTypeHandler(typeName, kMethodTables);
}

HRESULT CkvQtBaseMemberExposer::CheckArgument(VARIANT* argument, int handlerIndex)
{
    if (!argument) return DISP_E_TYPEMISMATCH;
    const QtTypeHandler& handler = *m_handlers[size_t(handlerIndex)];
    if (!handler.isObject) return ::VariantChangeType(argument, argument, VARIANT_ALPHABOOL, handler.vt);
    const bool dispatch = argument->vt == VT_DISPATCH;
    const bool dispatchRef = argument->vt == (VT_BYREF | VT_VARIANT) && argument->pvarVal &&
                             argument->pvarVal->vt == VT_DISPATCH && argument->pvarVal->pdispVal;
    if (!dispatch && !dispatchRef) return DISP_E_TYPEMISMATCH;
    // Qt dereferences the data of a value or reference parameter, and the
    // slot of a pointer parameter: only a pointer may be null.
    IDispatch* object = DispatchOf(argument);
    if (!object) return handler.pointerCount > 0 ? S_OK : DISP_E_TYPEMISMATCH;
    void* instance = InstanceOf(object);
    if (!instance) return DISP_E_TYPEMISMATCH;
    // Qt takes the data as the parameter's class without asking: anything
    // else would be read as one.
    QString className;
    QtTypeTable::StripPointer(handler.name, className);
    if (IsObjectClass(className))
        return IsLiveObjectOf(instance, className.toLatin1()) ? S_OK : DISP_E_TYPEMISMATCH;
    return ExposesValueOf(object, className) ? S_OK : DISP_E_TYPEMISMATCH;
}

HRESULT CkvQtBaseMemberExposer::CheckResult(VARIANT* result) { return result ? S_OK : DISP_E_TYPEMISMATCH; }

HRESULT CkvQtBaseMemberExposer::CheckParams(DISPPARAMS* params) { return params ? S_OK : DISP_E_TYPEMISMATCH; }

void CkvQtBaseMemberExposer::Init(CkvQtBaseObjectExposer* owner)
{
    if (m_initialized) return;
    m_initialized = true;
    m_owner = owner;
    const CkvQtObjectExposer* objectExposer = owner ? owner->AsObjectExposer() : nullptr;
    // An object exposer's name is its class name: its own copy is shared rather than converted again.
    if (objectExposer && owner->Name())
        m_ownerClass = objectExposer->ClassLatin1();
    else if (owner && owner->Name())
        m_ownerClass = QString::fromUtf16(owner->Name()).toLatin1();
    if (objectExposer) m_ownerMeta = objectExposer->MetaObject();
}

void CkvQtBaseMemberExposer::PlaceName(char16_t* room, size_t length)
{
    // Latin-1 is the first 256 code points: each byte widens to its unit.
    const char* text = Latin1Name();
    for (size_t i = 0; i < length; ++i) room[i] = char16_t(static_cast<unsigned char>(text[i]));
    room[length] = u'\0';
    m_nameText = room;
}

bool CkvQtBaseMemberExposer::IsOwnersClass(QObject* object) const
{
    if (m_ownerClass.isEmpty()) return false;
    // The meta-object chain answers most objects without comparing names.
    if (m_ownerMeta && object->metaObject()->inherits(m_ownerMeta)) return true;
    return object->inherits(m_ownerClass.constData());
}

void* CkvQtBaseMemberExposer::ConvertArgument(VARIANT* argument, int handlerIndex, Scratch* scratch)
{
    const QtTypeHandler& handler = *m_handlers[size_t(handlerIndex)];
    if (!handler.isObject) {
        void* data = QtTypeTable::GetVariantData(argument, handler.isReference);
        // Qt reads the C++ width of the parameter: widen long/ulong and make
        // bool a real bool (a VARIANT_TRUE byte is 0xFF).
        if (!data || !scratch || handler.pointerCount != 0 || handler.isReference) return data;
        bool isSigned = false;
        if (handler.wide && (argument->vt == VT_I4 || argument->vt == VT_UI4)) {
            isSigned = handler.wideSigned;
            if (isSigned) {
                const long x = argument->lVal;
                std::memcpy(scratch->bytes, &x, sizeof x);
            } else {
                const unsigned long x = argument->ulVal;
                std::memcpy(scratch->bytes, &x, sizeof x);
            }
            return scratch->bytes;
        }
        if (argument->vt == VT_BOOL && handler.name == QLatin1String("bool")) {
            const bool b = argument->boolVal != VARIANT_FALSE;
            std::memcpy(scratch->bytes, &b, sizeof b);
            return scratch->bytes;
        }
        return data;
    }
    IDispatch* dispatch = DispatchOf(argument);
    void* instance = dispatch ? InstanceOf(dispatch) : nullptr;
    if (handler.pointerCount == 0) return instance;
    // Qt reads a pointer parameter from the address it is given: the address
    // of a slot holding the instance (NULL for a null object).
    if (!scratch) return nullptr;
    std::memset(scratch->bytes, 0, sizeof scratch->bytes);
    std::memcpy(scratch->bytes, &instance, sizeof instance);
    return scratch->bytes;
}

// ---------------------------------------------------------------- methods
void CkvQtMethodExposer::Init(CkvQtBaseObjectExposer* owner)
{
    if (m_initialized) return;
    CkvQtBaseMemberExposer::Init(owner);
    // The signature's text before its parenthesis, as Qt 5 keeps it.
    m_methodLatin1 = m_method.name();
    m_handlers.clear();
    m_handlers.push_back(GetTypeHandler(m_method.typeName()));
    if (m_method.parameterCount() > 0)
        for (const QByteArray& type : m_method.parameterTypes())
            m_handlers.push_back(m_handlers.Full() ? nullptr : EnumerationOr(GetTypeHandler(type.constData()), type));
    PrepareHostName();
}

const QtTypeHandler* CkvQtMethodExposer::EnumerationOr(const QtTypeHandler* handler, const QByteArray& type)
{
    // Qt 5's meta-objects name an enumeration or flags parameter by its own
    // type: taken as a 32-bit integer, a value of that enumeration only.
    QMetaEnum enumeration;
    if (handler->IsSupported() || handler->pointerCount || !FindEnumeration(m_ownerMeta, type, &enumeration))
        return handler;
    if (!m_enumerations) m_enumerations = std::make_unique<QMetaEnum[]>(size_t(kMaxParams));
    m_enumerations[m_handlers.size() - 1] = enumeration;
    return GetQtTypeTable().SharedTypeHandler(type.constData(), kMethodTables | kAsEnumeration);
}

bool CkvQtMethodExposer::IsExcluded()
{
    if (!m_handlers.Whole()) return true;
    for (const auto& h : m_handlers)
        if (!h->IsSupported()) return true;
    return false;
}

int CkvQtMethodExposer::BuildFuncDescs(FUNCDESC* out, ELEMDESC* params)
{
    FUNCDESC* d = &out[0];
    InitFuncDesc(d, INVOKE_FUNC, m_handlers[0]->vt);
    d->memid = -1;
    d->callconv = CALLCONV(0);
    // An excluded method (more parameters than params holds) is never described.
    d->cParams = SHORT(std::min(m_handlers.size() - 1, size_t(kMaxParams)));
    if (d->cParams > 0) {
        d->lprgelemdescParam = params;
        for (int i = 0; i < d->cParams; ++i) {
            params[i] = ELEMDESC{};
            params[i].tdesc.vt = m_handlers[size_t(i) + 1]->vt;
            params[i].paramdesc.wParamFlags = PARAMFLAG_FIN;
        }
    }
    return 1;
}

HRESULT CkvQtMethodExposer::CheckParams(DISPPARAMS* params)
{
    HRESULT hr = CkvQtBaseMemberExposer::CheckParams(params);
    if (FAILED(hr)) return hr;
    if (params->cArgs != m_handlers.size() - 1) return DISP_E_BADPARAMCOUNT;
    for (UINT i = 0; i < params->cArgs; ++i) {
        hr = CheckArgument(&params->rgvarg[i], int(i) + 1);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CkvQtMethodExposer::Invoke(IUnknown* instance, DISPPARAMS* params, VARIANT* result)
{
    // Qt's private slots keep a widget's inner bookkeeping; called from
    // outside they corrupt it. They stay described, but are not run.
    if (m_method.access() == QMetaMethod::Private) return E_ACCESSDENIED;
    QObject* object = nullptr;
    HRESULT hr = InstanceObject(instance, &object);
    if (FAILED(hr)) return hr;

    const QtTypeHandler& resultHandler = *m_handlers[0];
    void* storage = nullptr;
    // Everything that reads the object or the objects among the arguments
    // runs on the object's thread, where none of them can go away meanwhile.
    auto call = [&](QObject* o) {
        hr = CheckParams(params);
        if (FAILED(hr)) return;
        hr = CheckResult(result);
        if (FAILED(hr)) return;
        // An instance of another class would have Qt run this class's
        // method index on it.
        if (!IsOwnersClass(o)) {
            hr = DISP_E_EXCEPTION;
            return;
        }
        storage = QtTypeTable::CreateValue(resultHandler.storageLatin1.constData(), resultHandler.pointerCount);
        // A result that the table cannot hold (QModelIndex, QItemSelection) is
        // refused before the call rather than lost after it.
        if (!storage && resultHandler.vt != VT_VOID) {
            hr = DISP_E_BADVARTYPE;
            return;
        }
        for (UINT i = 0; m_enumerations && i < params->cArgs; ++i) {
            if (m_enumerations[i].isValid() && !IsEnumeratorValue(m_enumerations[i], params->rgvarg[i].lVal)) {
                hr = E_INVALIDARG;
                return;
            }
        }
        Scratch scratch[kMaxParams];
        QGenericArgument args[kMaxParams];
        for (UINT i = 0; i < params->cArgs; ++i) {
            args[i] = QGenericArgument(m_handlers[i + 1]->latin1.constData(),
                                       ConvertArgument(&params->rgvarg[i], int(i) + 1, &scratch[i]));
            if (!IndexOfOwnModel(o, args[i].name(), args[i].data())) {
                hr = E_INVALIDARG;
                return;
            }
        }
        const bool called = QMetaObject::invokeMethod(
            o, m_methodLatin1.constData(), Qt::DirectConnection,
            QGenericReturnArgument(storage ? resultHandler.latin1.constData() : nullptr, storage), args[0], args[1], args[2],
            args[3], args[4], args[5], args[6], args[7], args[8], args[9]);
        hr = called ? S_OK : DISP_E_EXCEPTION;
    };
    const HRESULT ran = RunOnObjectThread(object, call);
    if (FAILED(ran)) hr = ran;
    if (FAILED(hr)) {
        QtTypeTable::DestroyValue(resultHandler.storageRow, resultHandler.pointerCount, storage);
        return hr;
    }
    if (!storage) {
        ::VariantClear(result);
        return S_OK;
    }
    if (resultHandler.isObject) {
        hr = WrapObjectResult(m_owner, instance, m_resultHostName, storage, result);
        if (FAILED(hr)) QtTypeTable::DestroyValue(resultHandler.storageRow, resultHandler.pointerCount, storage);
        return hr;
    }
    ::VariantClear(result);
    result->vt = resultHandler.vt;
    hr = QtTypeTable::StoreTypedValue(storage, resultHandler.wide, resultHandler.wideSigned, result);
    QtTypeTable::DestroyValue(resultHandler.storageRow, resultHandler.pointerCount, storage);
    return hr;
}

// ---------------------------------------------------------------- properties
const QtTypeHandler* CkvQtPropertyExposer::GetTypeHandler(const char* typeName)
{
    return GetQtTypeTable().SharedTypeHandler(typeName, kPropertyTables);
}

void CkvQtPropertyExposer::Init(CkvQtBaseObjectExposer* owner)
{
    if (m_initialized) return;
    CkvQtBaseMemberExposer::Init(owner);
    const QtTypeHandler* handler = GetTypeHandler(PropertyTypeName(m_property));
    if (!handler->IsSupported() && (m_property.isFlagType() || m_property.isEnumType())) {
        if (handler->pointerCount == 0) {
            // What a copy renamed "long" would hold: the table's one description of "long".
            handler = GetTypeHandler("long");
        } else {
            m_enumHandler = std::make_unique<QtTypeHandler>(*handler);
            m_enumHandler->vt = VT_I4;
            m_enumHandler->name = QStringLiteral("long");
            m_enumHandler->isObject = false;
            QtTypeTable::CompleteHandler(m_enumHandler.get());
            handler = m_enumHandler.get();
        }
    }
    m_handlers.clear();
    m_handlers.push_back(handler);
    PrepareHostName();
    const int type = m_property.isEnumType() || m_property.isFlagType() ? 0 : m_property.userType();
    if (type > QMetaType::UnknownType && type < QMetaType::User && type != QMetaType::QVariant) {
        m_directType = type;
        m_directIndex = m_property.propertyIndex();
    }
}

bool CkvQtPropertyExposer::IsExcluded()
{
    // The property's own name first: it rules out nearly every property at its first letter.
    const char* name = Latin1Name();
    if (name[0] == 'w' && std::strcmp(name, "windowTitle") == 0 && m_owner &&
        m_owner->Name() && std::u16string_view(m_owner->Name()) == u"QDockWidget")
        return true;
    return !m_handlers[0]->IsSupported();
}

const char* CkvQtPropertyExposer::Latin1Name() const
{
    const char* name = m_property.name();
    return name ? name : "";
}

int CkvQtPropertyExposer::GetFuncDescCount()
{
    return (m_readable ? 1 : 0) + (m_writable ? 1 : 0);
}

int CkvQtPropertyExposer::BuildFuncDescs(FUNCDESC* out, ELEMDESC*)
{
    if (GetFuncDescCount() == 0) return 0;
    const VARTYPE vt = m_handlers[0]->vt;
    int count = 0;
    if (m_readable) InitFuncDesc(&out[count++], INVOKE_PROPERTYGET, vt);
    if (m_writable) InitFuncDesc(&out[count++], INVOKE_PROPERTYPUT, vt);
    return count;
}

HRESULT CkvQtPropertyExposer::CheckParams(DISPPARAMS* params)
{
    if (!params) return DISP_E_TYPEMISMATCH;
    if (params->cArgs != m_handlers.size()) return DISP_E_BADPARAMCOUNT;
    for (UINT i = 0; i < params->cArgs; ++i) {
        const HRESULT hr = CheckArgument(&params->rgvarg[i], int(i));
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// A read is most of a script's calls: in Invoke's frame.
[[gnu::always_inline]] inline HRESULT CkvQtPropertyExposer::Read(IUnknown* instance, DISPPARAMS*, VARIANT* result)
{
    QObject* object = nullptr;
    HRESULT hr = InstanceObject(instance, &object);
    if (FAILED(hr)) return hr;
    const QtTypeHandler& handler = *m_handlers[0];
    void* storage = nullptr;
    auto read = [&](QObject* o) {
        // Another class's object would be read at this class's property index.
        const bool owners = IsOwnersClass(o);
        if (owners && m_directType) {
            bool handled = false;
            storage = QtTypeTable::ReadProperty(o, m_directIndex, m_directType, handler.row, &handled);
            if (handled) {
                if (!storage) hr = DISP_E_BADVARTYPE;
                return;
            }
        }
        QVariant value = owners ? m_property.read(o) : QVariant();
        if (!value.isValid()) {
            hr = E_FAIL;
            return;
        }
        storage = QtTypeTable::ValueFromVariant(std::move(value), handler.row);
        if (!storage) hr = DISP_E_BADVARTYPE;
    };
    const HRESULT ran = RunOnObjectThread(object, read);
    if (FAILED(ran)) return ran;
    if (FAILED(hr)) return hr;
    if (handler.isObject) {
        hr = WrapObjectResult(m_owner, instance, m_resultHostName, storage, result);
        if (FAILED(hr)) QtTypeTable::DestroyValue(handler.row, 0, storage);
        return hr;
    }
    ::VariantClear(result);
    result->vt = handler.vt;
    hr = QtTypeTable::StoreTypedValue(storage, handler.wide, handler.wideSigned, result);
    QtTypeTable::DestroyValue(handler.row, 0, storage);
    return hr;
}

HRESULT CkvQtPropertyExposer::Invoke(IUnknown* instance, DISPPARAMS* params, VARIANT* result)
{
    if (result) {
        const HRESULT hr = CheckResult(result);
        if (FAILED(hr)) return hr;
        return Read(instance, params, result);
    }
    const HRESULT hr = CheckParams(params);
    if (FAILED(hr)) return hr;
    return Write(instance, params);
}

HRESULT CkvQtPropertyExposer::Write(IUnknown* instance, DISPPARAMS* params)
{
    QObject* object = nullptr;
    HRESULT hr = InstanceObject(instance, &object);
    if (FAILED(hr)) return hr;
    auto write = [&](QObject* o) {
        // Checked again here: an object argument checked on the caller's
        // thread may have gone since.
        hr = CheckParams(params);
        if (FAILED(hr)) return;
        Scratch scratch;
        void* data = ConvertArgument(&params->rgvarg[0], 0, &scratch);
        // Qt 5 knows meta-types by name; Qt 4's type numbers are not used.
        const int type = QMetaType::type(m_handlers[0]->latin1.constData());
        QVariant value(type, data);
        if (value.userType() == QMetaType::Bool) value = QVariant(value.toInt() != 0);
        // Enumerations and flags arrive as "long", which Qt 5 refuses for them;
        // Qt stores any number it is given, and a value outside the
        // enumeration breaks the widget that switches on it.
        if (m_property.isEnumType()) {
            value = QVariant(value.toInt());
            if (!IsEnumeratorValue(m_property.enumerator(), value.toInt())) {
                hr = E_FAIL;
                return;
            }
        }
        hr = IsOwnersClass(o) && m_property.write(o, value) ? S_OK : E_FAIL;
    };
    const HRESULT ran = RunOnObjectThread(object, write);
    return FAILED(ran) ? ran : hr;
}

// ---------------------------------------------------------------- object exposers
CkvQtBaseObjectExposer::~CkvQtBaseObjectExposer()
{
    ::SysFreeString(m_name);
    if (m_manager) m_manager->Release();
    DropTypeInfo();
    if (m_factory) m_factory->Release();
}

void CkvQtBaseObjectExposer::DropTypeInfo()
{
    // Unmarked first: the release may be the last.
    if (m_customTypeInfo) m_customTypeInfo->MarkOwnReference(-1);
    if (m_typeInfo) m_typeInfo->Release();
    m_customTypeInfo = nullptr;
    m_typeInfo = nullptr;
}

void CkvQtBaseObjectExposer::Reset()
{
    if (m_manager) {
        m_manager->Release();
        m_manager = nullptr;
    }
}

void CkvQtBaseObjectExposer::InitBase(IExposerCatalog* manager, IHostWrapperFactory* factory)
{
    m_initialized = true;
    m_manager = manager;
    if (m_manager) m_manager->AddRef();
    if (factory) factory->AddRef();
    if (m_factory) m_factory->Release();
    m_factory = factory;
}

void CkvQtBaseObjectExposer::Init(IExposerCatalog* manager, IHostWrapperFactory* factory)
{
    if (m_initialized) return;
    InitBase(manager, factory);
}

HRESULT CkvQtBaseObjectExposer::GetTypeInfo(ITypeInfo** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_typeInfo) {
        CComObject<CkvQtCustomTypeInfo>* typeInfo = nullptr;
        HRESULT hr = CComObject<CkvQtCustomTypeInfo>::CreateInstance(&typeInfo);
        if (FAILED(hr)) return hr;
        // The local reference and the cache's are the proxy's own, never the host's.
        typeInfo->MarkOwnReference(+2);
        typeInfo->AddRef();
        IUnknown* inner = nullptr;
        hr = Quellmar::CMultiThreadTypeInfoImpl::CreateAggregated(static_cast<ITypeInfo2*>(typeInfo), &inner);
        if (SUCCEEDED(hr))
            hr = CkvQtCustomTypeInfo::Setup(typeInfo, m_manager, static_cast<CkvQtObjectExposer*>(this),
                                            m_manager ? m_manager->GetStubManager() : nullptr, inner);
        if (SUCCEEDED(hr)) hr = typeInfo->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&m_typeInfo));
        if (inner) inner->Release();
        if (FAILED(hr)) {
            m_typeInfo = nullptr;
            typeInfo->MarkOwnReference(-1);
            typeInfo->Release();
            return hr;
        }
        typeInfo->Release();
        typeInfo->MarkOwnReference(-1);
        m_customTypeInfo = typeInfo;
    }
    *out = m_typeInfo;
    m_typeInfo->AddRef();
    return S_OK;
}

HRESULT CkvQtBaseObjectExposer::CreateHostWrapper(void* instance, int contextId, BSTR typeName, IDispatch** out)
{
    // An exposer made before the host gave its factory uses the manager's.
    IHostWrapperFactory* factory = m_factory ? m_factory : (m_manager ? m_manager->GetHostWrapperFactory() : nullptr);
    if (!factory) return E_FAIL;
    return factory->CreateWrapper(instance, contextId, typeName, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE, out);
}

CkvQtObjectExposer::~CkvQtObjectExposer() { Reset(); }

void CkvQtObjectExposer::Reset() { DropMembers(); }

void CkvQtObjectExposer::DropMembers()
{
    for (CkvQtBaseMemberExposer* m : m_members) m->~CkvQtBaseMemberExposer();
    m_members.clear();
    m_memberBlock.reset();
    m_nameBlock.reset();
}

void CkvQtObjectExposer::Init(IExposerCatalog* manager, IHostWrapperFactory* factory)
{
    if (m_initialized) return;
    InitBase(manager, factory);
    m_classLatin1 = QByteArray(m_metaObject->className());
    m_name = BstrFromLatin1(m_classLatin1.constData());
    EnumerateMembers();
}

void CkvQtObjectExposer::EnumerateMembers()
{
    DropMembers();
    // Every member in one block, methods first: a class has dozens of them,
    // and the first type information of a class makes them all at once.
    const size_t methods = size_t(std::max(0, m_metaObject->methodCount() - m_metaObject->methodOffset()));
    const size_t properties = size_t(std::max(0, m_metaObject->propertyCount() - m_metaObject->propertyOffset()));
    static_assert(sizeof(CkvQtMethodExposer) % alignof(CkvQtPropertyExposer) == 0);
    const size_t bytes = methods * sizeof(CkvQtMethodExposer) + properties * sizeof(CkvQtPropertyExposer);
    if (!bytes) return;
    m_memberBlock.reset(static_cast<unsigned char*>(::operator new(bytes)));
    m_members.reserve(methods + properties);
    unsigned char* next = m_memberBlock.get();
    auto add = [&](auto* member) {
        next += sizeof *member;
        member->Init(this);
        if (member->IsExcluded())
            member->~CkvQtBaseMemberExposer();
        else
            m_members.push_back(member);
    };
    for (int i = m_metaObject->methodOffset(); i < m_metaObject->methodCount(); ++i)
        add(new (next) CkvQtMethodExposer(m_metaObject->method(i)));
    for (int i = m_metaObject->propertyOffset(); i < m_metaObject->propertyCount(); ++i)
        add(new (next) CkvQtPropertyExposer(m_metaObject->property(i)));
    // The kept members' names in one block too, rather than a string each.
    size_t units = 0;
    for (const CkvQtBaseMemberExposer* member : m_members) units += std::strlen(member->Latin1Name()) + 1;
    if (!units) return;
    m_nameBlock.reset(new char16_t[units]);
    char16_t* room = m_nameBlock.get();
    for (CkvQtBaseMemberExposer* member : m_members) {
        const size_t length = std::strlen(member->Latin1Name());
        member->PlaceName(room, length);
        room += length + 1;
    }
}

ExposerDescription* CkvQtObjectExposer::BuildDescription()
{
    if (!m_initialized) return nullptr;
    auto description = std::make_unique<ExposerDescription>();
    GetName(&description->name);
    if (const QMetaObject* super = m_metaObject->superClass())
        description->superclassIndexes.push_back(m_manager ? m_manager->FindExposerIndex(super->className()) : -1);
    for (CkvQtBaseMemberExposer* member : m_members)
        description->functionCount += size_t(std::max(0, member->GetFuncDescCount()));
    return description.release();
}

