// Guards of long texts: the states Qt compiles a pattern into and the work of
// its searches (Guards.h, "long texts").
#include <QtCore/QRegExp>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/private/qunicodetables_p.h>

#include <cctype>
#include <vector>

#include "Guards.h"

namespace kvqt::members {

namespace {

// Counts past this stand for "without end": sums and products stop there.
constexpr qint64 kEndless = qint64(1) << 40;
qint64 Sum(qint64 a, qint64 b) { return a + b > kEndless ? kEndless : a + b; }
qint64 Product(qint64 a, qint64 b) { return a == 0 || b == 0 ? 0 : (a > kEndless / b ? kEndless : a * b); }

// What one character of an open repetition (x*, \d+, [a-z]{2,}) may be, and
// how many times the repetition occurs once enclosing ones are expanded.
struct Open {
    enum Kind { Any, Char, Digit, NotDigit, Space, NotSpace, Word, NotWord } kind;
    QChar c;
    qint64 times;
};

struct Shape {
    qint64 states = 0;    // after Qt expands the repetitions
    qint64 shortest = 0;  // the fewest characters a match takes
    qint64 longest = 0;   // the most, open repetitions left out
};

// Reads a pattern as Qt's regular-expression syntax does, for its shape:
// atoms, groups and lookaheads, classes, escapes, alternatives and
// repetitions. What it cannot tell (a back reference, an escape it does not
// know) it counts as reaching as far as anything does.
class PatternReader
{
public:
    explicit PatternReader(const QString& p) : m_p(p) {}

    Shape Whole()
    {
        Shape s = Alternatives();
        // An unmatched ')': Qt stops there with an error; what is read is what it compiles.
        return s;
    }
    std::vector<Open> opens;

private:
    bool More() const { return m_at < m_p.size(); }
    QChar Peek(int ahead = 0) const { return m_at + ahead < m_p.size() ? m_p.at(m_at + ahead) : QChar(); }

    Shape Alternatives()
    {
        Shape all = Sequence();
        while (More() && Peek() == QLatin1Char('|')) {
            ++m_at;
            const Shape next = Sequence();
            all.states = Sum(all.states, next.states);
            all.shortest = qMin(all.shortest, next.shortest);
            all.longest = qMax(all.longest, next.longest);
        }
        return all;
    }

    Shape Sequence()
    {
        Shape seq;
        while (More() && Peek() != QLatin1Char('|') && Peek() != QLatin1Char(')')) {
            const size_t firstOpen = opens.size();
            Open one{Open::Any, QChar(), 1};
            bool single = false;
            Shape atom = Atom(&one, &single);
            qint64 min = 1, max = 1;
            if (Quantifier(&min, &max)) {
                // Qt makes a copy of the atom for each repetition it must count.
                const qint64 copies = max < 0 ? qMax<qint64>(min, 1) + 1 : qMax<qint64>(max, 1);
                atom.states = Product(atom.states, copies);
                for (size_t k = firstOpen; k < opens.size(); ++k)
                    opens[k].times = Product(opens[k].times, max < 0 ? qMax<qint64>(min, 1) : max);
                atom.shortest = Product(atom.shortest, min);
                if (max < 0) {
                    atom.longest = Product(atom.longest, min);
                    if (single) opens.push_back(one);
                    else opens.push_back({Open::Any, QChar(), 1});
                } else {
                    atom.longest = Product(atom.longest, max);
                }
            }
            seq.states = Sum(seq.states, atom.states);
            seq.shortest = Sum(seq.shortest, atom.shortest);
            seq.longest = Sum(seq.longest, atom.longest);
        }
        return seq;
    }

