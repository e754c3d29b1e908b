// Exposers: one object exposer per Qt class, one member exposer per method
// or property of the class's own range of its meta-object.
#pragma once

#include <windows.h>

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>

#include <memory>
#include <vector>

#include "QtTypeTable.h"
#include "kvQtProxyInterfaces.h"

class IExposerCatalog;
class CkvQtBaseObjectExposer;
class CkvQtObjectExposer;
class CkvQtCustomTypeInfo;

// What a class's type information is built from. The members' function
// descriptions are made one at a time while the tables are filled, straight
// from the exposer's members: a block of them all would be a second copy of
// the function table on fresh pages.
struct ExposerDescription {
    BSTR name = nullptr;
    std::vector<int> superclassIndexes;  // none for QObject, else the direct superclass
    size_t functionCount = 0;            // of every member together
    ~ExposerDescription();
};

class CkvQtBaseExposer
{
public:
    virtual bool IsExcluded() { return false; }
    virtual ~CkvQtBaseExposer() = default;

    bool IsInitialized() const { return m_initialized; }

protected:
    bool m_initialized = false;
};

// ---------------------------------------------------------------- members
class CkvQtBaseMemberExposer : public CkvQtBaseExposer
{
public:
    ~CkvQtBaseMemberExposer() override;
    // At most two descriptions (a property's getter before its setter), and
    // no more parameters than a method may have.
    static constexpr int kMaxFuncDescs = 2;
    static constexpr int kMaxParams = 10;
    // Fills out[0..count) and returns count, which is GetFuncDescCount(); the
    // parameters lie in params, which the caller keeps while out is used.
    virtual int BuildFuncDescs(FUNCDESC* out, ELEMDESC* params) = 0;
    virtual const QtTypeHandler* GetTypeHandler(const char* typeName);
    virtual HRESULT CheckArgument(VARIANT* argument, int handlerIndex);
    virtual HRESULT CheckResult(VARIANT* result);
    virtual HRESULT CheckParams(DISPPARAMS* params);
    virtual void Init(CkvQtBaseObjectExposer* owner);
    virtual int GetFuncDescCount() = 0;
    virtual HRESULT Invoke(IUnknown* instance, DISPPARAMS* params, VARIANT* result) = 0;

    // Per-argument room for values whose C++ form differs from the VARIANT's:
    // 64-bit long/ulong behind a 32-bit VARIANT, and bool behind a VARIANT_BOOL.
    struct Scratch {
        alignas(8) unsigned char bytes[8];
    };
    void* ConvertArgument(VARIANT* argument, int handlerIndex, Scratch* scratch);

    // A member's type handlers, its result's first, kept inline: a member
    // described has no more than kMaxParams parameters. A method with more
    // (excluded) keeps its count and the first handlers only.
    class HandlerList
    {
    public:
        size_t size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        const QtTypeHandler* operator[](size_t i) const { return m_items[i]; }
        const QtTypeHandler* const* begin() const { return m_items; }
        const QtTypeHandler* const* end() const { return m_items + (m_count < kCapacity ? m_count : kCapacity); }
        bool Whole() const { return m_count <= kCapacity; }
        bool Full() const { return m_count >= kCapacity; }
        void clear() { m_count = 0; }
        void push_back(const QtTypeHandler* handler)
        {
            if (m_count < kCapacity) m_items[m_count] = handler;
            ++m_count;
        }

    private:
        static constexpr size_t kCapacity = size_t(kMaxParams) + 1;
        const QtTypeHandler* m_items[kCapacity] = {};
        size_t m_count = 0;
    };
    const HandlerList& Handlers() const { return m_handlers; }

    // The name as the type information takes it, NUL-terminated: widened
    // from Latin1Name() into the owner's one block of names (PlaceName).
    const char16_t* NameText() const { return m_nameText; }
    virtual const char* Latin1Name() const = 0;
    // room holds strlen(Latin1Name()) units and a NUL, and outlives this member.
    void PlaceName(char16_t* room, size_t length);

protected:
    // Whether object is of the owner's class or a subclass; on its thread.
    bool IsOwnersClass(QObject* object) const;

    // The result's type name for the host's factory, made once the handlers are final.
    void PrepareHostName();

    CkvQtBaseObjectExposer* m_owner = nullptr;  // no reference
    QByteArray m_ownerClass;                     // the owner's class name
    const QMetaObject* m_ownerMeta = nullptr;    // the owner's meta-object, when it has one
    // The type table's shared handlers (they live as long as the table).
    HandlerList m_handlers;
    BSTR m_resultHostName = nullptr;  // of an object result
    const char16_t* m_nameText = u"";
};

class CkvQtMethodExposer final : public CkvQtBaseMemberExposer
{
public:
    explicit CkvQtMethodExposer(const QMetaMethod& method) : m_method(method) {}

    bool IsExcluded() override;
    int BuildFuncDescs(FUNCDESC* out, ELEMDESC* params) override;
    HRESULT CheckParams(DISPPARAMS* params) override;
    void Init(CkvQtBaseObjectExposer* owner) override;
    int GetFuncDescCount() override { return 1; }
    HRESULT Invoke(IUnknown* instance, DISPPARAMS* params, VARIANT* result) override;
    const char* Latin1Name() const override { return m_methodLatin1.constData(); }

private:
    // handler, or the description of an enumeration or flags parameter named type.
    const QtTypeHandler* EnumerationOr(const QtTypeHandler* handler, const QByteArray& type);

