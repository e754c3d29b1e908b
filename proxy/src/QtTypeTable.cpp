#include "QtTypeTable.h"

#include <atlexcept.h>

#include <QMetaObject>
#include <QMetaType>
#include <QObject>
#include <QPicture>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "Quellmar/FileScopeOrder.h"

namespace {

struct NamedVt {
    const char* name;
    VARTYPE vt;
};

const NamedVt kAutomationTypesRows[] = {
    {"LONG", VT_I4},       {"BYTE", VT_UI1},     {"SHORT", VT_I2},         {"FLOAT", VT_R4},
    {"DOUBLE", VT_R8},     {"VARIANT_BOOL", VT_BOOL}, {"DATE", VT_DATE},   {"CHAR", VT_I1},
    {"USHORT", VT_UI2},    {"INT", VT_INT},      {"UINT", VT_UINT},        {"BOOL", VT_BOOL},
    {"VOID", VT_VOID},     {"ULONG", VT_UI4},    {"LONGLONG", VT_I8},      {"ULONGLONG", VT_UI8},
    {"qlonglong", VT_I8},  {"qulonglong", VT_UI8}, {"qreal", VT_R8},
};

const NamedVt kComTypesRows[] = {
    {"BSTR", VT_BSTR}, {"IUnknown", VT_UNKNOWN}, {"IDispatch", VT_DISPATCH}, {"SAFEARRAY", VT_ARRAY}};

constexpr const char* kValueClassesRows[] = {
    "QChar",     "QString",     "QByteArray", "QObject",     "QWidget",     "QCursor",      "QDate",
    "QSize",     "QTime",       "QVariantList", "QPolygon",  "QColor",      "QSizeF",       "QRectF",
    "QLine",     "QTextLength", "QStringList", "QVariantMap", "QIcon",      "QPen",         "QLineF",
    "QTextFormat", "QRect",     "QPoint",     "QUrl",        "QRegExp",     "QDateTime",    "QPointF",
    "QPalette",  "QFont",       "QBrush",     "QRegion",     "QBitArray",   "QImage",       "QKeySequence",
    "QSizePolicy", "QPixmap",   "QLocale",    "QBitmap",     "QMatrix",
};

// QVariant, a Qt 5 addition: models answer data and headerData with one.
const char* const kExtraValueClassesRows[] = {"QPicture", "QModelIndex", "QItemSelection", "QVariant"};

// ---------------------------------------------------------------- value rows
// Storage kinds of CreateValue and ValueFromVariant.
enum class Storage {
    kPlain,       // zeroed bytes holding a value of metaType
    kSlot,        // zeroed 8-byte slot (BSTR); CreateValue only
    kPointer,     // a pointer value of metaType; ValueFromVariant only
    kNewObject,   // CreateValue only
    kNewWidget,   // CreateValue only
    kNewPicture,  // CreateValue only
    kValueClass,  // the class's own meta-type, looked up by name
};

struct ValueRow {
    const char* name;
    Storage storage;
    int metaType;
};

constexpr ValueRow kValueRows[] = {
    {"LONG", Storage::kPlain, QMetaType::Long},
    {"ULONG", Storage::kPlain, QMetaType::ULong},
    {"LONGLONG", Storage::kPlain, QMetaType::LongLong},
    {"qlonglong", Storage::kPlain, QMetaType::LongLong},
    {"ULONGLONG", Storage::kPlain, QMetaType::ULongLong},
    {"qulonglong", Storage::kPlain, QMetaType::ULongLong},
    {"BYTE", Storage::kPlain, QMetaType::UChar},
    {"CHAR", Storage::kPlain, QMetaType::Char},
    {"SHORT", Storage::kPlain, QMetaType::Short},
    {"USHORT", Storage::kPlain, QMetaType::UShort},
    {"VARIANT_BOOL", Storage::kPlain, QMetaType::Short},
    {"FLOAT", Storage::kPlain, QMetaType::Float},
    {"DOUBLE", Storage::kPlain, QMetaType::Double},
    {"qreal", Storage::kPlain, QMetaType::Double},
    {"DATE", Storage::kPlain, QMetaType::Double},
    {"INT", Storage::kPlain, QMetaType::Int},
    {"UINT", Storage::kPlain, QMetaType::UInt},
    {"BOOL", Storage::kPlain, QMetaType::Int},
    {"BSTR", Storage::kSlot, QMetaType::UnknownType},
    {"VOID*", Storage::kPointer, QMetaType::VoidStar},
    {"QObject*", Storage::kPointer, QMetaType::QObjectStar},
    {"QWidget*", Storage::kPointer, QMetaType::UnknownType},  // registered by the widgets module
    {"QObject", Storage::kNewObject, QMetaType::UnknownType},
    {"QWidget", Storage::kNewWidget, QMetaType::UnknownType},
    {"QPicture", Storage::kNewPicture, QMetaType::UnknownType},
    {"QVariant", Storage::kValueClass, QMetaType::QVariant},  // a method's result only
};

// Plain storage is zeroed and wider than any plain value, so a result that Qt
// writes only partly (a bool) reads back exactly.
constexpr size_t kPlainStorageSize = 16;

void* NewPlainStorage() { return std::calloc(1, kPlainStorageSize); }

// QMetaType::create (a copy of copy, or a default value), without the
// QMetaType object that it builds for the type on every call.
void* NewValueOfType(int type, const void* copy = nullptr)
{
    // The common value read from a property or returned: no look-up of its type.
    if (type == QMetaType::QString)
        return copy ? new (std::nothrow) QString(*static_cast<const QString*>(copy)) : new (std::nothrow) QString();
    const int size = QMetaType::sizeOf(type);
    if (size <= 0) return nullptr;
    void* where = ::operator new(size_t(size));
    void* value = QMetaType::construct(type, where, copy);
    if (!value) ::operator delete(where);
    return value;
}

// The variant a dynamic meta-object may answer a read with. Most objects
// leave it invalid, and an invalid variant holds nothing: its destructor's
// out-of-line call is then skipped.
struct VariantAnswer {
    union {
        QVariant value;
    };
    VariantAnswer() { new (&value) QVariant(); }
    ~VariantAnswer()
    {
        if (value.isValid()) value.~QVariant();
    }
    VariantAnswer(const VariantAnswer&) = delete;
    VariantAnswer& operator=(const VariantAnswer&) = delete;
};

struct FoundRow {
    Storage storage;
    int metaType;
};

}  // namespace

