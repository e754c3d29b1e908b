// Guards of saved states: Qt reads a state back (a splitter's, a header's, a
// file dialog's) trusting the counts in it (Guards.h, "saved states").
#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include "Guards.h"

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
        Require(n <= Left() / least);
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
    Require(in.Skip((qint64(bits) + 7) / 8));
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

}  // namespace kvqt::members