    QMetaMethod m_method;
    QByteArray m_methodLatin1;
    // By parameter, the enumeration of one taken as an integer; none without such parameters.
    std::unique_ptr<QMetaEnum[]> m_enumerations;
};

class CkvQtPropertyExposer final : public CkvQtBaseMemberExposer
{
public:
    explicit CkvQtPropertyExposer(const QMetaProperty& property)
        : m_property(property), m_readable(property.isReadable()), m_writable(property.isWritable())
    {
    }

    bool IsExcluded() override;
    int BuildFuncDescs(FUNCDESC* out, ELEMDESC* params) override;
    const QtTypeHandler* GetTypeHandler(const char* typeName) override;
    HRESULT CheckParams(DISPPARAMS* params) override;
    void Init(CkvQtBaseObjectExposer* owner) override;
    int GetFuncDescCount() override;
    HRESULT Invoke(IUnknown* instance, DISPPARAMS* params, VARIANT* result) override;
    const char* Latin1Name() const override;

private:
    HRESULT Read(IUnknown* instance, DISPPARAMS* params, VARIANT* result);
    HRESULT Write(IUnknown* instance, DISPPARAMS* params);

    QMetaProperty m_property;
    // The meta-object's flags, asked once: the description counts and reads them for every build.
    bool m_readable;
    bool m_writable;
    std::unique_ptr<QtTypeHandler> m_enumHandler;  // an enumeration or flags as "long", when not the shared one
    // For a type Qt knows by number, its number and the property's index: the
    // read then goes straight into the value handed on (QtTypeTable::ReadProperty).
    int m_directType = 0;
    int m_directIndex = -1;
};

// ---------------------------------------------------------------- objects
class CkvQtBaseObjectExposer : public CkvQtBaseExposer
{
public:
    ~CkvQtBaseObjectExposer() override;

    void GetName(BSTR* out) const;
    const BSTR& Name() const { return m_name; }

    virtual void Reset();
    virtual void Init(IExposerCatalog* manager, IHostWrapperFactory* factory);
    virtual ExposerDescription* BuildDescription() = 0;
    // This exposer as a class's own, without a cast looked up for each of its members.
    virtual const CkvQtObjectExposer* AsObjectExposer() const { return nullptr; }
    virtual HRESULT InvokeMember(int memberIndex, IUnknown* instance, DISPPARAMS* params, VARIANT* result) = 0;

    HRESULT GetTypeInfo(ITypeInfo** out);
    // Gives up the cache's reference: at the manager's clean-up, a type
    // information nobody else holds goes at once.
    void DropTypeInfo();
    // The cached type information itself; NULL before the first GetTypeInfo.
    CkvQtCustomTypeInfo* CachedTypeInfo() const { return m_customTypeInfo; }
    HRESULT CreateHostWrapper(void* instance, int contextId, BSTR typeName, IDispatch** out);

protected:
    void InitBase(IExposerCatalog* manager, IHostWrapperFactory* factory);

    BSTR m_name = nullptr;
    IHostWrapperFactory* m_factory = nullptr;  // one reference
    ITypeInfo* m_typeInfo = nullptr;           // one reference
    CkvQtCustomTypeInfo* m_customTypeInfo = nullptr;  // the same object
    IExposerCatalog* m_manager = nullptr;  // one reference
};

class CkvQtObjectExposer : public CkvQtBaseObjectExposer
{
public:
    explicit CkvQtObjectExposer(const QMetaObject* metaObject) : m_metaObject(metaObject) {}
    ~CkvQtObjectExposer() override;

    void Reset() override;
    void Init(IExposerCatalog* manager, IHostWrapperFactory* factory) override;
    ExposerDescription* BuildDescription() override;
    const CkvQtObjectExposer* AsObjectExposer() const final { return this; }
    // Final and here: the type information's call runs it in its own frame.
    HRESULT InvokeMember(int memberIndex, IUnknown* instance, DISPPARAMS* params, VARIANT* result) final
    {
        if (memberIndex < 0 || size_t(memberIndex) >= m_members.size()) return DISP_E_MEMBERNOTFOUND;
        return m_members[size_t(memberIndex)]->Invoke(instance, params, result);
    }

    void EnumerateMembers();

    const QMetaObject* MetaObject() const { return m_metaObject; }
    // The class name as Qt writes it, shared by the members.
    const QByteArray& ClassLatin1() const { return m_classLatin1; }
    const std::vector<CkvQtBaseMemberExposer*>& Members() const { return m_members; }

private:
    void DropMembers();

    const QMetaObject* m_metaObject;
    QByteArray m_classLatin1;
    // Owned, built in place in m_memberBlock.
    std::vector<CkvQtBaseMemberExposer*> m_members;
    struct FreeBlock {
        void operator()(unsigned char* block) const { ::operator delete(block); }
    };
    std::unique_ptr<unsigned char[], FreeBlock> m_memberBlock;
    std::unique_ptr<char16_t[]> m_nameBlock;  // the members' names, one after another
};