// The value rows, then the value classes, by ASCII-lower-cased name: a value
// named by its type looks the type up here; members keep the row they found.
struct QtValueRow {
    constexpr QtValueRow(const char* n, Storage s, int t) : name(n), storage(s), metaType(t) {}
    const char* name;  // as the table writes it: the meta-type's name
    Storage storage;
    int metaType;
    // A meta-type found by name; registration may come later (QWidget* with
    // the widgets module), so only a found one is kept.
    mutable std::atomic<int> resolved{QMetaType::UnknownType};
};

namespace {

// The index is sorted when the plug-in is compiled: a first look-up in a
// freshly loaded plug-in has nothing to build.
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Orders the first `length` bytes of a against the NUL-terminated b, both
// ASCII-lower-cased.
constexpr int CompareLower(const char* a, size_t length, const char* b)
{
    for (size_t i = 0; i < length; ++i) {
        if (!b[i]) return 1;
        const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return b[length] ? -1 : 0;
}

constexpr size_t LengthOf(const char* s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

constexpr size_t kValueRowCount = sizeof kValueRows / sizeof kValueRows[0];
constexpr size_t kRowCandidates = kValueRowCount + sizeof kValueClassesRows / sizeof kValueClassesRows[0];

constexpr ValueRow CandidateRow(size_t i)
{
    return i < kValueRowCount ? kValueRows[i]
                              : ValueRow{kValueClassesRows[i - kValueRowCount], Storage::kValueClass,
                                         QMetaType::UnknownType};
}

// Candidates by lower-cased name; the first candidate of a name wins.
struct RowOrder {
    size_t count = 0;
    size_t at[kRowCandidates] = {};
};

constexpr RowOrder SortRows()
{
    RowOrder order;
    for (size_t i = 0; i < kRowCandidates; ++i) {
        const char* name = CandidateRow(i).name;
        const size_t length = LengthOf(name);
        size_t place = 0;
        int found = 1;
        while (place < order.count && (found = CompareLower(name, length, CandidateRow(order.at[place]).name)) > 0)
            ++place;
        if (place < order.count && found == 0) continue;
        for (size_t j = order.count; j > place; --j) order.at[j] = order.at[j - 1];
        order.at[place] = i;
        ++order.count;
    }
    return order;
}

constexpr RowOrder kRowOrder = SortRows();

template <size_t... I>
struct ValueRowTable {
    QtValueRow rows[sizeof...(I)] = {QtValueRow(CandidateRow(kRowOrder.at[I]).name,
                                                CandidateRow(kRowOrder.at[I]).storage,
                                                CandidateRow(kRowOrder.at[I]).metaType)...};
};

template <size_t... I>
ValueRowTable<I...> TableOf(std::index_sequence<I...>);

// Constant-initialised: only the found meta-types are written later.
decltype(TableOf(std::make_index_sequence<kRowOrder.count>())) g_valueRows;

// The rows by the FNV-1a hash of their lower-cased names, also made when
// the plug-in is compiled: a name is found in a probe or two.
constexpr uint32_t FoldedHash(const char* s, size_t length)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(LowerAscii(s[i]))) * 16777619u;
    return h;
}

constexpr size_t kRowSlots = 256;  // a power of two, over twice the rows
static_assert(kRowOrder.count * 2 < kRowSlots && kRowOrder.count < 255);

struct RowIndex {
    unsigned char at[kRowSlots] = {};  // a row's place in g_valueRows + 1; 0: empty
};

constexpr RowIndex IndexRows()
{
    RowIndex index;
    for (size_t i = 0; i < kRowOrder.count; ++i) {
        const char* name = CandidateRow(kRowOrder.at[i]).name;
        size_t slot = FoldedHash(name, LengthOf(name)) & (kRowSlots - 1);
        while (index.at[slot]) slot = (slot + 1) & (kRowSlots - 1);
        index.at[slot] = static_cast<unsigned char>(i + 1);
    }
    return index;
}

constexpr RowIndex kRowIndex = IndexRows();

// A name given as Latin-1 bytes.
const QtValueRow* RowOf(const char* name, size_t length)
{
    for (size_t slot = FoldedHash(name, length) & (kRowSlots - 1); const unsigned char k = kRowIndex.at[slot];
         slot = (slot + 1) & (kRowSlots - 1)) {
        const QtValueRow* row = &g_valueRows.rows[k - 1];
        if (CompareLower(name, length, row->name) == 0) return row;
    }
    return nullptr;
}

const QtValueRow* RowOf(const QString& name)
{
    // Outside ASCII, case folding could meet an ASCII name (the long s folds
    // to 's'); no table name is like that, but ASCII keys need ASCII input.
    char bytes[32];
    if (name.size() >= int(sizeof bytes)) return nullptr;
    for (int i = 0; i < name.size(); ++i) {
        const ushort u = name.at(i).unicode();
        if (u > 0x7F) {
            for (const ValueRow& r : kValueRows) {
                if (name.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
                    return RowOf(r.name, std::strlen(r.name));
            }
            for (const char* cls : kValueClassesRows) {
                if (name.compare(QLatin1String(cls), Qt::CaseInsensitive) == 0) return RowOf(cls, std::strlen(cls));
            }
            return nullptr;
        }
        bytes[i] = char(u);
    }
    return RowOf(bytes, size_t(name.size()));
}

// What a row stands for now: its meta-type may be registered after the first look.
bool ResolveRow(const QtValueRow* r, FoundRow* row)
{
    if (!r) return false;
    if (r->storage != Storage::kPointer && r->storage != Storage::kValueClass) {
        *row = {r->storage, r->metaType};
        return true;
    }
    int id = r->metaType;
    if (id == QMetaType::UnknownType) id = r->resolved.load(std::memory_order_relaxed);
    if (id == QMetaType::UnknownType) {
        id = QMetaType::type(r->name);
        if (id != QMetaType::UnknownType) r->resolved.store(id, std::memory_order_relaxed);
    }
    if (r->storage == Storage::kValueClass) {
        // QObject and QWidget are value rows of their own; a class Qt does not know is no value.
        if (id == QMetaType::UnknownType) return false;
        *row = {Storage::kValueClass, id};
        return true;
    }
    *row = {r->storage, id};
    return true;
}

bool FindValueRow(const char* name, FoundRow* row)
{
    return ResolveRow(RowOf(name ? name : "", name ? std::strlen(name) : 0), row);
}

int CountOf(const char* s, char c)
{
    int n = 0;
    for (; *s; ++s)
        if (*s == c) ++n;
    return n;
}

QtTypeTable g_qtTypeTable KVQT_FILE_SCOPE(QtTypeTable);

}  // namespace

const QtTypeTable& GetQtTypeTable() { return g_qtTypeTable; }

struct QtTypeTable::HandlerEntry {
    uint32_t hash;
    int mask;
    std::string key;  // the raw name
    QtTypeHandler handler;
};

struct QtTypeTable::HandlerSlots {
    explicit HandlerSlots(size_t count) : mask(count - 1), at(new std::atomic<HandlerEntry*>[count])
    {
        for (size_t i = 0; i < count; ++i) at[i].store(nullptr, std::memory_order_relaxed);
    }
    size_t mask;
    std::unique_ptr<std::atomic<HandlerEntry*>[]> at;
    std::unique_ptr<HandlerSlots> older;  // replaced, kept for readers still probing them
};

QtTypeTable::QtTypeTable()
{
    for (const NamedVt& row : kAutomationTypesRows) m_automationTypes.emplace_back(row.name, row.vt);
    for (const NamedVt& row : kComTypesRows) m_comTypes.emplace_back(row.name, row.vt);
    for (const char* name : kValueClassesRows) m_valueClasses.insert(name);
    for (const char* name : kExtraValueClassesRows) m_extraValueClasses.insert(name);
    // The type names of the first few classes described: no regrowth while the first type information is built.
    m_handlerSlotsOwned = std::make_unique<HandlerSlots>(512);
    m_handlerSlots.store(m_handlerSlotsOwned.get(), std::memory_order_release);
}

QtTypeTable::~QtTypeTable()
{
    // Every entry is in the newest slots; older ones only point at them.
    if (m_handlerSlotsOwned)
        for (size_t i = 0; i <= m_handlerSlotsOwned->mask; ++i) delete m_handlerSlotsOwned->at[i].load();
    m_handlerSlots.store(nullptr);
    m_handlerSlotsOwned.reset();
    m_handlerCount = 0;
    m_extraValueClasses.clear();
    m_valueClasses.clear();
    m_comTypes.clear();
    m_automationTypes.clear();
}

namespace {

// Meta-objects already write most names as Qt's normalisation would: no
// blank, no qualifier, no reference, no argument list leaves it unchanged.
bool IsNormalName(const char* name)
{
    for (const char* c = name; *c; ++c) {
        if (static_cast<unsigned char>(*c) <= ' ' || *c == '(' || *c == '&') return false;
        if (*c == 'c' && std::strncmp(c, "const", 5) == 0) return false;
    }
    return true;
}

}  // namespace

void QtTypeTable::NormalizeTypeName(const char* rawTypeName, QString& out)
{
    if (rawTypeName && *rawTypeName && IsNormalName(rawTypeName)) {
        out = QString::fromLatin1(rawTypeName);
        return;
    }
    QString s = QString::fromLatin1(rawTypeName ? rawTypeName : "");
    if (s.isEmpty()) {
        out = QStringLiteral("void");
        return;
    }
    for (int at = s.indexOf(QLatin1String("const")); at >= 0; at = s.indexOf(QLatin1String("const")))
        s.remove(at, 5);
    const int amp = s.indexOf(QLatin1Char('&'));
    if (amp >= 0) s.remove(amp, 1);
    out = QString::fromLatin1(QMetaObject::normalizedSignature(s.toLatin1().constData()));
}

void QtTypeTable::StripPointer(const QString& name, QString& out)
{
    out = name;
    out.remove(QLatin1Char('*'));
}

namespace {

// FNV-1a of the name's bytes and its length, then of the mask.
uint32_t HashName(const char* name, size_t* length)
{
    uint32_t h = 2166136261u;
    const char* c = name;
    for (; *c; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 16777619u;
    *length = size_t(c - name);
    return h;
}

uint32_t WithMask(uint32_t hash, int mask) { return (hash ^ uint32_t(mask) ^ 0x5bd1e995u) * 16777619u; }

// A name of Latin-1 bytes as RowOf(QString) takes it.
const QtValueRow* RowOfLatin1(const char* bytes, size_t length)
{
    if (length >= 32) return nullptr;
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) > 0x7F) return RowOf(QString::fromLatin1(bytes, int(length)));
    return RowOf(bytes, length);
}

// IsWideInteger of a Latin-1 name.
bool IsWideLatin1(const char* bytes, size_t length, bool* isSigned)
{
    char key[6];
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (c == '*') continue;
        if (n == sizeof key || static_cast<unsigned char>(c) > 0x7F) return false;
        key[n++] = LowerAscii(c);
    }
    const std::string_view folded(key, n);
    if (folded == "long" || folded == "ulong") {
        *isSigned = folded == "long";
        return true;
    }
    return false;
}

}  // namespace

