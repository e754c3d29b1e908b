// The type table and the value conversions, compiled in from the plug-in's source.
#include <gtest/gtest.h>

#include <QColor>
#include <QDate>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QTime>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QtTypeTable.h"

namespace {

// Stands for a name the table has no type for. It is a signed 16-bit value, so it can only be
// compared with a handler's vt after that is cast to SHORT as well.
constexpr SHORT kNone = -1;

// raw and mask go into FillTypeHandler, and the other fields are what must come out. The name
// expected back has lost const and one reference sign but keeps its stars: "const QString&"
// becomes "QString", while "int*" stays "int*".
struct HandlerCase {
    const char* raw;
    // A set of bits choosing which tables may answer. With 15 the names BSTR, QModelIndex and
    // QVariant are known; with 5, which lacks the bits 2 and 8, they are not.
    int mask;
    // A pointer or reference to a plain value adds VT_BYREF, as in "int*" and "int&". Objects stay
    // plain VT_DISPATCH, even as "QWidget*" or "const QString&".
    SHORT vt;
    const char* name;
    bool isObject;
    // Counted from the stars even when the type stays unknown: "char**" has no vt but still a
    // count of 2.
    int pointerCount;
    // Expected true for "int&" alone. The const object references in the rows, such as "const
    // QRect&", report false although their reference sign is removed from the name.
    bool isReference;
};

// Some rows pin down how plainly the text is treated: const is cut out wherever it stands, so
// "myconstType" becomes "myType", and just one reference sign is removed, so "int&&" leaves
// "int&", which no table knows.
const HandlerCase kHandlerCases[] = {
    {"int", 15, VT_INT, "int", false, 0, false},
    {"Int", 15, VT_INT, "Int", false, 0, false},
    {"INT", 15, VT_INT, "INT", false, 0, false},
    {"int*", 15, VT_INT | VT_BYREF, "int*", false, 1, false},
    {"int&", 15, VT_INT | VT_BYREF, "int", false, 0, true},
    {"const int", 15, VT_INT, "int", false, 0, false},
    {"constint", 15, VT_INT, "int", false, 0, false},
    {"myconstType", 15, kNone, "myType", false, 0, false},
    {"int&&", 15, kNone, "int&", false, 0, false},
    {"", 15, VT_VOID, "void", false, 0, false},
    {"void", 15, VT_VOID, "void", false, 0, false},
    {"void*", 15, VT_VOID | VT_BYREF, "void*", false, 1, false},
    {"uint", 15, VT_UINT, "uint", false, 0, false},
    {"bool", 15, VT_BOOL, "bool", false, 0, false},
    {"double", 15, VT_R8, "double", false, 0, false},
    {"float", 15, VT_R4, "float", false, 0, false},
    {"short", 15, VT_I2, "short", false, 0, false},
    {"ushort", 15, VT_UI2, "ushort", false, 0, false},
    {"long", 15, VT_I4, "long", false, 0, false},
    {"ulong", 15, VT_UI4, "ulong", false, 0, false},
    {"char", 15, VT_I1, "char", false, 0, false},
    {"qlonglong", 15, VT_I8, "qlonglong", false, 0, false},
    {"qreal", 15, VT_R8, "qreal", false, 0, false},
    {"QString", 15, VT_DISPATCH, "QString", true, 0, false},
    {"const QString&", 15, VT_DISPATCH, "QString", true, 0, false},
    {"qstring", 15, kNone, "qstring", false, 0, false},
    {"QWidget*", 15, VT_DISPATCH, "QWidget*", true, 1, false},
    {"const QRect&", 15, VT_DISPATCH, "QRect", true, 0, false},
    {"BSTR", 15, VT_BSTR, "BSTR", false, 0, false},
    {"BSTR", 5, kNone, "BSTR", false, 0, false},
    {"QModelIndex", 15, VT_DISPATCH, "QModelIndex", true, 0, false},
    {"QModelIndex", 5, kNone, "QModelIndex", false, 0, false},
    {"uchar", 15, kNone, "uchar", false, 0, false},
    // A Qt 5 model's data and headerData answer with a QVariant: a method's result or argument only.
    {"QVariant", 15, VT_DISPATCH, "QVariant", true, 0, false},
    {"QVariant", 5, kNone, "QVariant", false, 0, false},
    {"QList<int>", 15, kNone, "QList<int>", false, 0, false},
    {"Qt::Alignment", 15, kNone, "Qt::Alignment", false, 0, false},
    // An enumeration or flags parameter, as the method exposer found it: an integer under its own name.
    {"Qt::Alignment", 15 | kAsEnumeration, VT_I4, "Qt::Alignment", false, 0, false},
    {"Qt::Orientation*", 15 | kAsEnumeration, kNone, "Qt::Orientation*", false, 1, false},
    {"char**", 15, kNone, "char**", false, 2, false},
};

}  // namespace

