// How a type named as Qt's meta-object system writes it crosses the COM
// boundary, and the value operations that go with those names.
#pragma once

#include <windows.h>

#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QObject;
struct QtValueRow;

struct QtTypeHandler {
    VARTYPE vt = VARTYPE(-1);  // -1 (as signed) when the type is not supported
    QString name;              // normalised; keeps its '*'
    bool isObject = false;     // a Qt value class, travelling as the host's wrapper object
    int pointerCount = 0;
    bool isReference = false;

    // What calls need of the name, found once (QtTypeTable::CompleteHandler).
    QByteArray latin1;                       // the name for Qt
    QByteArray storageLatin1;                // the same without '*'
    const QtValueRow* row = nullptr;         // QtTypeTable::FindValue of the name
    const QtValueRow* storageRow = nullptr;  // and of the name without '*'
    bool wide = false;                       // QtTypeTable::IsWideInteger of the name
    bool wideSigned = false;

    bool IsSupported() const { return static_cast<SHORT>(vt) != -1; }
};

enum TypeTableMask : int {
    kAutomationTypes = 1,
    kComTypes = 2,
    kValueClasses = 4,
    kExtraValueClasses = 8,
    kMethodTables = 15,
    kPropertyTables = 5,
    // With the method tables: the name is an enumeration or flags (as the
    // caller found it), passed as a 32-bit integer under its own name.
    kAsEnumeration = 16,
};

class QtTypeTable
{
public:
    QtTypeTable();
    ~QtTypeTable();

    void FillTypeHandler(const char* rawTypeName, QtTypeHandler* handler, int tableMask) const;
    // The same answer, kept by the table for as long as it lives: members share one per name and mask.
    const QtTypeHandler* SharedTypeHandler(const char* rawTypeName, int tableMask) const;
    // Fills the fields that follow from the handler's name (done by FillTypeHandler).
    static void CompleteHandler(QtTypeHandler* handler);
    static void NormalizeTypeName(const char* rawTypeName, QString& out);
    static void StripPointer(const QString& name, QString& out);

    // Where the value of v lies, as argument data for Qt; NULL for an unsupported vt.
    static void* GetVariantData(VARIANT* v, bool isReference);
    // Copies a plain value into v by v's vt (already set by the caller).
    static void StoreInVariant(const void* value, VARIANT* v);
    // A new zeroed value able to receive a result of the named type; NULL when
    // the name is unknown. Free it with DestroyValue.
    static void* CreateValue(const char* typeName, int pointerCount);
    // A new value of the named type converted from v; NULL when the name is unknown.
    static void* ValueFromVariant(const QVariant& v, const QString& typeName);
    // Frees what CreateValue or ValueFromVariant made for these arguments.
    static void DestroyValue(const char* typeName, int pointerCount, void* value);

    // The row that the name operations above look the name up in, for members
    // that use one type on every call; NULL when the table has no such name.
    // The name-free forms below are the same operations without the look-up.
    static const QtValueRow* FindValue(const QString& typeName);
    static void* ValueFromVariant(const QVariant& v, const QtValueRow* row);
    // The same from a variant the caller gives up: a text is moved out of it.
    static void* ValueFromVariant(QVariant&& v, const QtValueRow* row);
    static void DestroyValue(const QtValueRow* row, int pointerCount, void* value);
    // A property of type metaType (a type Qt knows by number, not an
    // enumeration, flags or a variant) read as QMetaProperty::read reads it,
    // but straight into a new value of the row, freed by DestroyValue: no
    // variant made and emptied. *handled is false when the row does not hold
    // that type or the object answered no value, and the caller reads through
    // QMetaProperty; when it is true a null result means no value could be made.
    static void* ReadProperty(QObject* object, int propertyIndex, int metaType, const QtValueRow* row,
                              bool* handled);

    // StoreInVariant for storage of the named type: C++ long and ulong are
    // wider than their 32-bit VARIANT types here, so they are narrowed with a
    // range check (DISP_E_OVERFLOW, v left VT_EMPTY).
    static HRESULT StoreTypedValue(const void* value, const QString& typeName, VARIANT* v);
    // The same with the name's IsWideInteger answer found before.
    static HRESULT StoreTypedValue(const void* value, bool wide, bool isSigned, VARIANT* v);

    // True for the names whose C++ type is wider than its VARIANT type (long, ulong).
    static bool IsWideInteger(const QString& name, bool* isSigned = nullptr);

private:
    // ValueFromVariant by row; movable is v itself when the caller gives it up.
    static void* ValueOfRow(const QVariant& v, const QtValueRow* row, QVariant* movable);

    std::vector<std::pair<std::string, VARTYPE>> m_automationTypes;
    std::vector<std::pair<std::string, VARTYPE>> m_comTypes;
    std::set<std::string, std::less<>> m_valueClasses;
    std::set<std::string, std::less<>> m_extraValueClasses;
    // A class's members repeat a few type names many times; the answer for a
    // name and mask never changes. Entries live as long as the table.
    struct HandlerEntry;
    // The description of a name of `length` bytes, normalised as Qt would.
    void Describe(const char* rawTypeName, size_t length, QtTypeHandler* handler, int tableMask) const;
    // Open addressing by the name's hash, a power of two in size, at most half
    // full. Read without the lock: entries are published whole, and a table
    // that grows leaves its old slots to readers still in them.
    struct HandlerSlots;
    mutable std::mutex m_handlerCacheLock;  // for adding
    mutable std::unique_ptr<HandlerSlots> m_handlerSlotsOwned;
    mutable std::atomic<const HandlerSlots*> m_handlerSlots{nullptr};
    mutable size_t m_handlerCount = 0;
};

// The proxy's one table, filled at load.
const QtTypeTable& GetQtTypeTable();

// Text for the host: NULL for an empty text; ends at the first NUL.
BSTR BstrFromQString(QString s);
// All units of b, NULs included; NULL gives an empty QString.
QString QStringFromBstr(BSTR b);
// An 8-bit name as a BSTR (NULL for NULL); throws E_OUTOFMEMORY when it cannot be allocated.
BSTR BstrFromLatin1(const char* text);