    // x*, x+, x?, x{n}, x{n,}, x{,m}, x{n,m}; max < 0: open.
    bool Quantifier(qint64* min, qint64* max)
    {
        if (!More()) return false;
        const QChar q = Peek();
        if (q == QLatin1Char('*') || q == QLatin1Char('+') || q == QLatin1Char('?')) {
            ++m_at;
            *min = q == QLatin1Char('+') ? 1 : 0;
            *max = q == QLatin1Char('?') ? 1 : -1;
            return true;
        }
        if (q != QLatin1Char('{')) return false;
        int at = m_at + 1;
        auto number = [&](qint64* v) {
            bool any = false;
            *v = 0;
            while (at < m_p.size() && m_p.at(at).isDigit()) {
                // Qt refuses counts past 1024: the pattern is invalid, compiled no further.
                *v = qMin<qint64>(*v * 10 + m_p.at(at).digitValue(), 1025);
                ++at;
                any = true;
            }
            return any;
        };
        qint64 n = 0, m = 0;
        const bool hasN = number(&n);
        bool comma = false, hasM = false;
        if (at < m_p.size() && m_p.at(at) == QLatin1Char(',')) {
            comma = true;
            ++at;
            hasM = number(&m);
        }
        if (at >= m_p.size() || m_p.at(at) != QLatin1Char('}') || (!hasN && !hasM)) return false;
        m_at = at + 1;
        *min = hasN ? n : 0;
        *max = !comma ? n : hasM ? m : -1;
        return true;
    }

    Shape Atom(Open* one, bool* single)
    {
        const QChar c = Peek();
        ++m_at;
        Shape s{1, 1, 1};
        *single = true;
        one->kind = Open::Any;
        if (c == QLatin1Char('(')) {
            bool lookahead = false;
            if (Peek() == QLatin1Char('?') && (Peek(1) == QLatin1Char('=') || Peek(1) == QLatin1Char('!') ||
                                               Peek(1) == QLatin1Char(':'))) {
                lookahead = Peek(1) != QLatin1Char(':');
                m_at += 2;
            }
            Shape inner = Alternatives();
            if (More() && Peek() == QLatin1Char(')')) ++m_at;
            *single = false;
            inner.states = Sum(inner.states, 1);
            if (lookahead) inner.shortest = inner.longest = 0;
            return inner;
        }
        if (c == QLatin1Char('[')) {
            if (Peek() == QLatin1Char('^')) ++m_at;
            if (Peek() == QLatin1Char(']')) ++m_at;
            while (More() && Peek() != QLatin1Char(']')) m_at += Peek() == QLatin1Char('\\') ? 2 : 1;
            if (More()) ++m_at;
            return s;
        }
        if (c == QLatin1Char('^') || c == QLatin1Char('$')) return Shape{1, 0, 0};
        if (c == QLatin1Char('.')) return s;
        if (c != QLatin1Char('\\')) {
            one->kind = Open::Char;
            one->c = c;
            return s;
        }
        if (!More()) return s;
        const QChar e = Peek();
        ++m_at;
        switch (e.unicode()) {
        case 'd': one->kind = Open::Digit; return s;
        case 'D': one->kind = Open::NotDigit; return s;
        case 's': one->kind = Open::Space; return s;
        case 'S': one->kind = Open::NotSpace; return s;
        case 'w': one->kind = Open::Word; return s;
        case 'W': one->kind = Open::NotWord; return s;
        case 'b':
        case 'B': return Shape{1, 0, 0};
        case 'x':
            for (int k = 0; k < 4 && Peek().unicode() < 128 && std::isxdigit(Peek().unicode()); ++k) ++m_at;
            return s;
        case '0':
            for (int k = 0; k < 3 && Peek() >= QLatin1Char('0') && Peek() <= QLatin1Char('7'); ++k) ++m_at;
            return s;
        default:
            break;
        }
        if (e >= QLatin1Char('1') && e <= QLatin1Char('9')) {
            // A back reference matches what its group did: as far as anything.
            opens.push_back({Open::Any, QChar(), 1});
            *single = false;
            return Shape{1, 0, 0};
        }
        if (!e.isLetterOrNumber()) {
            one->kind = Open::Char;
            one->c = e;
        }
        return s;
    }