TEST(QtTypeTable, FillTypeHandlerCases)
{
    // One table serves all rows, so a name met with mask 15 must not be answered from that earlier
    // result when it returns with mask 5.
    QtTypeTable table;
    for (const HandlerCase& c : kHandlerCases) {
        SCOPED_TRACE(std::string("\"") + c.raw + "\" mask " + std::to_string(c.mask));
        QtTypeHandler h;
        // VT_BSTR is expected by a single row, so a handler left untouched would fail in all the
        // others.
        h.vt = VT_BSTR;  // overwritten in every case
        table.FillTypeHandler(c.raw, &h, c.mask);
        // Without the cast an unsigned 0xFFFF would be promoted to 65535 and never equal the -1 of
        // kNone.
        EXPECT_EQ(SHORT(h.vt), c.vt);
        EXPECT_EQ(h.name.toStdString(), c.name);
        EXPECT_EQ(h.isObject, c.isObject);
        EXPECT_EQ(h.pointerCount, c.pointerCount);
        EXPECT_EQ(h.isReference, c.isReference);
    }
}

TEST(QtTypeTable, SharedHandlersAreOnePerNameAndMask)
{
    QtTypeTable table;
    // Names beyond the look-up key's room on the stack take the other path.
    const std::string longName = "QMap<QString," + std::string(200, 'x') + ">";
    for (const char* raw : {"int", "const QString&", "QWidget*", "Qt::Alignment", "", longName.c_str()}) {
        SCOPED_TRACE(std::string("\"") + raw + "\"");
        const QtTypeHandler* methods = table.SharedTypeHandler(raw, kMethodTables);
        ASSERT_NE(methods, nullptr);
        // Addresses are compared, not contents, because the handler itself is what is shared.
        EXPECT_EQ(table.SharedTypeHandler(raw, kMethodTables), methods) << "the same handler on every request";
        const QtTypeHandler* properties = table.SharedTypeHandler(raw, kPropertyTables);
        EXPECT_NE(properties, methods) << "one per mask";
        // FillTypeHandler writes into the caller's own object, which gives an independent answer
        // to hold the shared one against.
        QtTypeHandler filled;
        table.FillTypeHandler(raw, &filled, kMethodTables);
        EXPECT_EQ(filled.vt, methods->vt);
        EXPECT_EQ(filled.name, methods->name);
        EXPECT_EQ(filled.latin1, methods->latin1);
        EXPECT_EQ(filled.isObject, methods->isObject);
        EXPECT_EQ(filled.row, methods->row);
    }
    // The two names agree in their first 214 characters and differ by one more at the end, so a
    // look-up key cut to a fixed length would wrongly give them the same handler.
    EXPECT_NE(table.SharedTypeHandler(longName.c_str(), kMethodTables),
              table.SharedTypeHandler((longName + "y").c_str(), kMethodTables));
}