void QtTypeTable::FillTypeHandler(const char* rawTypeName, QtTypeHandler* handler, int tableMask) const
{
    *handler = *SharedTypeHandler(rawTypeName, tableMask);
}

const QtTypeHandler* QtTypeTable::SharedTypeHandler(const char* rawTypeName, int tableMask) const
{
    const char* raw = rawTypeName ? rawTypeName : "";
    size_t length = 0;
    const uint32_t hash = WithMask(HashName(raw, &length), tableMask);
    auto find = [&](const HandlerSlots* table, size_t* free) -> HandlerEntry* {
        size_t at = hash & table->mask;
        for (; HandlerEntry* e = table->at[at].load(std::memory_order_acquire); at = (at + 1) & table->mask)
            if (e->hash == hash && e->mask == tableMask && e->key.size() == length &&
                std::memcmp(e->key.data(), raw, length) == 0)
                return e;
        if (free) *free = at;
        return nullptr;
    };
    if (HandlerEntry* e = find(m_handlerSlots.load(std::memory_order_acquire), nullptr)) return &e->handler;
    auto entry = std::make_unique<HandlerEntry>();
    entry->hash = hash;
    entry->mask = tableMask;
    entry->key.assign(raw, length);
    Describe(raw, length, &entry->handler, tableMask);
    std::lock_guard<std::mutex> lock(m_handlerCacheLock);
    // Another thread may have described the name meanwhile: the first answer stays.
    size_t at = 0;
    if (HandlerEntry* e = find(m_handlerSlotsOwned.get(), &at)) return &e->handler;
    if ((m_handlerCount + 1) * 2 > m_handlerSlotsOwned->mask + 1) {
        auto grown = std::make_unique<HandlerSlots>((m_handlerSlotsOwned->mask + 1) * 2);
        for (size_t i = 0; i <= m_handlerSlotsOwned->mask; ++i) {
            HandlerEntry* e = m_handlerSlotsOwned->at[i].load(std::memory_order_relaxed);
            if (!e) continue;
            size_t to = e->hash & grown->mask;
            while (grown->at[to].load(std::memory_order_relaxed)) to = (to + 1) & grown->mask;
            grown->at[to].store(e, std::memory_order_relaxed);
        }
        grown->older = std::move(m_handlerSlotsOwned);
        m_handlerSlotsOwned = std::move(grown);
        m_handlerSlots.store(m_handlerSlotsOwned.get(), std::memory_order_release);
        find(m_handlerSlotsOwned.get(), &at);
    }
    HandlerEntry* placed = entry.release();
    m_handlerSlotsOwned->at[at].store(placed, std::memory_order_release);
    ++m_handlerCount;
    return &placed->handler;
}

