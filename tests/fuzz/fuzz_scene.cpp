/*
 * Builds the population of live Qt objects that calls are made on, and a table of how to make,
 * copy and destroy each wrapper type. Templates turn a wrapper index into a C++ type at compile
 * time and then into plain function pointers, which TypeTable collects. The Scene constructor sets
 * up the window, board and root first, runs each maker in table order, then has BuildContent add
 * objects that depend on one another. Registration goes through Add, which numbers labels per
 * class in order, so inserting an object renumbers the later ones of its class. Instances are held
 * as untyped pointers, with the QObject given beside them where there is one.
 */
#include "fuzz_scene.h"

#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtWidgets/QtWidgets>
#include <QtCore/private/qcoreapplication_p.h>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qsettings_p.h>  // the settings-key maps' key type

#include <functional>
#include <type_traits>

#include <winplat/qobjects.h>

#include "fuzz_catalogue.h"
#include "fuzz_types.h"

namespace fuzz {
namespace {

// ---- the C++ type of each wrapper class (generated wrapper_types.inc) ----

template <int W>
struct TypeOf {};
// Variadic because a type may hold commas: QMap<int, int> would otherwise arrive as two arguments,
// and __VA_ARGS__ puts it together again.
#define KV_WRAPPER_TYPE(w, cls, ...) \
    template <>                      \
    struct TypeOf<w> {               \
        using type = __VA_ARGS__;    \
    };
// An alias index gets its own TypeOf entry just as a type does, so both kinds resolve the same way
// below.
#define KV_WRAPPER_ALIAS KV_WRAPPER_TYPE
#include "wrapper_types.inc"
#undef KV_WRAPPER_ALIAS
#undef KV_WRAPPER_TYPE

// False unless TypeOf<W> has a member type. An index without an entry then yields null functions
// further down instead of a compile error.
template <int W, class = void>
struct Known : std::false_type {};
template <int W>
struct Known<W, std::void_t<typename TypeOf<W>::type>> : std::true_type {};

// Asks whether sizeof(T) compiles, which fails for a type that is only declared. The answer is
// fixed where it is first instantiated, so the header defining T has to be included above.
template <class T, class = void>
struct Complete : std::false_type {};
template <class T>
struct Complete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

// Flag sets need telling apart because Generic fills them with bit patterns, where a
// value-initialised one would just be zero.
template <class T>
struct IsFlags : std::false_type {};
template <class E>
struct IsFlags<QFlags<E>> : std::true_type {};

// Widgets that are windows of their own: made hidden, with the main window as parent.
template <class T>
constexpr bool kWindow = std::is_base_of_v<QDialog, T> || std::is_base_of_v<QMenu, T> ||
                         std::is_base_of_v<QSplashScreen, T>;

// Registers a widget and, unless its type is a window, gives it a cell on the board and shows it.
// Windows skip that part and so stay hidden.
template <class T>
void Placed(Scene& s, const char* name, T* w)
{
    if constexpr (!kWindow<T>) {
        // A widget that tells its parent nothing of its going (a focus frame)
        // would leave its layout item behind: it stays out of the layout.
        auto* grid = qobject_cast<QGridLayout*>(s.board->layout());
        if (grid && !w->testAttribute(Qt::WA_NoChildEventsForParent)) {
            // Cells fill row by row, ten to a row, by the number of items already in the layout:
            // with 23 there, the next goes to row 2, column 3.
            const int n = grid->count();
            grid->addWidget(w, n / 10, n % 10);
        }
        w->show();
    }
    s.Add(name, w, w);
}

// An instance of T made the plain way: a widget on the board (or a hidden
// window), another QObject under the scene's root, a value-initialised value.
template <class T>
void Generic(Scene& s, const char* name)
{
    // Completeness comes first since the traits below need a complete type. Each test is an if
    // constexpr so that the branches not taken are not instantiated; new T would not compile for
    // an abstract class.
    if constexpr (!Complete<T>::value) {
        return;
    } else if constexpr (std::is_abstract_v<T>) {
        // An abstract class has no plain instance. One enters the scene through a specialisation
        // of Make or through BuildContent, from an object of a derived class.
        return;
    } else if constexpr (std::is_base_of_v<QWidget, T>) {
        QWidget* parent = kWindow<T> ? static_cast<QWidget*>(s.window) : s.board;
        // The constructor taking a parent is preferred; otherwise the widget is made bare and
        // given its parent afterwards. A type with neither constructor is left out here.
        if constexpr (std::is_constructible_v<T, QWidget*>) {
            Placed(s, name, new T(parent));
        } else if constexpr (std::is_default_constructible_v<T>) {
            T* w = new T();
            // The flags are passed explicitly because setParent with the parent alone clears the
            // window type, which would turn a dialog into a child embedded in the window.
            w->setParent(parent, kWindow<T> ? Qt::Window : Qt::Widget);
            Placed(s, name, w);
        }
    } else if constexpr (std::is_base_of_v<QObject, T>) {
        // The same two ways as for widgets, with the root as parent so that the object has an
        // owner.
        if constexpr (std::is_constructible_v<T, QObject*>) {
            T* o = new T(s.root);
            s.Add(name, o, o);
        } else if constexpr (std::is_default_constructible_v<T>) {
            T* o = new T();
            o->setParent(s.root);
            s.Add(name, o, o);
        }
    } else if constexpr (IsFlags<T>::value) {
        // A flag set of every interesting bit pattern.
        for (int v : {0, 1, 33, -1, INT_MAX, INT_MIN}) s.Add(name, new T(QFlag(v)));
    } else if constexpr (std::is_default_constructible_v<T> && std::is_copy_constructible_v<T>) {
        // The parentheses matter: they value-initialise, so a plain struct without a constructor
        // starts zeroed and not with indeterminate members.
        s.Add(name, new T());
    }
}

// The fallback for types without a specialisation. The specialisations have to stand before
// MakerOf takes the address of Make for their type, so new ones belong in the list below.
template <class T>
void Make(Scene& s, const char* name)
{
    Generic<T>(s, name);
}

// ---- instances with content, where the plain one says little -------------

#define KV_MAKE(...) \
    template <>      \
    void Make<__VA_ARGS__>(Scene & s, const char* name)

// A short text, a null string, and a long one of 307 characters: 300 times x, then seven more with
// two placeholders for arg and a character outside ASCII.
KV_MAKE(QString)
{
    s.Add(name, new QString(QStringLiteral("Hello, world")));
    s.Add(name, new QString());
    s.Add(name, new QString(QString(300, QChar('x')) + QStringLiteral("%1 %2 \u00e9")));
}
KV_MAKE(QByteArray)
{
    // The length is given outright and matches the 20 characters of the literal.
    s.Add(name, new QByteArray("bytes and more bytes", 20));
    s.Add(name, new QByteArray());
}
KV_MAKE(QStringList)
{
    s.Add(name, new QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    s.Add(name, new QStringList());
}
KV_MAKE(QList<QString>) { s.Add(name, new QList<QString>{QStringLiteral("one"), QStringLiteral("two")}); }
KV_MAKE(QList<int>) { s.Add(name, new QList<int>{1, 2, 3, 5, 8}); }
KV_MAKE(QVector<int>) { s.Add(name, new QVector<int>{1, 2, 3, 5, 8}); }
KV_MAKE(QVector<QPoint>) { s.Add(name, new QVector<QPoint>{{1, 2}, {30, 40}, {5, 60}}); }
KV_MAKE(QVector<QPointF>) { s.Add(name, new QVector<QPointF>{{1.5, 2}, {30, 40.5}}); }
KV_MAKE(QList<QByteArray>) { s.Add(name, new QList<QByteArray>{"a", "bc"}); }
KV_MAKE(QList<QVariant>) { s.Add(name, new QList<QVariant>{1, QStringLiteral("two"), 3.0}); }
KV_MAKE(QSet<int>) { s.Add(name, new QSet<int>{1, 2, 3}); }
KV_MAKE(QSet<QString>) { s.Add(name, new QSet<QString>{QStringLiteral("x"), QStringLiteral("y")}); }
KV_MAKE(QMap<int, int>) { s.Add(name, new QMap<int, int>{{1, 10}, {2, 20}}); }
KV_MAKE(QMap<QString, QString>) { s.Add(name, new QMap<QString, QString>{{QStringLiteral("k"), QStringLiteral("v")}}); }
KV_MAKE(QMap<QString, QVariant>) { s.Add(name, new QMap<QString, QVariant>{{QStringLiteral("k"), 5}}); }
KV_MAKE(QHash<int, QString>) { s.Add(name, new QHash<int, QString>{{1, QStringLiteral("one")}}); }
// The second is a high surrogate on its own, which is no valid character by itself.
KV_MAKE(QChar) { s.Add(name, new QChar(u'x')); s.Add(name, new QChar(0xd800)); }
KV_MAKE(QLatin1String) { s.Add(name, new QLatin1String("latin text")); }
KV_MAKE(QLatin1Char) { s.Add(name, new QLatin1Char('q')); }
// The reference object points into its string, so the string is static and outlives this function.
// Index 2 refers to the letter a.
KV_MAKE(QCharRef)
{
    static QString text(QStringLiteral("characters"));
    s.Add(name, new QCharRef(text[2]));
}
KV_MAKE(QBitArray)
{
    auto* bits = new QBitArray(16);
    bits->setBit(3);
    bits->setBit(9);
    s.Add(name, bits);
}
// Like the character reference, this one points into its array, which therefore has to be static.
KV_MAKE(QBitRef)
{
    static QBitArray bits(12, true);
    s.Add(name, new QBitRef(bits[4]));
}
// The stream writes into the string it was given, also when it is flushed at its destruction, so
// the string must live longer than the stream.
KV_MAKE(QDebug)
{
    static QString sink;
    s.Add(name, new QDebug(&sink));
}
KV_MAKE(QPointer<QObject>) { s.Add(name, new QPointer<QObject>(s.root)); }
KV_MAKE(QRegExp) { s.Add(name, new QRegExp(QStringLiteral("a(b+)c"))); }
KV_MAKE(QUrl) { s.Add(name, new QUrl(QStringLiteral("http://user@example.com:8080/path/file.txt?q=1#frag"))); }
KV_MAKE(QFileInfo) { s.Add(name, new QFileInfo(QStringLiteral("fuzz-file.txt"))); }
KV_MAKE(QDate) { s.Add(name, new QDate(2011, 3, 31)); }
KV_MAKE(QTime) { s.Add(name, new QTime(23, 59, 58, 999)); }
KV_MAKE(QDateTime) { s.Add(name, new QDateTime(QDate(2011, 3, 31), QTime(12, 0))); }
KV_MAKE(QVariant)
{
    s.Add(name, new QVariant(42));
    s.Add(name, new QVariant(QStringLiteral("text")));
    s.Add(name, new QVariant(QStringList{QStringLiteral("a")}));
    s.Add(name, new QVariant());
}
KV_MAKE(QUuid) { s.Add(name, new QUuid(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"))); }
KV_MAKE(QMetaType) { s.Add(name, new QMetaType(QMetaType::QString)); }
KV_MAKE(QCryptographicHash) { s.Add(name, new QCryptographicHash(QCryptographicHash::Md5)); }
KV_MAKE(QByteArrayMatcher) { s.Add(name, new QByteArrayMatcher(QByteArray("or"))); }
KV_MAKE(QStringMatcher) { s.Add(name, new QStringMatcher(QStringLiteral("lo"))); }
KV_MAKE(QSemaphore) { s.Add(name, new QSemaphore(3)); }
// The constructor locks at once. The mutex is new, so nobody else holds it and this cannot block,
// and it stays allocated for the unlock that comes later. The two read-write lockers below work
// alike.
KV_MAKE(QMutexLocker) { s.Add(name, new QMutexLocker(new QMutex)); }
KV_MAKE(QReadLocker) { s.Add(name, new QReadLocker(new QReadWriteLock)); }
KV_MAKE(QWriteLocker) { s.Add(name, new QWriteLocker(new QReadWriteLock)); }
// The callback for stored values does nothing, so whatever is put into the slot is not freed
// through it.
KV_MAKE(QThreadStorageData) { s.Add(name, new QThreadStorageData([](void*) {})); }
// Holds the address of the value and not a copy, hence the static. The second instance has neither
// name nor data.
KV_MAKE(QGenericArgument)
{
    static int value = 7;
    s.Add(name, new QGenericArgument("int", &value));
    s.Add(name, new QGenericArgument());
}
KV_MAKE(QArgument<bool>)
{
    static bool value = true;
    s.Add(name, new QArgument<bool>("bool", value));
}
// Static data inside Qt, not a heap object, so it must not be deleted. The cast is there because
// Add takes a pointer to non-const.
KV_MAKE(QMetaObject) { s.Add(name, const_cast<QMetaObject*>(&QPushButton::staticMetaObject)); }
// A slot, a signal and an invalid method. Were a signature not found, the index would be -1 and
// method would return an invalid method as well.
KV_MAKE(QMetaMethod)
{
    const QMetaObject& m = QPushButton::staticMetaObject;
    s.Add(name, new QMetaMethod(m.method(m.indexOfSlot("showMenu()"))));
    s.Add(name, new QMetaMethod(m.method(m.indexOfSignal("clicked(bool)"))));
    s.Add(name, new QMetaMethod());
}
KV_MAKE(QMetaProperty)
{
    // Property indexes count inherited ones first: 0 is the objectName of QObject, so 1 is the
    // first property QWidget declares.
    s.Add(name, new QMetaProperty(QPushButton::staticMetaObject.property(1)));
    s.Add(name, new QMetaProperty());
}
KV_MAKE(QMetaEnum)
{
    s.Add(name, new QMetaEnum(QFrame::staticMetaObject.enumerator(0)));
    s.Add(name, new QMetaEnum());
}
// Making a second application object is not allowed, so the running one is registered and stays
// owned by whoever made it.
KV_MAKE(QCoreApplication) { s.Add(name, QCoreApplication::instance(), QCoreApplication::instance()); }
KV_MAKE(QCoreApplicationPrivate)
{
    // QObjectPrivate::get returns the base type. The cast down holds because the object asked is
    // the application, whose private part is of this class or derived from it. No QObject is
    // passed, as the private part is none.
    s.Add(name, static_cast<QCoreApplicationPrivate*>(QObjectPrivate::get(QCoreApplication::instance())));
}
KV_MAKE(QObjectPrivate) { s.Add(name, QObjectPrivate::get(s.root)); }
KV_MAKE(QDesktopWidget) { s.Add(name, QApplication::desktop(), QApplication::desktop()); }
KV_MAKE(QClipboard) { s.Add(name, QGuiApplication::clipboard(), QGuiApplication::clipboard()); }
// QStyle is abstract, so the plain way would make nothing. The first is the style in use by the
// whole application, the second a separate one that calls can alter without touching it.
KV_MAKE(QStyle)
{
    s.Add(name, QApplication::style(), QApplication::style());
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    fusion->setParent(s.root);
    s.Add(name, fusion, fusion);
}
KV_MAKE(QCommonStyle)
{
    auto* style = new QCommonStyle;
    style->setParent(s.root);
    s.Add(name, style, style);
}
// A splitter makes its handles itself, one for each widget added, so it needs content first.
// Handle 0 at the edge stays hidden; handle 1 sits between the two labels. The splitter is
// registered too, under its own name.
KV_MAKE(QSplitterHandle)
{
    auto* splitter = new QSplitter(s.board);
    splitter->addWidget(new QLabel(QStringLiteral("left")));
    splitter->addWidget(new QLabel(QStringLiteral("right")));
    Placed(s, "QSplitter", splitter);
    s.Add(name, splitter->handle(1), splitter->handle(1));
}
KV_MAKE(QRubberBand) { Placed(s, name, new QRubberBand(QRubberBand::Rectangle, s.board)); }
KV_MAKE(QSizeGrip) { Placed(s, name, new QSizeGrip(s.board)); }

// Events, with what Qt gives them when it sends them.
KV_MAKE(QEvent) { s.Add(name, new QEvent(QEvent::User)); }
KV_MAKE(QTimerEvent) { s.Add(name, new QTimerEvent(1)); }
// Names the root as the child, since the event keeps a bare pointer that has to stay valid.
KV_MAKE(QChildEvent) { s.Add(name, new QChildEvent(QEvent::ChildAdded, s.root)); }
KV_MAKE(QDynamicPropertyChangeEvent) { s.Add(name, new QDynamicPropertyChangeEvent("prop")); }
KV_MAKE(QInputEvent) { s.Add(name, new QInputEvent(QEvent::None)); }
KV_MAKE(QMouseEvent)
{
    s.Add(name, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}
KV_MAKE(QHoverEvent) { s.Add(name, new QHoverEvent(QEvent::HoverMove, QPointF(1, 1), QPointF(0, 0))); }
KV_MAKE(QWheelEvent)
{
    // An angle delta of 120 is one notch of an ordinary wheel, in eighths of a degree: 15 degrees.
    s.Add(name, new QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(0, 0), QPoint(0, 120), Qt::NoButton,
                                Qt::NoModifier, Qt::NoScrollPhase, false));
}
KV_MAKE(QTabletEvent)
{
    s.Add(name, new QTabletEvent(QEvent::TabletPress, QPointF(1, 1), QPointF(1, 1), QTabletEvent::Stylus,
                                 QTabletEvent::Pen, 0.5, 0, 0, 0.0, 0.0, 0, Qt::NoModifier, 1));
}
KV_MAKE(QKeyEvent) { s.Add(name, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"))); }
KV_MAKE(QFocusEvent) { s.Add(name, new QFocusEvent(QEvent::FocusIn)); }
KV_MAKE(QPaintEvent) { s.Add(name, new QPaintEvent(QRect(0, 0, 10, 10))); }
KV_MAKE(QMoveEvent) { s.Add(name, new QMoveEvent(QPoint(1, 1), QPoint(0, 0))); }
KV_MAKE(QResizeEvent) { s.Add(name, new QResizeEvent(QSize(10, 10), QSize(5, 5))); }
KV_MAKE(QContextMenuEvent) { s.Add(name, new QContextMenuEvent(QContextMenuEvent::Mouse, QPoint(1, 1))); }
// One set of data for the three drag and drop events, which store the pointer without owning it.
// It is made on first use and kept, and a change made through one event shows in the others.
QMimeData* Mime()
{
    static QMimeData* mime = [] {
        auto* m = new QMimeData;
        m->setText(QStringLiteral("dragged"));
        return m;
    }();
    return mime;
}
KV_MAKE(QDropEvent)
{
    s.Add(name, new QDropEvent(QPointF(1, 1), Qt::CopyAction, Mime(), Qt::LeftButton, Qt::NoModifier));
}
KV_MAKE(QDragMoveEvent)
{
    s.Add(name, new QDragMoveEvent(QPoint(1, 1), Qt::CopyAction, Mime(), Qt::LeftButton, Qt::NoModifier));
}
KV_MAKE(QDragEnterEvent)
{
    s.Add(name, new QDragEnterEvent(QPoint(1, 1), Qt::CopyAction, Mime(), Qt::LeftButton, Qt::NoModifier));
}
KV_MAKE(QHelpEvent) { s.Add(name, new QHelpEvent(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1))); }
KV_MAKE(QStatusTipEvent) { s.Add(name, new QStatusTipEvent(QStringLiteral("tip"))); }
KV_MAKE(QWhatsThisClickedEvent) { s.Add(name, new QWhatsThisClickedEvent(QStringLiteral("href"))); }
// The event does not own its action, so the action gets the root as parent.
KV_MAKE(QActionEvent) { s.Add(name, new QActionEvent(QEvent::ActionAdded, new QAction(s.root))); }
KV_MAKE(QFileOpenEvent) { s.Add(name, new QFileOpenEvent(QStringLiteral("fuzz-file.txt"))); }
KV_MAKE(QShortcutEvent) { s.Add(name, new QShortcutEvent(QKeySequence(QStringLiteral("Ctrl+A")), 1)); }
KV_MAKE(QWindowStateChangeEvent) { s.Add(name, new QWindowStateChangeEvent(Qt::WindowNoState)); }

// Painting.
KV_MAKE(QImage)
{
    auto* argb = new QImage(32, 32, QImage::Format_ARGB32);
    // A new image has uninitialised pixels, so it is filled before anything reads it.
    argb->fill(Qt::darkCyan);
    s.Add(name, argb);
    auto* indexed = new QImage(8, 8, QImage::Format_Indexed8);
    // The table needs its size before its colours. Filling with index 1 makes each pixel white and
    // stays inside the two entries; an index of 2 or more would have no colour.
    indexed->setColorCount(2);
    indexed->setColor(0, qRgb(0, 0, 0));
    indexed->setColor(1, qRgb(255, 255, 255));
    indexed->fill(1);
    s.Add(name, indexed);
    s.Add(name, new QImage());
}
KV_MAKE(QPixmap)
{
    auto* p = new QPixmap(16, 16);
    p->fill(Qt::red);
    s.Add(name, p);
    s.Add(name, new QPixmap());
}
KV_MAKE(QBitmap)
{
    auto* b = new QBitmap(16, 16);
    b->clear();
    s.Add(name, b);
}
// A picture stores drawing commands. Ending the painter completes the recording before the picture
// is registered.
KV_MAKE(QPicture)
{
    auto* picture = new QPicture;
    QPainter p(picture);
    p.drawLine(0, 0, 10, 10);
    p.drawText(2, 12, QStringLiteral("pic"));
    p.end();
    s.Add(name, picture);
}
KV_MAKE(QPainter)
{
    // The active painter goes on drawing here after this function returns, so the canvas is
    // static: a painter must not outlive its device.
    static QImage canvas(48, 48, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    auto* active = new QPainter(&canvas);
    s.Add(name, active);
    s.Add(name, new QPainter());
    // The painter of a widget inside its paint event (the probe's).
    int k = s.Add(name, nullptr);
    // This entry has no instance of its own, as such a painter exists just during a paint event;
    // the flag tells it from an ordinary null.
    s.objects[size_t(k)].paint = true;
    // The engine is borrowed from the active painter and belongs to the canvas. The class is
    // abstract, so the plain way gives none.
    if (QPaintEngine* engine = active->paintEngine()) s.Add("QPaintEngine", engine);
}
// Covers a move, a line, a curve and a closed ellipse in one path, with an empty path beside it.
KV_MAKE(QPainterPath)
{
    auto* path = new QPainterPath;
    path->moveTo(1, 1);
    path->lineTo(20, 5);
    path->cubicTo(5, 5, 10, 30, 2, 25);
    path->addEllipse(QRectF(3, 3, 8, 6));
    s.Add(name, path);
    s.Add(name, new QPainterPath());
}
KV_MAKE(QPolygon) { s.Add(name, new QPolygon(QVector<QPoint>{{0, 0}, {10, 0}, {10, 10}})); }
KV_MAKE(QPolygonF) { s.Add(name, new QPolygonF(QVector<QPointF>{{0, 0}, {10.5, 0}, {10, 10.5}})); }
// The two rectangles do not touch, so the region really consists of two parts and not one merged
// rectangle.
KV_MAKE(QRegion)
{
    auto* r = new QRegion(QRect(0, 0, 20, 20));
    *r += QRect(30, 30, 5, 5);
    s.Add(name, r);
    s.Add(name, new QRegion());
}
KV_MAKE(QRect) { s.Add(name, new QRect(1, 2, 30, 40)); s.Add(name, new QRect()); }
KV_MAKE(QRectF) { s.Add(name, new QRectF(1.5, 2, 30, 40.25)); }
// The default size is -1 by -1 and therefore invalid, which differs from an empty 0 by 0.
KV_MAKE(QSize) { s.Add(name, new QSize(30, 40)); s.Add(name, new QSize()); }
KV_MAKE(QSizeF) { s.Add(name, new QSizeF(3.5, 4)); }
KV_MAKE(QPoint) { s.Add(name, new QPoint(3, 4)); }
KV_MAKE(QPointF) { s.Add(name, new QPointF(3.5, -4)); }
KV_MAKE(QLine) { s.Add(name, new QLine(0, 0, 10, 5)); }
KV_MAKE(QLineF) { s.Add(name, new QLineF(0, 0, 10.5, 5)); }
KV_MAKE(QMatrix) { s.Add(name, new QMatrix(2, 0, 0, 2, 5, 5)); }
KV_MAKE(QColor) { s.Add(name, new QColor(Qt::red)); s.Add(name, new QColor()); }
KV_MAKE(QBrush) { s.Add(name, new QBrush(Qt::blue, Qt::Dense4Pattern)); }
KV_MAKE(QPen) { s.Add(name, new QPen(QBrush(Qt::green), 2.5, Qt::DashLine)); }
KV_MAKE(QLinearGradient)
{
    auto* g = new QLinearGradient(0, 0, 10, 10);
    g->setColorAt(0, Qt::red);
    g->setColorAt(1, Qt::blue);
    s.Add(name, g);
}
// Qt's plain gradient leaves its spread and modes unset: any copy of it reads them.
KV_MAKE(QGradient)
{
    auto* g = new QGradient;
    g->setSpread(QGradient::PadSpread);
    g->setCoordinateMode(QGradient::LogicalMode);
    g->setInterpolationMode(QGradient::ColorInterpolation);
    s.Add(name, g);
}
KV_MAKE(QRadialGradient) { s.Add(name, new QRadialGradient(5, 5, 5)); }
KV_MAKE(QConicalGradient) { s.Add(name, new QConicalGradient(5, 5, 30)); }
KV_MAKE(QPalette) { s.Add(name, new QPalette(QApplication::palette())); }
KV_MAKE(QFont) { s.Add(name, new QFont(QStringLiteral("DejaVu Sans"), 10)); }
KV_MAKE(QFontMetrics) { s.Add(name, new QFontMetrics(QApplication::font())); }
KV_MAKE(QFontMetricsF) { s.Add(name, new QFontMetricsF(QApplication::font())); }
KV_MAKE(QFontInfo) { s.Add(name, new QFontInfo(QApplication::font())); }
// There is no public constructor to make one from nothing, so this copies the current colormap.
KV_MAKE(QColormap) { s.Add(name, new QColormap(QColormap::instance())); }
KV_MAKE(QCursor) { s.Add(name, new QCursor(Qt::CrossCursor)); }
KV_MAKE(QIcon)
{
    QPixmap p(16, 16);
    p.fill(Qt::yellow);
    s.Add(name, new QIcon(p));
    s.Add(name, new QIcon());
}
// Two key combinations pressed in turn, so the sequence has a count of 2.
KV_MAKE(QKeySequence) { s.Add(name, new QKeySequence(QStringLiteral("Ctrl+S, Alt+X"))); }
KV_MAKE(QTextOption) { s.Add(name, new QTextOption(Qt::AlignRight)); }
KV_MAKE(QTextLength) { s.Add(name, new QTextLength(QTextLength::FixedLength, 10)); }
// The relative name resolves against the current directory. Making the reader does not open the
// file, so it need not exist at this point.
KV_MAKE(QImageReader) { s.Add(name, new QImageReader(QStringLiteral("fuzz-image.png"))); }
KV_MAKE(QImageWriter) { s.Add(name, new QImageWriter(QStringLiteral("fuzz-out.png"))); }
KV_MAKE(QResource) { s.Add(name, new QResource(QStringLiteral(":/nothing"))); }

#undef KV_MAKE

// A function without parameters that returns a function pointer. For an unknown index it is null;
// for a known but incomplete type it is not null, but the maker behind it adds nothing unless
// specialised.
template <int W>
constexpr void (*MakerOf())(Scene&, const char*)
{
    if constexpr (Known<W>::value) return &Make<typename TypeOf<W>::type>;
    else return nullptr;
}

// Events copy their private parts as plain pointers: a copy would free them twice.
// A tree iterator's copy registers with its tree's model, which may be gone.
// An item widget's item dies with its widget, and its copy reads it here
// (the plug-in would refuse a copy it did not make as no live item anyway).
// A layout takes over (and deletes) a layout item given to it: a copy of the
// fuzzer's own would be freed twice. A thread storage's copy keeps its slot
// and frees it when destroyed: Qt's own storage that takes the slot next (the
// collator of localeAwareCompare) then loses the end of its values.
template <class T>
constexpr bool kCopyable = Complete<T>::value && !std::is_abstract_v<T> && !std::is_base_of_v<QObject, T> &&
                           !std::is_base_of_v<QEvent, T> && !std::is_same_v<T, QThreadStorageData> &&
                           !std::is_same_v<T, QTreeWidgetItemIterator> &&
                           !std::is_same_v<T, QTreeWidgetItem> && !std::is_same_v<T, QTableWidgetItem> &&
                           !std::is_same_v<T, QListWidgetItem> && !std::is_base_of_v<QLayoutItem, T> &&
                           std::is_copy_constructible_v<T>;

// Gives a function that copies an instance to the heap, or null where copying is ruled out. The
// caller owns the copy and must free it with the destroyer of the same index, since the type is
// lost in the void pointer.
template <int W>
constexpr void* (*CopierOf())(const void*)
{
    if constexpr (Known<W>::value) {
        using T = typename TypeOf<W>::type;
        // Kept apart from the test inside: kCopyable names traits that need a complete type, and a
        // joined condition would still instantiate them.
        if constexpr (Complete<T>::value) {
            if constexpr (kCopyable<T>) return [](const void* p) -> void* { return new T(*static_cast<const T*>(p)); };
        }
    }
    return nullptr;
}

// Under the same conditions as the copier, so a type has both or neither. The pointer must be the
// address of a T exactly; a pointer to a base at another offset would free the wrong address.
template <int W>
constexpr void (*DestroyerOf())(void*)
{
    if constexpr (Known<W>::value) {
        using T = typename TypeOf<W>::type;
        if constexpr (Complete<T>::value) {
            if constexpr (kCopyable<T>) return [](void* p) { delete static_cast<T*>(p); };
        }
    }
    return nullptr;
}

// An unknown or incomplete type counts as no QObject, because its bases cannot be seen.
template <int W>
constexpr bool QObjectOf()
{
    if constexpr (Known<W>::value) {
        using T = typename TypeOf<W>::type;
        if constexpr (Complete<T>::value) return std::is_base_of_v<QObject, T>;
    }
    return false;
}

// Iterators, nodes and Qt's own bookkeeping are met only as results: made
// up, they would point nowhere (a default iterator, an empty node).
bool Internal(const QByteArray& name)
{
    static const char* const parts[] = {"iterator", "::Node", "QHashNode", "QHashDummyNode", "QGlobalStaticDeleter",
                                        "QMapData", "QListData", "QVectorData", "QHashData", "::Private",
                                        "QForeachContainer", "std::_", "QTextInlineObject", "QPaintEngineState"};
    for (const char* part : parts)
        if (name.contains(part)) return true;
    return false;
}

// A widget whose paint event runs the calls on its painter.
class PaintProbe : public QWidget
{
public:
    explicit PaintProbe(Scene& scene, QWidget* parent) : QWidget(parent), m_scene(scene) {}

protected:
    // Publishes the painter for the length of this event. Any paintCall set runs inside it, as Qt
    // lets a widget be painted on just then.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_scene.paintPainter = &painter;
        if (m_scene.paintCall) m_scene.paintCall();
        // Cleared before the painter is destroyed at the end of the block, so no one finds a
        // dangling pointer after the event.
        m_scene.paintPainter = nullptr;
    }

private:
    Scene& m_scene;
};

// QSyntaxHighlighter is abstract, so a small subclass is needed to have one. Without a Q_OBJECT of
// its own it reports the meta-object of its base, and AddObject files it under that.
class Highlighter : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override
    {
        if (!text.isEmpty()) setFormat(0, 1, QColor(Qt::red));
    }
};

}  // namespace

// Built on the first call and constant afterwards, so references to rows stay valid. Each type
// line of fuzz_data.inc becomes a row, while its member lines expand to nothing. The index serves
// as a template argument and must be a compile-time constant.
const std::vector<TypeFacts>& TypeTable()
{
    static const std::vector<TypeFacts> table = {
#define KV_FUZZ_TYPE(name, w, cls) {name, w, cls, QObjectOf<w>(), MakerOf<w>(), CopierOf<w>(), DestroyerOf<w>()},
#define KV_FUZZ_MEMBER(name, hints, result)
#include "fuzz_data.inc"
#undef KV_FUZZ_MEMBER
#undef KV_FUZZ_TYPE
    };
    return table;
}

Scene::Scene()
{
    root = new QObject;
    root->setObjectName(QStringLiteral("fuzz-root"));
    window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("fuzz"));
    window->resize(1400, 1000);
    board = new QWidget;
    // Given the board as parent, the layout installs itself there; Placed later finds it through
    // the board.
    new QGridLayout(board);
    window->setCentralWidget(board);
    // A child of the window and not of the board, so the grid does not move it. It needs a size
    // and must be visible to get paint events; being made before the window is shown, it appears
    // together with it.
    paintProbe = new PaintProbe(*this, window);
    paintProbe->setGeometry(0, 0, 40, 40);
    window->show();

    for (const TypeFacts& t : TypeTable()) {
        // Null for an index whose C++ type is unknown.
        if (!t.make) continue;
        // Held in a variable so that the characters passed to the maker stay alive during the
        // call.
        const QByteArray name = QString::fromUtf16(t.name).toLatin1();
        if (Internal(name)) continue;
        t.make(*this, name.constData());
    }
    // Comes after the table's objects, so the items built there take later label numbers than
    // plain instances of the same class.
    BuildContent();
    // The QWorkspace exposer stands for a plain widget (attached as QWidget).
    Placed(*this, "QWorkspace", new QWidget(board));
    // Delivers the pending show, layout and paint events, so that the first call does not meet a
    // half-shown scene.
    QCoreApplication::processEvents();
}

Scene::~Scene() = default;

// Returns the index of the new entry, or -1 with nothing registered when the catalogue does not
// know the type name. Registering does not take the instance over, and the same instance may be
// registered under several names.
int Scene::Add(const std::string& typeName, void* instance, QObject* object)
{
    const TypeEntry* type = Catalogue::Get().Type(typeName);
    if (!type) return -1;
    Object o;
    // The types lie in one vector, so the distance from its start is the index.
    o.type = int(type - Catalogue::Get().types.data());
    // Counts per wrapper class and from 0: the third object of class C is labelled C#2. Type names
    // that share a wrapper class share the count.
    o.label = type->cls + "#" + std::to_string(m_counts[type->cls]++);
    o.instance = instance;
    o.qobject = object != nullptr;
    o.alive = object;
    // The size before the append is the index the entry is about to get.
    byLabel[o.label] = int(objects.size());
    objects.push_back(o);
    return int(objects.size()) - 1;
}

// Picks the most derived class the catalogue knows, climbing from the object's own. A private
// subclass inside Qt thus ends up under its nearest public base. The QObject address serves as the
// instance, which fits because moc requires QObject to be the first base.
int Scene::AddObject(QObject* object)
{
    for (const QMetaObject* m = object->metaObject(); m; m = m->superClass()) {
        if (Catalogue::Get().Type(m->className())) return Add(m->className(), object, object);
    }
    return -1;
}

// Registers what a call returned, labelled by index: 12 gives r12. This leaves the per-class
// counts alone, so results do not shift the scene's own labels. The same index given twice makes
// the label point to the later entry, while the earlier one stays in the list.
int Scene::AddResult(long index, const std::string& typeName, void* instance, QObject* object, long usableUntil)
{
    const TypeEntry* type = Catalogue::Get().Type(typeName);
    if (!type) return -1;
    Object o;
    o.type = int(type - Catalogue::Get().types.data());
    o.label = "r" + std::to_string(index);
    o.instance = instance;
    // Stays true for a deleted object too; together with an unset alive it tells such an object
    // from a plain value.
    o.qobject = object != nullptr;
    // Qt may hand out a pointer to an object it deleted (a menu's action at a
    // place laid out before): gone from the start, and never read.
    if (object && winplat_QObjectState(object) == WINPLAT_QOBJECT_LIVE) o.alive = object;
    o.usableUntil = usableUntil;
    byLabel[o.label] = int(objects.size());
    objects.push_back(o);
    return int(objects.size()) - 1;
}

// Null for an unknown label, so callers have to check.
const Object* Scene::Find(const std::string& label) const
{
    auto it = byLabel.find(label);
    return it == byLabel.end() ? nullptr : &objects[size_t(it->second)];
}

// Builds groups of objects that refer to one another. Placed is for widgets that take a cell on
// the board; AddObject is for those that already have their place or parent; Add is for values,
// items and cases where the name must be chosen. Many kinds appear twice, once owned by a
// container and once free, because ownership changes what a call may do.
void Scene::BuildContent()
{
    // A main window's own parts.
    QMenuBar* bar = window->menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Open"));
    QMenu* recent = file->addMenu(QStringLiteral("Recent"));
    recent->addAction(QStringLiteral("one.txt"));
    AddObject(bar);
    AddObject(file);
    AddObject(recent);
    QToolBar* tools = window->addToolBar(QStringLiteral("tools"));
    AddObject(tools->addAction(QStringLiteral("Cut")));
    AddObject(tools);
    AddObject(window->statusBar());
    auto* dock = new QDockWidget(QStringLiteral("dock"), window);
    dock->setWidget(new QLabel(QStringLiteral("docked")));
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    AddObject(dock);
    // The containers of the scene are registered themselves, so calls can also reach what holds
    // the other widgets.
    AddObject(window);
    AddObject(board);

    // Item widgets with items.
    auto* list = new QListWidget(board);
    list->addItems({QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry")});
    Placed(*this, "QListWidget", list);
    // Owned by the list and gone with it, whereas the free item below belongs to no widget. Items
    // are no QObjects, so they are registered without one.
    Add("QListWidgetItem", list->item(1));
    Add("QListWidgetItem", new QListWidgetItem(QStringLiteral("free")));
    auto* table = new QTableWidget(3, 3, board);
    // The table takes each item over. The texts give row and column, so the item registered below
    // reads 1,1.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) table->setItem(r, c, new QTableWidgetItem(QString("%1,%2").arg(r).arg(c)));
    Placed(*this, "QTableWidget", table);
    Add("QTableWidgetItem", table->item(1, 1));
    Add("QTableWidgetItem", new QTableWidgetItem(QStringLiteral("free")));
    // Both corners are included, so the range covers two rows and two columns.
    Add("QTableWidgetSelectionRange", new QTableWidgetSelectionRange(0, 0, 1, 1));
    auto* tree = new QTreeWidget(board);
    tree->setColumnCount(2);
    auto* top = new QTreeWidgetItem(tree, QStringList{QStringLiteral("top"), QStringLiteral("1")});
    auto* child = new QTreeWidgetItem(top, QStringList{QStringLiteral("child"), QStringLiteral("2")});
    new QTreeWidgetItem(tree, QStringList{QStringLiteral("second")});
    tree->expandAll();
    Placed(*this, "QTreeWidget", tree);
    Add("QTreeWidgetItem", top);
    Add("QTreeWidgetItem", child);
    Add("QTreeWidgetItem", new QTreeWidgetItem(QStringList{QStringLiteral("free")}));
    // Starts at the first top-level item and is tied to this tree's model, so it needs the tree
    // alive.
    Add("QTreeWidgetItemIterator", new QTreeWidgetItemIterator(tree));

    // Models with views, their indexes and selections.
    auto* strings = new QStringListModel(
        {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"), QStringLiteral("delta")}, root);
    AddObject(strings);
    auto* items = new QStandardItemModel(4, 3, root);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) items->setItem(r, c, new QStandardItem(QString("cell %1 %2").arg(r).arg(c)));
    // The one nested entry in this model; the parented index registered further down refers to it.
    items->item(0, 0)->appendRow(new QStandardItem(QStringLiteral("child")));
    Add("QStandardItem", items->item(1, 1));
    Add("QStandardItem", items->item(0, 0)->child(0));
    Add("QStandardItem", new QStandardItem(QStringLiteral("free")));
    auto* proxy = new QSortFilterProxyModel(root);
    // The table view shows this model directly and the tree view shows it through the proxy, so a
    // change made in one place reaches both views.
    proxy->setSourceModel(items);
    AddObject(proxy);
    // Reads the real file system, so what it holds depends on the machine and the current
    // directory.
    auto* dirs = new QDirModel(root);
    AddObject(dirs);
    auto* listView = new QListView(board);
    listView->setModel(strings);
    Placed(*this, "QListView", listView);
    auto* tableView = new QTableView(board);
    tableView->setModel(items);
    Placed(*this, "QTableView", tableView);
    auto* treeView = new QTreeView(board);
    treeView->setModel(proxy);
    treeView->expandAll();
    Placed(*this, "QTreeView", treeView);
    auto* dirView = new QTreeView(board);
    dirView->setModel(dirs);
    Placed(*this, "QTreeView", dirView);
    AddObject(tableView->horizontalHeader());
    // A view makes its selection model in setModel, so this has to come after the model is set.
    AddObject(tableView->selectionModel());
    AddObject(listView->selectionModel());
    // Plain indexes may go stale when their model changes rows; the persistent one below is kept
    // up to date by its model. Both kinds are present for that reason.
    Add("QModelIndex", new QModelIndex(strings->index(1, 0)));
    Add("QModelIndex", new QModelIndex(items->index(1, 1)));
    Add("QModelIndex", new QModelIndex(items->index(0, 0, items->index(0, 0))));
    Add("QModelIndex", new QModelIndex(proxy->index(0, 0)));
    Add("QModelIndex", new QModelIndex(dirs->index(QDir::currentPath())));
    Add("QPersistentModelIndex", new QPersistentModelIndex(items->index(2, 1)));
    Add("QItemSelection", new QItemSelection(items->index(0, 0), items->index(1, 1)));
    // Mixes indexes of two models in one list, which a receiver belonging to one of them has to
    // tell apart.
    Add("QList<QModelIndex>", new QList<QModelIndex>{items->index(0, 0), strings->index(2, 0)});
    auto* completer = new QCompleter(strings, root);
    auto* edit = new QLineEdit(QStringLiteral("al"), board);
    edit->setCompleter(completer);
    // Set after the text, which it leaves alone: the edit starts with al, which is no acceptable
    // number but is a prefix the completer can match with alpha.
    edit->setValidator(new QIntValidator(0, 100, edit));
    Placed(*this, "QLineEdit", edit);
    AddObject(completer);

    // Layouts holding widgets and spacers.
    auto* box = new QWidget(board);
    auto* vbox = new QVBoxLayout(box);
    auto* label = new QLabel(QStringLiteral("in a layout"));
    vbox->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addWidget(new QPushButton(QStringLiteral("one")));
    row->addWidget(new QPushButton(QStringLiteral("two")));
    // Until this line the row has no widget above it; adding it makes its buttons children of the
    // box.
    vbox->addLayout(row);
    vbox->addStretch(1);
    Placed(*this, "QWidget", box);
    AddObject(vbox);
    AddObject(row);
    // The cast depends on the order above: item 0 is the label, item 1 the row and item 2 the
    // stretch. Another order would make this cast wrong and spacerItem return null.
    Add("QWidgetItem", static_cast<QWidgetItem*>(vbox->itemAt(0)));
    Add("QSpacerItem", vbox->itemAt(2)->spacerItem());
    Add("QSpacerItem", new QSpacerItem(10, 10));
    // The item does not own its label, so the two are freed separately.
    Add("QWidgetItem", new QWidgetItem(new QLabel(QStringLiteral("free item"))));
    auto* stackBox = new QWidget(board);
    auto* stack = new QStackedLayout(stackBox);
    stack->addWidget(new QLabel(QStringLiteral("page 1")));
    stack->addWidget(new QLabel(QStringLiteral("page 2")));
    Placed(*this, "QWidget", stackBox);
    AddObject(stack);
    auto* gridBox = new QWidget(board);
    auto* grid = new QGridLayout(gridBox);
    // Filling just two opposite cells leaves (0,1) and (1,0) empty, so a lookup by position can
    // also find nothing.
    grid->addWidget(new QCheckBox(QStringLiteral("check")), 0, 0);
    grid->addWidget(new QRadioButton(QStringLiteral("radio")), 1, 1);
    Placed(*this, "QWidget", gridBox);
    AddObject(grid);

    // Containers with pages, and controls with content.
    auto* tabs = new QTabWidget(board);
    tabs->addTab(new QLabel(QStringLiteral("a")), QStringLiteral("A"));
    tabs->addTab(new QLabel(QStringLiteral("b")), QStringLiteral("B"));
    Placed(*this, "QTabWidget", tabs);
    auto* toolBox = new QToolBox(board);
    toolBox->addItem(new QLabel(QStringLiteral("x")), QStringLiteral("X"));
    toolBox->addItem(new QLabel(QStringLiteral("y")), QStringLiteral("Y"));
    Placed(*this, "QToolBox", toolBox);
    auto* pages = new QStackedWidget(board);
    pages->addWidget(new QLabel(QStringLiteral("p1")));
    pages->addWidget(new QLabel(QStringLiteral("p2")));
    Placed(*this, "QStackedWidget", pages);
    auto* scroll = new QScrollArea(board);
    scroll->setWidget(new QLabel(QStringLiteral("scrolled content")));
    Placed(*this, "QScrollArea", scroll);
    auto* combo = new QComboBox(board);
    combo->addItems({QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")});
    combo->setEditable(true);
    Placed(*this, "QComboBox", combo);
    auto* group = new QGroupBox(QStringLiteral("group"), board);
    auto* groupLayout = new QVBoxLayout(group);
    auto* r1 = new QRadioButton(QStringLiteral("r1"));
    auto* r2 = new QRadioButton(QStringLiteral("r2"));
    groupLayout->addWidget(r1);
    groupLayout->addWidget(r2);
    auto* buttons = new QButtonGroup(group);
    // With ids given, the buttons are found under 1 and 2; ids the group assigns itself are
    // negative.
    buttons->addButton(r1, 1);
    buttons->addButton(r2, 2);
    Placed(*this, "QGroupBox", group);
    AddObject(buttons);
    auto* menuButton = new QToolButton(board);
    // The button does not take over a menu passed to setMenu, so the menu gets it as parent here.
    auto* menu = new QMenu(menuButton);
    menu->addAction(QStringLiteral("first"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("second"))->setCheckable(true);
    menuButton->setMenu(menu);
    Placed(*this, "QToolButton", menuButton);
    AddObject(menu);
    auto* dialogButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, board);
    Placed(*this, "QDialogButtonBox", dialogButtons);
    auto* progress = new QProgressBar(board);
    progress->setValue(40);
    Placed(*this, "QProgressBar", progress);
    auto* actions = new QActionGroup(root);
    // The group is exclusive by default, which has an effect just between checkable actions.
    actions->addAction(QStringLiteral("act 1"))->setCheckable(true);
    actions->addAction(QStringLiteral("act 2"))->setCheckable(true);
    AddObject(actions);
    auto* widgetAction = new QWidgetAction(root);
    widgetAction->setDefaultWidget(new QLabel(QStringLiteral("action widget")));
    AddObject(widgetAction);
    auto* undo = new QUndoStack(root);
    auto* command = new QUndoCommand(QStringLiteral("first"));
    // Pushing runs the command's redo and hands it to the stack. The pointer registered below is
    // borrowed and dies when the stack drops the command.
    undo->push(command);
    undo->push(new QUndoCommand(QStringLiteral("second")));
    AddObject(undo);
    Add("QUndoCommand", command);
    auto* undoView = new QUndoView(undo, board);
    Placed(*this, "QUndoView", undoView);
    auto* focus = new QFocusFrame(board);
    focus->setWidget(edit);
    // Not put through Placed: a focus frame follows the geometry of the widget it surrounds and
    // has no use for a cell.
    AddObject(focus);

    // A rich-text document with its handles.
    auto* doc = new QTextDocument(root);
    QTextCursor cursor(doc);
    cursor.insertText(QStringLiteral("First paragraph with some words."));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Second paragraph"), QTextCharFormat());
    // Starts a new block as the first list item. The insertBlock further on keeps the list format,
    // so item two joins the same list.
    QTextList* textList = cursor.insertList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("item one"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("item two"));
    QTextTable* textTable = cursor.insertTable(2, 3);
    textTable->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("cell"));
    // Inserting the table left the cursor in its first cell; without this move the frame would be
    // nested inside the table.
    cursor.movePosition(QTextCursor::End);
    QTextFrameFormat frameFormat;
    frameFormat.setBorder(1);
    QTextFrame* frame = cursor.insertFrame(frameFormat);
    cursor.insertText(QStringLiteral("framed"));
    doc->documentLayout()->documentSize();  // lays the document out
    AddObject(doc);
    AddObject(textList);
    AddObject(textTable);
    AddObject(frame);
    AddObject(doc->rootFrame());
    Add("QAbstractTextDocumentLayout", doc->documentLayout(), doc->documentLayout());
    // Already registered under its own class by AddObject, which stops at the most derived name.
    // Adding it by hand under a base name gives that base's wrapper a live object too; the frame
    // below is treated alike.
    Add("QTextBlockGroup", textList, textList);
    Add("QTextObject", frame, frame);
    auto* at = new QTextCursor(doc);
    // Selects positions 3 to 9 of the first paragraph, the characters "st par". The document
    // fragment registered below is taken from this selection.
    at->setPosition(3);
    at->setPosition(9, QTextCursor::KeepAnchor);
    Add("QTextCursor", at);
    Add("QTextCursor", new QTextCursor(textTable->cellAt(1, 1).firstCursorPosition()));
    QTextBlock first = doc->firstBlock();
    Add("QTextBlock", new QTextBlock(first));
    Add("QTextBlock", new QTextBlock(first.next()));
    // Works because the first block has text; an empty block would have no fragment to begin with.
    Add("QTextFragment", new QTextFragment(first.begin().fragment()));
    Add("QTextTableCell", new QTextTableCell(textTable->cellAt(0, 1)));
    Add("QTextDocumentFragment", new QTextDocumentFragment(*at));
    Add("QTextBlockFormat", new QTextBlockFormat(first.blockFormat()));
    Add("QTextCharFormat", new QTextCharFormat(first.charFormat()));
    Add("QTextFrameFormat", new QTextFrameFormat(frame->frameFormat()));
    Add("QTextTableFormat", new QTextTableFormat(textTable->format()));
    Add("QTextListFormat", new QTextListFormat(textList->format()));
    QTextImageFormat image;
    image.setName(QStringLiteral("fuzz-image.png"));
    image.setWidth(8);
    Add("QTextImageFormat", new QTextImageFormat(image));
    if (QTextLayout* layout = first.layout()) {
        Add("QTextLayout", layout);
        // Lines exist once the document has been laid out, which asking for its size above brought
        // about. Without the count check, lineAt(0) would be out of range on an empty layout.
        if (layout->lineCount() > 0) Add("QTextLine", new QTextLine(layout->lineAt(0)));
    }
    auto* standalone = new QTextLayout(QStringLiteral("a standalone layout of text"), QApplication::font());
    // Lines can be created just between beginLayout and endLayout, and each needs its width before
    // the next is made, because the width decides where the next one starts.
    standalone->beginLayout();
    QTextLine line = standalone->createLine();
    line.setLineWidth(60);
    standalone->createLine().setLineWidth(60);
    standalone->endLayout();
    Add("QTextLayout", standalone);
    Add("QTextLine", new QTextLine(standalone->lineAt(0)));
    auto* data = new QTextBlockUserData;
    // The block takes the data over and deletes it with itself or when other data is set, so the
    // pointer registered below is borrowed.
    first.next().setUserData(data);
    Add("QTextBlockUserData", data);
    auto* highlighted = new QTextDocument(QStringLiteral("highlighted text\nsecond line"), root);
    AddObject(new Highlighter(highlighted));
    AddObject(highlighted);
    auto* textEdit = new QTextEdit(board);
    // One text with a heading, bold words, a list and a table, so the editor's document holds
    // several kinds of block and frame.
    textEdit->setHtml(QStringLiteral("<h1>Title</h1><p>text <b>bold</b></p><ul><li>one</li></ul>"
                                     "<table border=1><tr><td>a</td><td>b</td></tr></table>"));
    Placed(*this, "QTextEdit", textEdit);
    AddObject(textEdit->document());

    // The application's services.
    auto* tray = new QSystemTrayIcon(root);
    AddObject(tray);
    // Made in a lambda called on the spot so that the option is filled in first: initFrom copies
    // the board's state, rectangle, palette and direction.
    Add("QStyleOption", [this] {
        auto* o = new QStyleOption;
        o->initFrom(board);
        return o;
    }());
}

}  // namespace fuzz
