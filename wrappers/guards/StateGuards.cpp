// Guards of saved states: Qt reads a state back (a splitter's, a header's, a
// file dialog's) trusting the counts in it (StateGuards.h).
#include "StateGuards.h"

#include "BudgetGuards.h"
#include "GeometryGuards.h"
#include "ObjectGuards.h"
#include "RichTextGuards.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtCore/QVector>
#include <QtCore/QtEndian>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QToolBar>

namespace kvqt::members {

namespace {

// Walks a state as Qt's data stream reads it (big-endian words). A state cut
// short passes: Qt stops reading there and refuses it itself.
class StateReader {
public:
    explicit StateReader(const QByteArray& state) : m_state(state) {}

    bool Word(quint32& v)
    {
        if (Left() < 4) return false;
        v = qFromBigEndian<quint32>(m_state.constData() + m_at);
        m_at += 4;
        return true;
    }
    bool Skip(qint64 n)
    {
        if (n < 0 || n > Left()) return false;
        m_at += n;
        return true;
    }
    // A byte array or a text: its length in bytes (all ones: null), then them.
    bool Bytes(QByteArray* out = nullptr)
    {
        quint32 n = 0;
        if (!Word(n)) return false;
        if (n == 0xffffffffu) return true;
        if (out && n <= Left()) *out = m_state.mid(int(m_at), int(n));
        return Skip(n);
    }
    // The count of a list Qt reserves before reading its elements, each of
    // `least` bytes at least: no more than the bytes left hold.
    bool Count(quint32& n, qint64 least)
    {
        if (!Word(n)) return false;
        AtMost(n, Left() / least, "a list count the state gives (its limit: what its bytes left hold)", "entries");
        return true;
    }
    // A list of byte arrays or texts.
    bool Texts()
    {
        quint32 n = 0;
        if (!Count(n, 4)) return false;
        for (quint32 i = 0; i < n; ++i)
            if (!Bytes()) return false;
        return true;
    }

private:
    qint64 Left() const { return m_state.size() - m_at; }

    const QByteArray& m_state;
    qint64 m_at = 0;
};

// Reads a state as Qt's data stream does where Qt goes on reading after a
// fault: past the end each field reads 0 and the stream stays failed.
class StreamReader {
public:
    explicit StreamReader(const QByteArray& state) : m_state(state) {}

    bool AtEnd() const { return m_at >= m_state.size(); }
    bool Ok() const { return m_ok; }
    qint64 Left() const { return m_state.size() - m_at; }

    quint8 Byte() { return Fits(1) ? quint8(m_state[int(m_at++)]) : 0; }
    quint32 Word()
    {
        if (!Fits(4)) return 0;
        const quint32 v = qFromBigEndian<quint32>(m_state.constData() + m_at);
        m_at += 4;
        return v;
    }
    void Skip(qint64 n)
    {
        if (Fits(n)) m_at += n;
    }
    // A text: Qt leaves the bytes of one of odd length unread, reads one
    // longer than what is left to the end; either reads empty.
    QString Text()
    {
        const quint32 n = Word();
        if (n == 0xffffffffu || n == 0) return QString();
        if (n & 1) {
            m_ok = false;
            return QString();
        }
        if (!Fits(n)) return QString();
        QString text(int(n / 2), Qt::Uninitialized);
        for (int i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromBigEndian<quint16>(m_state.constData() + m_at + 2 * i));
        m_at += n;
        return text;
    }

private:
    bool Fits(qint64 n)
    {
        if (n <= Left()) return true;
        m_at = m_state.size();
        m_ok = false;
        return false;
    }