void QtTypeTable::CompleteHandler(QtTypeHandler* handler)
{
    // Most names are no pointer: their storage is the name itself.
    const bool pointer = handler->name.contains(QLatin1Char('*'));
    QString storageName;
    if (pointer) StripPointer(handler->name, storageName);
    handler->latin1 = handler->name.toLatin1();
    handler->storageLatin1 = pointer ? storageName.toLatin1() : handler->latin1;
    handler->row = FindValue(handler->name);
    handler->storageRow = pointer ? FindValue(storageName) : handler->row;
    handler->wideSigned = false;
    handler->wide = IsWideInteger(handler->name, &handler->wideSigned);
}

// What NormalizeTypeName and CompleteHandler make of the name, from its
// Latin-1 bytes: a name Qt already wrote in normal form (nearly all) is
// copied once, and its Latin-1 form is those same bytes.
void QtTypeTable::Describe(const char* raw, size_t length, QtTypeHandler* handler, int tableMask) const
{
    handler->vt = VARTYPE(-1);
    handler->isReference = false;
    handler->isObject = false;
    handler->pointerCount = 0;
    QByteArray normal;
    if (length && IsNormalName(raw)) {
        normal = QByteArray(raw, int(length));
    } else {
        QString name;
        NormalizeTypeName(raw, name);
        normal = name.toLatin1();
    }
    handler->name = QString::fromLatin1(normal);
    handler->latin1 = normal;
    const char* bytes = normal.constData();
    const size_t size = size_t(normal.size());
    const bool pointer = std::memchr(bytes, '*', size) != nullptr;
    // The name without its '*'s: the storage's name, and the key of the tables below.
    char room[128];
    std::string spill;
    char* key = room;
    if (size > sizeof room) {
        spill.resize(size);
        key = &spill[0];
    }
    size_t keyLength = 0;
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != '*') key[keyLength++] = bytes[i];
    handler->storageLatin1 = pointer ? QByteArray(key, int(keyLength)) : normal;
    handler->row = RowOfLatin1(bytes, size);
    handler->storageRow = pointer ? RowOfLatin1(key, keyLength) : handler->row;
    handler->wideSigned = false;
    handler->wide = IsWideLatin1(bytes, size, &handler->wideSigned);

    if (!length) {
        handler->vt = VT_VOID;
        return;
    }
    handler->pointerCount = CountOf(raw, '*');
    if (handler->pointerCount >= 2) return;
    if (tableMask & kAsEnumeration) {
        if (handler->pointerCount == 0) handler->vt = VT_I4;
        return;
    }

    // The name is Latin-1 and the tables ASCII: no Latin-1 letter beyond
    // ASCII folds to an ASCII one, so ASCII case folding of the bytes answers
    // as Qt's case-insensitive comparison would.
    const std::string_view wanted(key, keyLength);
    auto scan = [wanted](const std::vector<std::pair<std::string, VARTYPE>>& table) -> SHORT {
        for (const auto& row : table)
            if (row.first.size() == wanted.size() &&
                CompareLower(wanted.data(), wanted.size(), row.first.c_str()) == 0)
                return SHORT(row.second);
        return -1;
    };
    SHORT vt = -1;
    if (tableMask & kAutomationTypes) vt = scan(m_automationTypes);
    if (vt == -1 && (tableMask & kComTypes)) vt = scan(m_comTypes);
    if (vt != -1) {
        if (handler->pointerCount == 1) vt |= VT_BYREF;
        if (std::memchr(raw, '&', length)) {
            vt |= VT_BYREF;
            handler->isReference = true;
        }
        handler->vt = VARTYPE(vt);
        handler->isObject = false;
        return;
    }
    if (((tableMask & kValueClasses) && m_valueClasses.count(wanted)) ||
        ((tableMask & kExtraValueClasses) && m_extraValueClasses.count(wanted))) {
        handler->vt = VT_DISPATCH;
        handler->isObject = true;
    }
}