    const QString& m_p;
    int m_at = 0;
};

// The shape of a pattern in syntax, and its open repetitions.
Shape ShapeOf(const QString& p, int syntax, std::vector<Open>* opens)
{
    switch (syntax) {
    case QRegExp::FixedString: return Shape{p.size(), p.size(), p.size()};
    case QRegExp::Wildcard:
    case QRegExp::WildcardUnix: {
        Shape s;
        for (int at = 0; at < p.size(); ++at) {
            const QChar c = p.at(at);
            ++s.states;
            if (c == QLatin1Char('*')) {
                opens->push_back({Open::Any, QChar(), 1});
                continue;
            }
            ++s.shortest;
            ++s.longest;
            if (c == QLatin1Char('[')) {
                while (at + 1 < p.size() && p.at(at + 1) != QLatin1Char(']')) ++at;
                ++at;
            } else if (c == QLatin1Char('\\') && syntax == QRegExp::WildcardUnix) {
                ++at;
            }
        }
        return s;
    }
    default: {
        // Qt reads every other value as its regular-expression syntax.
        PatternReader reader(p);
        const Shape s = reader.Whole();
        *opens = std::move(reader.opens);
        return s;
    }
    }
}

bool Takes(const Open& o, QChar c, Qt::CaseSensitivity cs)
{
    switch (o.kind) {
    case Open::Any: return true;
    case Open::Char: return cs == Qt::CaseSensitive ? c == o.c : c.toCaseFolded() == o.c.toCaseFolded();
    case Open::Digit: return c.isDigit();
    case Open::NotDigit: return !c.isDigit();
    case Open::Space: return c.isSpace();
    case Open::NotSpace: return !c.isSpace();
    case Open::Word: return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
    case Open::NotWord: return !(c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_'));
    }
    return true;
}

// The longest run of characters of text that o takes.
qint64 LongestRun(const Open& o, const QString& text, Qt::CaseSensitivity cs)
{
    if (o.kind == Open::Any) return text.size();
    qint64 longest = 0, run = 0;
    for (const QChar c : text) {
        run = Takes(o, c, cs) ? run + 1 : 0;
        longest = qMax(longest, run);
    }
    return longest;
}

// The steps of trying a pattern at each place of a text of n characters,
// each try reaching at most `reach` characters (and not past the end).
qint64 TriesWork(qint64 n, qint64 reach)
{
    if (reach >= n) return Sum(n, Product(n, n + 1) / 2);
    return Sum(n, Product(n, reach) - Product(reach, reach - 1) / 2);
}

struct Search {
    Shape shape;
    std::vector<Open> opens;
    Qt::CaseSensitivity cs;

    explicit Search(const QRegExp& rx) : cs(rx.caseSensitivity())
    {
        shape = ShapeOf(rx.pattern(), rx.patternSyntax(), &opens);
        Require(shape.states <= kPatternStates);
    }
    // How far one try may run in text: first as if every open repetition
    // took all of it, then, only if that is too far, by its runs.
    qint64 Work(const QString& text, bool everyPlace) const
    {
        const qint64 n = text.size();
        qint64 reach = shape.longest;
        for (const Open& o : opens) reach = Sum(reach, Product(o.times, n));
        auto work = [&] { return everyPlace ? TriesWork(n, reach) : Sum(n, qMin(n, reach)); };
        if (work() <= kMatchWork || opens.empty()) return work();
        reach = shape.longest;
        for (const Open& o : opens) reach = Sum(reach, Product(o.times, LongestRun(o, text, cs)));
        return work();
    }
};

}  // namespace

const QString& Pattern(const QString& p, int syntax)
{
    std::vector<Open> opens;
    Require(ShapeOf(p, syntax, &opens).states <= kPatternStates);
    return p;
}

void PatternReplacement(qint64 n, const QRegExp& rx, const QString& after)
{
    qint64 literal = 0, references = 0;
    for (int at = 0; at < after.size(); ++at) {
        if (after.at(at) == QLatin1Char('\\') && at + 1 < after.size() && after.at(at + 1).isDigit()) {
            ++references;
            ++at;
        } else {
            ++literal;
        }
    }
    const qint64 shortest = Search(rx).shape.shortest;
    const qint64 places = n / (shortest > 0 ? shortest : 1) + 1;
    const qint64 longest = Sum(Sum(n, Product(places, literal)), Product(references, n));
    GrownText(n, longest);
    const qint64 copies = references > 0 ? places : places / 2047 + 1;
    Require(Product(copies, qMax(n, longest)) <= kTextCopies);
}

void SplitParts(const QString& text, const QString& sep)
{
    Require(text.count(sep, Qt::CaseInsensitive) < kBlocksMade);
}

void SplitParts(const QString& text, const QChar& sep)
{
    Require(text.count(sep, Qt::CaseInsensitive) < kBlocksMade);
}

void SplitParts(const QByteArray& text, char sep)
{
    Require(text.count(sep) < kBlocksMade);
}

void SplitParts(qint64 n, const QRegExp& rx)
{
    const qint64 shortest = Search(rx).shape.shortest;
    Require(n / (shortest > 0 ? shortest : 1) + 1 < kBlocksMade);
}

const QRegExp& Searched(const QRegExp& rx, const QString& text, bool everyPlace)
{
    Require(Search(rx).Work(text, everyPlace) <= kMatchWork);
    return rx;
}

const QRegExp& Searched(const QRegExp& rx, const QStringList& texts)
{
    const Search search(rx);
    qint64 work = 0;
    for (const QString& text : texts) {
        work = Sum(work, search.Work(text, true));
        Require(work <= kMatchWork);
    }
    return rx;
}

void Normalized(const QString& text, int mode)
{
    Require(mode >= QString::NormalizationForm_D && mode <= QString::NormalizationForm_KC);
    const bool compatibility = mode >= QString::NormalizationForm_KD;
    const qint64 n = text.size();
    qint64 reworked = 0;  // characters Qt decomposes or composes, each moving the rest
    qint64 length = n;    // once decomposed
    qint64 swaps = 0;     // at most each mark past every one before it in its run
    qint64 run = 0;
    uchar last = 0;
    bool ordered = true;
    for (qint64 i = 0; i < n; ++i) {
        uint uc = text.at(int(i)).unicode();
        if (uc < 0x80) {
            run = 0;
            last = 0;
            continue;
        }
        if (QChar::isHighSurrogate(uc) && i + 1 < n && text.at(int(i) + 1).isLowSurrogate())
            uc = QChar::surrogateToUcs4(ushort(uc), text.at(int(++i)).unicode());
        const QUnicodeTables::Properties* p = QUnicodeTables::properties(uc);
        qint64 marks = p->combiningClass ? 1 : 0;
        bool starter = !p->combiningClass;
        if ((p->nfQuickCheck >> (mode << 1)) & 0x03) {
            qint64 k = 1;
            const QChar::Decomposition tag = QChar::decompositionTag(uc);
            if (tag != QChar::NoDecomposition && (compatibility || tag == QChar::Canonical)) {
                const QString d = QChar::decomposition(uc);
                k = d.size();
                starter = !d.isEmpty() && !QChar::combiningClass(d.at(0).unicode());
                marks = k - (starter ? 1 : 0);
            }
            reworked = Sum(reworked, k);
            length += k - 1;
            Require(length <= kTextElements && Product(reworked, length) <= kTextCopies);
        }
        if (p->combiningClass && p->combiningClass < last)
            ordered = false;
        last = p->combiningClass;
        run = starter ? marks : run + marks;
        swaps = Sum(swaps, Product(run, marks));
    }
    Require((reworked == 0 && ordered) || (swaps <= kMatchWork && Product(reworked, length) <= kTextCopies));
}

}  // namespace kvqt::members