    const QByteArray& m_state;
    qint64 m_at = 0;
    bool m_ok = true;
};

// Qt's markers in a main window's state.
enum : quint8 {
    kToolBars = 0xfe,
    kToolBarsEx = 0xfc,  // with floating tool bars' places
    kDockWidgets = 0xfd,
    kFloatingTabs = 0xf9,
    kTabbed = 0xfa,
    kSequence = 0xfc,
    kDockWidget = 0xfb,
};
constexpr quint8 kFloating = 2;  // a dock widget's flag

// One dock area's part of a main window's state (a plain or tabbed sequence
// of dock widgets and nested sequences), read as Qt reads it; the names of the
// dock widgets it docks added to docked. False where Qt refuses it.
bool DockArea(StreamReader& in, QStringList& docked)
{
    QVector<qint32> left;  // the items still to read at each level
    const auto level = [&] {
        const quint8 marker = in.Byte();
        if (marker != kTabbed && marker != kSequence) return false;
        in.Skip(marker == kTabbed ? 5 : 1);  // the current tab, the orientation
        left.append(qint32(in.Word()));
        AtMost(left.size(), kDockNesting, "the state's dock areas nested");
        return true;
    };
    if (!level()) return false;
    while (!left.isEmpty()) {
        if (left.last() <= 0) {
            left.removeLast();
            continue;
        }
        --left.last();
        const quint8 marker = in.Byte();
        if (marker == kDockWidget) {
            const QString name = in.Text();
            const quint8 flags = in.Byte();
            in.Skip(16);  // its place and size, or its window's geometry
            if (!name.isEmpty() && !(flags & kFloating)) docked.append(name);
        } else if (marker == kSequence) {
            in.Skip(16);
            if (!level()) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The dock widgets (docks) and tool bars (bars) a main window's state docks,
// read after its version as Qt first tests it whole; false where Qt refuses
// it (it then restores nothing).
bool DockedByState(StreamReader& in, QStringList& docks, QStringList& bars)
{
    while (!in.AtEnd()) {
        const quint8 marker = in.Byte();
        if (marker == kToolBars || marker == kToolBarsEx) {
            // A line's area and count; a tool bar's name, shown flags,
            // place, size and (floating) geometry.
            const qint64 least = marker == kToolBarsEx ? 21 : 17;
            const qint32 lines = qint32(in.Word());
            AtMost(lines, in.Left() / 8, "the state's tool bar lines (its limit: what its bytes left hold)");
            for (qint32 j = 0; j < lines; ++j) {
                const qint32 area = qint32(in.Word());
                if (area < 0 || area >= 4) return false;
                const qint32 count = qint32(in.Word());
                AtMost(count, in.Left() / least, "the state's tool bars in a line (its limit: what its bytes left hold)");
                for (qint32 k = 0; k < count; ++k) {
                    const QString name = in.Text();
                    in.Skip(9);
                    const quint32 geometry = in.Word();
                    if (marker == kToolBarsEx) in.Skip(4);
                    if (marker != kToolBarsEx || !(geometry & 1)) bars.append(name);
                }
            }
            if (!in.Ok()) return false;
        } else if (marker == kDockWidgets) {
            const qint32 areas = qint32(in.Word());
            for (qint32 i = 0; i < areas; ++i) {
                // Qt indexes its four dock areas by it unchecked.
                const qint32 area = qint32(in.Word());
                Require(area >= 0 && area < 4, "a dock area of the state is none of Qt's four");
                in.Skip(8);
                if (!DockArea(in, docks)) return false;
            }
            in.Skip(8);  // the central widget's size
            if (!in.Ok()) return false;
            in.Skip(16);  // the corners, read only then
        } else if (marker == kFloatingTabs) {
            in.Skip(16);
            if (!DockArea(in, docks)) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

const QByteArray& SplitterState(const QByteArray& state)
{
    StateReader in(state);
    quint32 marker = 0, version = 0, sizes = 0;
    if (!in.Word(marker) || !in.Word(version) || marker != 0xff || version > 1) return state;
    in.Count(sizes, 4);
    return state;
}

const QByteArray& HeaderState(const QByteArray& state)
{
    StateReader in(state);
    quint32 marker = 0, version = 0, n = 0, bits = 0;
    if (!in.Word(marker) || !in.Word(version) || marker != 0xff || version != 0) return state;
    // Orientation, order, sort section, sort shown; visual and logical indexes.
    if (!in.Skip(13) || !in.Count(n, 4) || !in.Skip(4 * qint64(n)) || !in.Count(n, 4) || !in.Skip(4 * qint64(n)))
        return state;
    // The hidden sections' bits: Qt rounds their number up to bytes in 32
    // bits, and a number that wraps leaves a bit array longer than its bytes.
    if (!in.Word(bits)) return state;
    Require(in.Skip((qint64(bits) + 7) / 8), "the state's hidden sections are more than its bytes hold");
    // Hidden sizes (read one by one, stopping at the end); length and count,
    // five flags and six numbers.
    if (!in.Word(n) || !in.Skip(8 * qint64(n)) || !in.Skip(8 + 5 + 24)) return state;
    // The sections: size, count, mode. Qt repeats each as often as its count.
    if (!in.Count(n, 12)) return state;
    qint64 sections = 0;
    for (quint32 i = 0; i < n; ++i) {
        quint32 size = 0, count = 0, mode = 0;
        if (!in.Word(size) || !in.Word(count) || !in.Word(mode)) return state;
        sections += qMax(0, int(count));
        Made(sections);
    }
    return state;
}

const QByteArray& FileDialogState(const QByteArray& state)
{
    StateReader in(state);
    quint32 marker = 0, version = 0;
    if (!in.Word(marker) || !in.Word(version) || marker != 0xbe || (version != 3 && version != 4)) return state;
    QByteArray splitter, header;
    // The splitter's state, the side bar's places, the history, the directory
    // (a text or an address), the header's state.
    if (!in.Bytes(&splitter)) return state;
    SplitterState(splitter);
    if (!in.Texts() || !in.Texts() || !in.Bytes() || !in.Bytes(&header)) return state;
    HeaderState(header);
    return state;
}

const QByteArray& MainWindowState(const QMainWindow& m, const QByteArray& state, int version)
{
    StreamReader in(state);
    const quint32 marker = in.Word();
    if (marker != 0xff || qint32(in.Word()) != version || !in.Ok()) return state;
    QStringList docks, bars;
    if (!DockedByState(in, docks, bars)) return state;
    // Qt takes the dock widgets and tool bars among m's children (a floating
    // tab group's dock widgets are no windows).
    for (QObject* o : m.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow()) continue;
        if ((qobject_cast<QDockWidget*>(w) && docks.contains(w->objectName())) ||
            (qobject_cast<QToolBar*>(w) && bars.contains(w->objectName())))
            Unstranded(w);
    }
    return state;
}

const QByteArray& SavedGeometry(const QWidget& s, const QByteArray& state)
{
    // Read as Qt reads it (a stream cut short reads zeros, which Qt takes too).
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    in >> magic >> major >> minor;
    if (state.size() < 4 || magic != 0x1D9D0CB || major > 3) return state;
    QRect frame, normal, geometry;
    qint32 screen = 0, screenWidth = 0;
    quint8 maximized = 0, fullScreen = 0;
    in >> frame >> normal >> screen >> maximized >> fullScreen;
    if (major > 1) in >> screenWidth;
    if (major > 2) in >> geometry;
    // The normal geometry is set, or kept for the window's showing normal
    // again; the geometry is set where the state names one. An invalid one
    // gives way to the widget's size hint.
    for (const QRect& r : {normal, geometry}) {
        if (!r.isValid()) continue;
        Rect(r.x(), r.y(), Width(r), Height(r));
        NarrowedEdits(s, TakenSize(s, Width(r), Height(r)));
        FixedPart(s, Width(r), Height(r));
    }
    return state;
}

}  // namespace kvqt::members