namespace {

bool IsSupportedPlainVt(VARTYPE vt)
{
    switch (vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_BOOL:
    case VT_UNKNOWN: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT:
    case VT_UINT: case VT_ARRAY:
        return true;
    default:
        return false;
    }
}

}  // namespace

void* QtTypeTable::GetVariantData(VARIANT* v, bool isReference)
{
    if (!v) return nullptr;
    const VARTYPE vt = v->vt;
    if (IsSupportedPlainVt(vt)) return &v->llVal;
    if ((vt & VT_BYREF) && IsSupportedPlainVt(VARTYPE(vt & ~VT_BYREF)))
        return isReference ? v->byref : static_cast<void*>(&v->byref);
    return nullptr;
}

void QtTypeTable::StoreInVariant(const void* value, VARIANT* v)
{
    size_t bytes = 0;
    const VARTYPE vt = v->vt;
    if ((vt & VT_BYREF) && IsSupportedPlainVt(VARTYPE(vt & ~VT_BYREF))) {
        bytes = 8;
    } else {
        switch (vt) {
        case VT_I1: case VT_UI1: bytes = 1; break;
        case VT_I2: case VT_UI2: bytes = 2; break;
        case VT_I4: case VT_R4: case VT_UI4: case VT_INT: case VT_UINT: bytes = 4; break;
        case VT_R8: case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: case VT_I8: case VT_UI8:
        case VT_ARRAY:
            bytes = 8;
            break;
        case VT_BOOL: {
            SHORT s;
            std::memcpy(&s, value, sizeof s);
            v->boolVal = s ? VARIANT_TRUE : VARIANT_FALSE;
            return;
        }
        default:
            return;
        }
    }
    std::memcpy(&v->llVal, value, bytes);
}