// Far more names than the first slots hold, asked from several threads at
// once: each name and mask still has one handler, which stays where it was
// while the table grows, and answers as a table that met the name alone.
TEST(QtTypeTable, SharedHandlersStayOnePerNameWhileTheTableGrows)
{
    std::vector<std::string> names;
    for (int i = 0; i < 1500; ++i) {
        // The running number keeps the names distinct while the shapes alternate: 4 gives "Type4",
        // 5 gives "const Type5&", 6 gives "Type6*" and 7 gives "int7".
        static const char* const shapes[] = {"Type%d", "const Type%d&", "Type%d*", "int%d"};
        char name[48];
        std::snprintf(name, sizeof name, shapes[i % 4], i);
        names.push_back(name);
    }
    // Names with known types join the 1500 made-up ones, so that resolved handlers are checked
    // across the growth too.
    names.insert(names.end(), {"int", "QString", "const QRect&", "QWidget*", "bool"});
    QtTypeTable table;
    constexpr int kThreads = 4;
    // Sized before the threads start, and each thread appends only to its own inner vector, so the
    // recording needs no lock.
    std::vector<std::vector<const QtTypeHandler*>> seen(kThreads);
    std::vector<std::thread> threads;
    // The thread number is copied into the lambda because the loop goes on changing it; the rest
    // is taken by reference and outlives the threads, which are joined below.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread walks the names from its own place, so that they meet on new names.
            for (size_t k = 0; k < names.size(); ++k) {
                // With 1505 names the threads start at 0, 397, 794 and 1191 and wrap round at the
                // end, so each still asks for every name once.
                const std::string& raw = names[(k + size_t(t) * 397) % names.size()];
                // Even threads ask for the method tables and odd ones for the property tables, so
                // two threads compete for each pair of name and mask.
                seen[size_t(t)].push_back(table.SharedTypeHandler(raw.c_str(), t % 2 ? kPropertyTables : kMethodTables));
            }
        });
    for (std::thread& thread : threads) thread.join();
    // Used by this thread alone and only through FillTypeHandler, as the reference for what the
    // contended table answered.
    QtTypeTable alone;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        for (int mask : {int(kMethodTables), int(kPropertyTables)}) {
            // Asked again after all growth is over: an address that differs from the recorded ones
            // means a handler was moved or made twice.
            const QtTypeHandler* shared = table.SharedTypeHandler(names[i].c_str(), mask);
            // Visits just the threads that used this mask. The index undoes their starting offset:
            // for i = 0 and t = 1 it is (0 + 1505 - 397) % 1505 = 1108, and (1108 + 397) % 1505 is
            // 0 again. Adding the size first keeps the unsigned subtraction from wrapping.
            for (int t = mask == kPropertyTables ? 1 : 0; t < kThreads; t += 2)
                EXPECT_EQ(seen[size_t(t)][(i + names.size() - size_t(t) * 397 % names.size()) % names.size()], shared);
            QtTypeHandler single;
            alone.FillTypeHandler(names[i].c_str(), &single, mask);
            EXPECT_EQ(shared->vt, single.vt);
            EXPECT_EQ(shared->name, single.name);
            EXPECT_EQ(shared->latin1, single.latin1);
            EXPECT_EQ(shared->storageLatin1, single.storageLatin1);
            EXPECT_EQ(shared->pointerCount, single.pointerCount);
            EXPECT_EQ(shared->isReference, single.isReference);
            EXPECT_EQ(shared->isObject, single.isObject);
            EXPECT_EQ(shared->row, single.row);
        }
    }
}

// Names already in Qt's normal form are taken as they are: every type name of
// a few meta-objects, and names near the edges of that form, against Qt's own
// normalisation (no qualifier or reference in them, which the table removes first).
TEST(QtTypeTable, NormalNamesAreKeptAsQtWouldNormaliseThem)
{
    // No expected results are listed, since Qt computes them below. Tabs, outer blanks, nested
    // templates and a byte beyond ASCII probe where a name may no longer be taken as it is.
    std::vector<QByteArray> names = {"unsigned", "signed", "long long", "unsigned int", "QMap<QString,int>",
                                     "QMap<QString, int>", "Qt::Alignment", "int*", "a\tb", " int", "int ",
                                     "void(*)(int)", "QList<QPair<int,int> >", "caf\xe9"};
    // Climbs to the root class. Starting at each class's own offset avoids collecting inherited
    // members again, because the counts include them.
    for (const QMetaObject* m = &QPushButton::staticMetaObject; m; m = m->superClass()) {
        for (int i = m->methodOffset(); i < m->methodCount(); ++i) {
            const QMetaMethod method = m->method(i);
            names.push_back(method.typeName());
            for (const QByteArray& type : method.parameterTypes()) names.push_back(type);
        }
        for (int i = m->propertyOffset(); i < m->propertyCount(); ++i) names.push_back(m->property(i).typeName());
    }
    for (const QByteArray& raw : names) {
        SCOPED_TRACE("\"" + raw.toStdString() + "\"");
        QString normal;
        QtTypeTable::NormalizeTypeName(raw.constData(), normal);
        EXPECT_EQ(normal, QString::fromLatin1(QMetaObject::normalizedSignature(raw.constData())));
    }
}