bool QtTypeTable::IsWideInteger(const QString& name, bool* isSigned)
{
    // The name without its '*', folded as ASCII (no other letter folds to
    // one of these): compared where it lies, without a copy.
    char key[6];
    int length = 0;
    for (const QChar c : name) {
        if (c == QLatin1Char('*')) continue;
        if (length == int(sizeof key) || c.unicode() > 0x7F) return false;
        key[length++] = LowerAscii(char(c.unicode()));
    }
    const std::string_view folded(key, size_t(length));
    if (folded == "long") {
        if (isSigned) *isSigned = true;
        return true;
    }
    if (folded == "ulong") {
        if (isSigned) *isSigned = false;
        return true;
    }
    return false;
}

HRESULT QtTypeTable::StoreTypedValue(const void* value, const QString& typeName, VARIANT* v)
{
    bool isSigned = false;
    const bool wide = IsWideInteger(typeName, &isSigned);
    return StoreTypedValue(value, wide, isSigned, v);
}

HRESULT QtTypeTable::StoreTypedValue(const void* value, bool wide, bool isSigned, VARIANT* v)
{
    if (wide && (v->vt == VT_I4 || v->vt == VT_UI4)) {
        if (isSigned) {
            long x;
            std::memcpy(&x, value, sizeof x);
            if (x < std::numeric_limits<LONG>::min() || x > std::numeric_limits<LONG>::max()) {
                v->vt = VT_EMPTY;
                return DISP_E_OVERFLOW;
            }
            if (v->vt == VT_I4) v->lVal = LONG(x);
            else v->ulVal = ULONG(LONG(x));
        } else {
            unsigned long x;
            std::memcpy(&x, value, sizeof x);
            if (x > std::numeric_limits<ULONG>::max()) {
                v->vt = VT_EMPTY;
                return DISP_E_OVERFLOW;
            }
            v->ulVal = ULONG(x);
        }
        return S_OK;
    }
    StoreInVariant(value, v);
    return S_OK;
}

void* QtTypeTable::CreateValue(const char* typeName, int pointerCount)
{
    if (pointerCount != 0) return NewPlainStorage();
    FoundRow row;
    if (!FindValueRow(typeName, &row)) return nullptr;
    switch (row.storage) {
    case Storage::kPlain:
    case Storage::kSlot:
        return NewPlainStorage();
    case Storage::kNewObject:
        return new QObject();
    case Storage::kNewWidget:
        return new QWidget(nullptr, Qt::WindowFlags());
    case Storage::kNewPicture:
        return new QPicture(-1);
    case Storage::kValueClass:
        return NewValueOfType(row.metaType);
    case Storage::kPointer:
        return nullptr;
    }
    return nullptr;
}

const QtValueRow* QtTypeTable::FindValue(const QString& typeName) { return RowOf(typeName); }

void* QtTypeTable::ValueFromVariant(const QVariant& v, const QString& typeName)
{
    return ValueFromVariant(v, RowOf(typeName));
}

void* QtTypeTable::ValueFromVariant(const QVariant& v, const QtValueRow* found)
{
    return ValueOfRow(v, found, nullptr);
}

void* QtTypeTable::ValueFromVariant(QVariant&& v, const QtValueRow* found)
{
    return ValueOfRow(v, found, &v);
}