// The value rows are found by name in any ASCII case, and only by a whole name.
TEST(QtTypeTable, FindValueTakesWholeNamesInAnyCase)
{
    for (const char* name : {"LONG", "long", "VOID*", "QObject*", "QWidget", "qwidget", "QMatrix", "qbitmap", "QChar",
                             "QVariantMap", "BSTR", "qreal", "QPicture"}) {
        SCOPED_TRACE(name);
        const QtValueRow* row = QtTypeTable::FindValue(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr);
        // The very same row must come back, not merely an equal one.
        EXPECT_EQ(QtTypeTable::FindValue(QString::fromLatin1(name).toUpper()), row);
        EXPECT_EQ(QtTypeTable::FindValue(QString::fromLatin1(name).toLower()), row);
    }
    // Near misses: known names cut short or lengthened. QModelIndex belongs here although the
    // handler cases give it a type under mask 15: having a type does not imply having a value row.
    for (const char* name : {"", "A", "zzz", "LON", "LONGX", "QStrin", "QStringz", "QModelIndex", "QString*",
                             "LONG\xc9"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(QtTypeTable::FindValue(QString::fromLatin1(name)), nullptr);
    }
    // A character outside Latin-1 handling of the loop above, given as UTF-16, must count as part
    // of the name and not be dropped in the comparison.
    EXPECT_EQ(QtTypeTable::FindValue(QString::fromUtf16(u"QString\u00e9")), nullptr);
}

TEST(QtTypeTable, StringConversions)
{
    EXPECT_EQ(BstrFromQString(QString()), nullptr);
    // Conversion stops at the first NUL. Nothing precedes it here, so the result is null and not
    // an allocated empty string.
    EXPECT_EQ(BstrFromQString(QString(QChar(0)) + "x"), nullptr);
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    BSTR cut = BstrFromQString(withNul);
    ASSERT_NE(cut, nullptr);
    // Two of the five units remain, the part before the NUL.
    EXPECT_EQ(SysStringLen(cut), 2u);
    SysFreeString(cut);

    // The explicit length is needed, as SysAllocString would stop at the NUL. This direction goes
    // by the BSTR's stored length, so it keeps what the opposite one cuts off.
    BSTR full = SysAllocStringLen(u"ab\0cd", 5);
    EXPECT_EQ(QStringFromBstr(full), withNul) << "all units kept";
    SysFreeString(full);
    EXPECT_TRUE(QStringFromBstr(nullptr).isEmpty());

    EXPECT_EQ(BstrFromLatin1(nullptr), nullptr);
    BSTR latin = BstrFromLatin1("caf\xe9\xff");
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(std::u16string(latin, SysStringLen(latin)), u"caf\u00e9\u00ff") << "each byte is its own code point";
    SysFreeString(latin);
    // An empty source yields an allocated BSTR of length 0, which keeps it distinct from the null
    // given for a null source.
    BSTR empty = BstrFromLatin1("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

TEST(QtTypeTable, CreateValueIsZeroedAndSizedForTheResult)
{
    for (const char* name : {"int", "Int", "INT", "bool", "long", "ULONG", "qlonglong", "double", "BSTR"}) {
        void* v = QtTypeTable::CreateValue(name, 0);
        ASSERT_NE(v, nullptr) << name;
        // Eight bytes are compared even for int and bool, so every one of these blocks must be at
        // least that large, whatever the size of its type.
        unsigned char zero[8] = {};
        EXPECT_EQ(std::memcmp(v, zero, sizeof zero), 0) << name;
        // The pointer carries no type, so DestroyValue has to be told the same name and pointer
        // count that created the value.
        QtTypeTable::DestroyValue(name, 0, v);
    }
    EXPECT_EQ(QtTypeTable::CreateValue("void", 0), nullptr);
    EXPECT_EQ(QtTypeTable::CreateValue("QModelIndex", 0), nullptr);

    auto* s = static_cast<QString*>(QtTypeTable::CreateValue("QString", 0));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isEmpty());
    QtTypeTable::DestroyValue("QString", 0, s);
    auto* size = static_cast<QSize*>(QtTypeTable::CreateValue("QSize", 0));
    // The default QSize is (-1, -1), which shows that objects are constructed and not just zeroed.
    EXPECT_EQ(*size, QSize(-1, -1));
    QtTypeTable::DestroyValue("QSize", 0, size);
    // A pointer count of 1 asks for room for a QString pointer, starting as null, and no QString
    // is made.
    void* slot = QtTypeTable::CreateValue("QString", 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*static_cast<void**>(slot), nullptr);
    QtTypeTable::DestroyValue("QString", 1, slot);
}

TEST(QtTypeTable, ValueFromVariantConvertsOrDefaults)
{
    auto* time = static_cast<QTime*>(QtTypeTable::ValueFromVariant(QVariant(), QStringLiteral("QTime")));
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->isNull());
    QtTypeTable::DestroyValue("QTime", 0, time);
    // Text that cannot become a size gives the default QSize, just as an invalid variant gives a
    // null QTime above; failure to convert is not reported by a null pointer.
    auto* size = static_cast<QSize*>(QtTypeTable::ValueFromVariant(QVariant(QStringLiteral("x")), "QSize"));
    EXPECT_EQ(*size, QSize(-1, -1));
    QtTypeTable::DestroyValue("QSize", 0, size);

    struct Case {
        QVariant in;
        const char* name;
        int expected;
    } cases[] = {{QVariant(), "INT", 0}, {QVariant(QStringLiteral("12")), "int", 12}, {QVariant(7.0), "Int", 7}};
    for (const Case& c : cases) {
        void* v = QtTypeTable::ValueFromVariant(c.in, QString::fromLatin1(c.name));
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(*static_cast<int*>(v), c.expected) << c.name;
        QtTypeTable::DestroyValue(c.name, 0, v);
    }
    auto* color = static_cast<QColor*>(QtTypeTable::ValueFromVariant(QColor(Qt::red), "QColor"));
    EXPECT_EQ(*color, QColor(Qt::red));
    QtTypeTable::DestroyValue("QColor", 0, color);
    // QPicture has a value row, as the FindValue test shows, yet no value is made from a variant
    // for it, so a caller must still expect null for a name that is found.
    EXPECT_EQ(QtTypeTable::ValueFromVariant(QVariant(1), "QPicture"), nullptr);
}

TEST(QtTypeTable, VariantDataAndStores)
{
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(QtTypeTable::GetVariantData(&v, false), nullptr) << "VT_EMPTY";
    LONG target = 5;
    v.vt = VT_I4 | VT_BYREF;
    v.plVal = &target;
    // With true the by-reference pointer is followed to the LONG it names; with false the answer
    // is the place inside the VARIANT where that pointer is kept.
    EXPECT_EQ(QtTypeTable::GetVariantData(&v, true), &target);
    EXPECT_EQ(QtTypeTable::GetVariantData(&v, false), static_cast<void*>(&v.byref));
    v.vt = VT_I4;
    EXPECT_EQ(QtTypeTable::GetVariantData(&v, false), static_cast<void*>(&v.lVal));

    int one = 1;
    // The vt set beforehand selects the form to store. VARIANT_TRUE is -1, so copying the int 1
    // unchanged would not pass.
    v.vt = VT_BOOL;
    QtTypeTable::StoreInVariant(&one, &v);
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);

    // Needs a 64-bit long. The value 2^33 does not fit the 32 bits of VT_I4, so the store must
    // fail and leave the variant empty instead of holding a truncated number.
    long wide = 1L << 33;
    v.vt = VT_I4;
    EXPECT_EQ(QtTypeTable::StoreTypedValue(&wide, QStringLiteral("long"), &v), DISP_E_OVERFLOW);
    EXPECT_EQ(v.vt, VT_EMPTY);
    wide = -2;
    // Set again because the failed store left VT_EMPTY, and the wanted type is read from here.
    v.vt = VT_I4;
    EXPECT_EQ(QtTypeTable::StoreTypedValue(&wide, QStringLiteral("long"), &v), S_OK);
    EXPECT_EQ(v.lVal, -2);
    unsigned long uwide = 0xFFFFFFFFul;
    v.vt = VT_UI4;
    EXPECT_EQ(QtTypeTable::StoreTypedValue(&uwide, QStringLiteral("ulong"), &v), S_OK);
    EXPECT_EQ(v.ulVal, 0xFFFFFFFFu);
    // One past the largest 32-bit value, 0x100000000, is the first that must overflow; cut to 32
    // bits it would read as 0.
    uwide += 1;
    v.vt = VT_UI4;
    EXPECT_EQ(QtTypeTable::StoreTypedValue(&uwide, QStringLiteral("ulong"), &v), DISP_E_OVERFLOW);
}