void* QtTypeTable::ValueOfRow(const QVariant& v, const QtValueRow* found, QVariant* movable)
{
    FoundRow row;
    if (!ResolveRow(found, &row)) return nullptr;
    if (row.storage != Storage::kPlain && row.storage != Storage::kPointer && row.storage != Storage::kValueClass)
        return nullptr;
    // Qt 5 registers a pointer to an object of each QObject subclass as a
    // type of its own: the pointer itself goes in the slot of Qt's QObject
    // (or QWidget) pointer.
    if (row.storage == Storage::kPointer && (QMetaType::typeFlags(v.userType()) & QMetaType::PointerToQObject)) {
        void* slot = NewPlainStorage();
        if (slot) std::memcpy(slot, v.constData(), sizeof(void*));
        return slot;
    }
    // The value as it came when it already has the type (no copy of the variant).
    QVariant converted;
    const void* data = v.constData();
    if (v.userType() != row.metaType) {
        converted = v;
        if (!converted.convert(row.metaType)) converted = QVariant(row.metaType, nullptr);
        data = converted.constData();
    }
    // A text the caller gives up moves out of its variant: no count of its
    // shared data taken here and given back when the variant goes.
    if (movable && row.metaType == QMetaType::QString && data == v.constData())
        return new (std::nothrow) QString(std::move(*static_cast<QString*>(movable->data())));
    if (row.storage == Storage::kValueClass) return NewValueOfType(row.metaType, data);
    void* storage = NewPlainStorage();
    if (storage) QMetaType::construct(row.metaType, storage, data);
    return storage;
}

void* QtTypeTable::ReadProperty(QObject* object, int propertyIndex, int metaType, const QtValueRow* found,
                                bool* handled)
{
    *handled = false;
    FoundRow row;
    if (!object || !ResolveRow(found, &row) || row.metaType != metaType ||
        (row.storage != Storage::kPlain && row.storage != Storage::kValueClass))
        return nullptr;
    *handled = true;
    void* storage = nullptr;
    if (row.storage == Storage::kValueClass) {
        storage = NewValueOfType(metaType);
    } else if ((storage = NewPlainStorage())) {
        QMetaType::construct(metaType, storage, nullptr);
    }
    if (!storage) return nullptr;
    // The steps of QMetaProperty::read, with the value's own storage where it
    // puts a variant's.
    int status = -1;
    VariantAnswer answer;
    QVariant& answered = answer.value;
    void* argv[] = {storage, &answered, &status};
    QMetaObject::metacall(object, QMetaObject::ReadProperty, propertyIndex, argv);
    if (status != -1) {
        // Answered with a variant (a dynamic meta-object): taken as Qt takes
        // it; an empty one is left to the caller's QMetaProperty::read.
        DestroyValue(found, 0, storage);
        if (!answered.isValid()) {
            *handled = false;
            return nullptr;
        }
        return ValueOfRow(answered, found, &answered);
    }
    if (argv[0] != storage) {
        // Answered with the address of a value the object keeps: copied.
        QMetaType::destruct(metaType, storage);
        QMetaType::construct(metaType, storage, argv[0]);
    }
    return storage;
}

void QtTypeTable::DestroyValue(const char* typeName, int pointerCount, void* value)
{
    if (!value) return;
    DestroyValue(pointerCount != 0 ? nullptr : RowOf(typeName ? typeName : "", typeName ? std::strlen(typeName) : 0),
                 pointerCount, value);
}

void QtTypeTable::DestroyValue(const QtValueRow* found, int pointerCount, void* value)
{
    if (!value) return;
    FoundRow row;
    if (pointerCount != 0 || !ResolveRow(found, &row)) {
        std::free(value);
        return;
    }
    switch (row.storage) {
    case Storage::kNewObject:
        delete static_cast<QObject*>(value);
        break;
    case Storage::kNewWidget:
        delete static_cast<QWidget*>(value);
        break;
    case Storage::kNewPicture:
        delete static_cast<QPicture*>(value);
        break;
    case Storage::kValueClass:
        QMetaType::destroy(row.metaType, value);
        break;
    default:
        std::free(value);
        break;
    }
}

BSTR BstrFromQString(QString s)
{
    int n = s.indexOf(QChar(0));
    if (n < 0) n = s.size();
    if (n == 0) return nullptr;
    return ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.utf16()), UINT(n));
}

QString QStringFromBstr(BSTR b)
{
    if (!b) return QString();
    return QString(reinterpret_cast<const QChar*>(b), int(::SysStringLen(b)));
}

BSTR BstrFromLatin1(const char* text)
{
    if (!text) return nullptr;
    // Latin-1 is the first 256 code points: each byte widens to its unit.
    const size_t length = std::strlen(text);
    BSTR b = ::SysAllocStringLen(nullptr, UINT(length));
    if (!b) AtlThrow(E_OUTOFMEMORY);
    for (size_t i = 0; i < length; ++i) b[i] = OLECHAR(static_cast<unsigned char>(text[i]));
    return b;
}
