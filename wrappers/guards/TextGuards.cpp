// Guards of long texts: the states Qt compiles a pattern into and the work of
// its searches (TextGuards.h).
#include "TextGuards.h"

#include "BudgetGuards.h"
#include "NumberGuards.h"
#include "PointerGuards.h"
#include "SearchAnswers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QByteArrayMatcher>
#include <QtCore/QRegExp>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringMatcher>
#include <QtCore/QThread>
#include <QtCore/QVarLengthArray>
#include <QtCore/private/qunicodetables_p.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace kvqt::members {

namespace {

// Counts past this stand for "without end": sums and products stop there.
constexpr qint64 kEndless = qint64(1) << 40;
qint64 Sum(qint64 a, qint64 b) { return a + b > kEndless ? kEndless : a + b; }
// Multiplied wide rather than divided first (reckonings make many); the
// same figure for counts, which are never negative.
qint64 Product(qint64 a, qint64 b)
{
    if (a == 0 || b == 0) return 0;
    if (a < 0 || b < 0) return a > kEndless / b ? kEndless : a * b;
    const __int128 p = __int128(a) * b;
    return p > kEndless ? kEndless : qint64(p);
}

// The member's answer, found by Qt's own search of a part (Answered).
void Record(const SearchAnswer& answer)
{
    LeaveAnswer(answer);
}
void Unanswered() { Record(SearchAnswer{}); }

struct Range {
    ushort lo, hi;
};

// A pattern's parts as read, in the frame of the call that reads it: an
// ordinary pattern's fit without a heap block (a search's guard reads its
// pattern at every call); only a long one's go on the heap.
template <class T, int N = 16>
using Parts = QVarLengthArray<T, N>;

// The characters one atom of a pattern takes: `.`, a character, an escape
// (\d, \s, \w and their negations) or a bracket class, read as Qt reads them.
// A value without heap (a pattern may have millions of atoms): a character
// or range of its own, a class's further ranges in its reading's pool.
struct CharSet {
    enum Category : uchar { Digit = 1, NotDigit = 2, Space = 4, NotSpace = 8, Word = 16, NotWord = 32 };
    bool any = true;
    bool negative = false;
    uchar categories = 0;
    ushort lo = 1, hi = 0;  // none when lo > hi
    uint from = 0, to = 0;  // the pool's ranges [from, to)

    static CharSet Of(QChar c)
    {
        CharSet s;
        s.any = false;
        s.lo = s.hi = c.unicode();
        return s;
    }
    static CharSet Of(Category category)
    {
        CharSet s;
        s.any = false;
        s.categories = category;
        return s;
    }
    bool OwnRange() const { return lo <= hi; }
    // Small enough to be inlined where a search's every place asks it; every
    // range looked at, without a branch on the character (text decides
    // where each would go, which no prediction follows).
    bool In(QChar c, const Range* pool) const
    {
        const ushort u = c.unicode();
        bool found = (u >= lo) & (u <= hi);
        for (uint k = from; k < to; ++k) found |= (u >= pool[k].lo) & (u <= pool[k].hi);
        if (categories) found |= InCategories(c);
        return found != negative;
    }
    Q_NEVER_INLINE bool InCategories(QChar c) const
    {
        if (((categories & Digit) && c.isDigit()) || ((categories & NotDigit) && !c.isDigit()) ||
            ((categories & Space) && c.isSpace()) || ((categories & NotSpace) && !c.isSpace()))
            return true;
        if (!(categories & (Word | NotWord))) return false;
        const bool word = c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
        return ((categories & Word) && word) || ((categories & NotWord) && !word);
    }
    // Case-insensitive, Qt tries a character's lower and upper case: any of
    // its cases taken counts (as many as Qt's, or more).
    bool Takes(QChar c, Qt::CaseSensitivity cs, const Range* pool) const
    {
        const bool in = any | In(c, pool);
        if ((cs != Qt::CaseInsensitive) | in) return in;
        return In(c.toLower(), pool) || In(c.toUpper(), pool) || In(c.toCaseFolded(), pool);
    }
};

// What one character of an open repetition (x*, \d+, [a-z]{2,}) may be, and
// how many times the repetition occurs once enclosing ones are expanded.
struct Open {
    CharSet set;
    qint64 times;
};

struct Shape {
    qint64 states = 0;    // after Qt expands the repetitions
    qint64 shortest = 0;  // the fewest characters a match takes
    qint64 longest = 0;   // the most, open repetitions left out
};

// What Qt does with a pattern: its shape, open repetitions and lead, and the
// ranges of their classes. A pattern of more than kPatternStates atoms has
// more states than that (each atom makes one at least) and is refused: its
// lead and open repetitions are kept only up to there, never read.
struct Reading {
    Shape shape;
    Parts<Open, 8> opens;
    Parts<CharSet> lead;
    Parts<Range> ranges;
    bool cut = false;  // read only until its atoms passed kPatternStates: states at least shape.states

    bool Takes(const CharSet& set, QChar c, Qt::CaseSensitivity cs) const { return set.Takes(c, cs, ranges.data()); }
};

// Reads a pattern as Qt's regular-expression syntax does, for its shape:
// atoms, groups and lookaheads, classes, escapes, alternatives and
// repetitions. What it cannot tell (a back reference, an escape it does not
// know) it counts as reaching as far as anything does. Its lead: the
// characters every match starts with, one atom each (a try at a place where
// they are not ends there). One pass without recursion (a pattern may nest a
// million groups): the groups open are a stack, and each open repetition's
// count is its own times those of the groups around it, multiplied once at
// the end.
class PatternReader
{
public:
    PatternReader(const QString& p, Reading& r) : m_p(p), m_r(r) {}

    void Read()
    {
        m_groups.push_back({-1, 1});
        m_levels.push_back(Level{});
        for (;;) {
            // Past the limit the pattern is refused whatever follows: its
            // states so far are figure enough, and a pattern of millions of
            // atoms is not read on.
            if (m_atoms > kPatternStates) {
                m_r.shape = Shape{m_atoms, 0, 0};
                m_r.cut = true;
                return;
            }
            if (More() && Peek() == QLatin1Char('|') && !m_deep.empty()) {
                ++m_at;
            } else if (More() && Peek() == QLatin1Char('|')) {
                ++m_at;
                Level& l = m_levels.back();
                l.all = l.Alternatives();
                l.alternated = true;
                l.seq = Shape{};
                // Alternatives at the top: a match starts with either.
                if (m_levels.size() == 1) m_r.lead.clear();
                m_leading = false;
            } else if ((!More() || Peek() == QLatin1Char(')')) && !m_deep.empty()) {
                const qint64 inner = Sum(m_deep.back().states, 1);
                if (--m_deep.back().nested == 0) m_deep.pop_back();
                else m_deep.back().states = 0;
                if (More()) ++m_at;
                Repeated(Shape{inner, 0, 0}, CharSet(), false, false, -1, false);
            } else if (!More() || Peek() == QLatin1Char(')')) {
                const Level l = m_levels.back();
                Shape inner = l.Alternatives();
                // An unmatched ')': Qt stops there with an error; what is read is what it compiles.
                if (m_levels.size() == 1) {
                    m_r.shape = inner;
                    break;
                }
                m_levels.pop_back();
                if (More()) ++m_at;
                inner.states = Sum(inner.states, 1);
                if (l.lookahead) inner.shortest = inner.longest = 0;
                Repeated(inner, CharSet(), false, l.leading, l.group, false);
            } else if (const qint64 k = Literals()) {
                m_atoms += k;
                Add(Shape{k, k, k});
            } else {
                Atom();
            }
        }
        // Each group's count with those around it (a group comes after the one it is in).
        Parts<qint64> times(m_groups.size());
        for (int g = 0; g < m_groups.size(); ++g)
            times[g] = m_groups[g].outer < 0 ? m_groups[g].times : Product(times[m_groups[g].outer], m_groups[g].times);
        for (int k = 0; k < m_r.opens.size(); ++k) m_r.opens[k].times = Product(m_r.opens[k].times, times[m_openGroups[k]]);
    }

private:
    // A group being read (the first: the whole pattern).
    struct Level {
        Shape all;  // its alternatives before the one being read
        Shape seq;  // the one being read
        bool alternated = false;
        bool lookahead = false;
        bool leading = false;  // the group, as an atom, in the lead's place
        int group = 0;         // in m_groups
        Shape Alternatives() const
        {
            if (!alternated) return seq;
            return Shape{Sum(all.states, seq.states), qMin(all.shortest, seq.shortest), qMax(all.longest, seq.longest)};
        }
    };
    struct Group {
        int outer;
        qint64 times;  // its own quantifier's repetitions (1: none)
    };

    bool More() const { return m_at < m_p.size(); }
    QChar Peek(int ahead = 0) const { return m_at + ahead < m_p.size() ? m_p.at(m_at + ahead) : QChar(); }
    bool Keeps() const { return m_atoms <= kPatternStates; }

    void Open(const CharSet& set)
    {
        m_r.opens.push_back({set, 1});
        m_openGroups.push_back(m_levels.back().group);
    }

    // An atom read, and its repetition: its shape in the sequence being read.
    // group: the atom's own group (-1: none); reference: a back reference,
    // whose open repetition is the last.
    void Repeated(Shape atom, const CharSet& one, bool single, bool leading, int group, bool reference)
    {
        qint64 min = 1, max = 1;
        const bool quantified = Quantifier(&min, &max);
        bool kept = false;
        if (leading) {
            // The atom's first copy leads when it must be there.
            if (single && min >= 1 && Keeps()) {
                m_r.lead.push_back(one);
                kept = true;
            }
            m_leading = single && !quantified;
        }
        if (quantified) {
            // Qt makes a copy of the atom for each repetition it must count.
            const qint64 copies = max < 0 ? qMax<qint64>(min, 1) + 1 : qMax<qint64>(max, 1);
            atom.states = Product(atom.states, copies);
            const qint64 times = max < 0 ? qMax<qint64>(min, 1) : max;
            if (group >= 0) m_groups[group].times = times;
            if (reference) m_r.opens.back().times = Product(m_r.opens.back().times, times);
            atom.shortest = Product(atom.shortest, min);
            if (max < 0) {
                atom.longest = Product(atom.longest, min);
                if (Keeps()) {
                    Open(single ? one : CharSet());
                    kept = kept || single;
                }
            } else {
                atom.longest = Product(atom.longest, max);
            }
        }
        // A class kept nowhere gives its ranges back (they are the pool's last).
        if (!kept && one.to > one.from) m_r.ranges.resize(one.from);
        Add(atom);
    }

    // An atom's shape added to the sequence being read.
    void Add(const Shape& atom)
    {
        if (!m_deep.empty()) {
            m_deep.back().states = Sum(m_deep.back().states, atom.states);
            return;
        }
        Shape& seq = m_levels.back().seq;
        seq.states = Sum(seq.states, atom.states);
        seq.shortest = Sum(seq.shortest, atom.shortest);
        seq.longest = Sum(seq.longest, atom.longest);
    }

    // A run of plain characters, none repeated, read past (most of a long
    // pattern): one state and one character each. None while the lead is
    // being kept (Atom keeps it).
    qint64 Literals()
    {
        if (m_leading && m_levels.size() == 1 && m_deep.empty() && Keeps()) return 0;
        const QChar* p = m_p.constData();
        const int n = m_p.size();
        // The characters that begin something else (a NUL too), as bits of a 128-bit set.
        static constexpr quint64 kSpecial[2] = {
            (1ull << 0) | (1ull << '(') | (1ull << ')') | (1ull << '.') | (1ull << '$') |
                (1ull << '*') | (1ull << '+') | (1ull << '?'),
            (1ull << ('|' - 64)) | (1ull << ('[' - 64)) | (1ull << ('\\' - 64)) | (1ull << ('^' - 64)) |
                (1ull << ('{' - 64))};
        auto plain = [](ushort c) { return c >= 128 || !((kSpecial[c >> 6] >> (c & 63)) & 1); };
        auto repeats = [](ushort c) { return c == '*' || c == '+' || c == '?' || c == '{'; };
        int at = m_at;
        while (at < n && plain(p[at].unicode()) && !(at + 1 < n && repeats(p[at + 1].unicode()))) ++at;
        const qint64 k = at - m_at;
        m_at = at;
        return k;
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

    // The escape after a backslash (read past): a character, a category, or
    // (unknown) anything.
    CharSet Escape()
    {
        if (!More()) return CharSet();
        const QChar e = Peek();
        ++m_at;
        switch (e.unicode()) {
        case 'd': return CharSet::Of(CharSet::Digit);
        case 'D': return CharSet::Of(CharSet::NotDigit);
        case 's': return CharSet::Of(CharSet::Space);
        case 'S': return CharSet::Of(CharSet::NotSpace);
        case 'w': return CharSet::Of(CharSet::Word);
        case 'W': return CharSet::Of(CharSet::NotWord);
        case 'n': return CharSet::Of(QLatin1Char('\n'));
        case 'r': return CharSet::Of(QLatin1Char('\r'));
        case 't': return CharSet::Of(QLatin1Char('\t'));
        case 'f': return CharSet::Of(QLatin1Char('\f'));
        case 'v': return CharSet::Of(QLatin1Char('\v'));
        case 'a': return CharSet::Of(QLatin1Char('\a'));
        case 'x': {
            ushort v = 0;
            for (int k = 0; k < 4 && Peek().unicode() < 128 && std::isxdigit(Peek().unicode()); ++k, ++m_at) {
                const ushort d = Peek().unicode();
                v = ushort(v * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10));
            }
            return CharSet::Of(QChar(v));
        }
        case '0': {
            ushort v = 0;
            for (int k = 0; k < 3 && Peek() >= QLatin1Char('0') && Peek() <= QLatin1Char('7'); ++k, ++m_at)
                v = ushort(v * 8 + Peek().digitValue());
            return CharSet::Of(QChar(v));
        }
        default: return e.isLetterOrNumber() ? CharSet() : CharSet::Of(e);
        }
    }

    // One character or category of a bracket class; \b there is a backspace.
    CharSet BracketItem()
    {
        const QChar c = Peek();
        ++m_at;
        if (c != QLatin1Char('\\')) return CharSet::Of(c);
        if (Peek() != QLatin1Char('b')) return Escape();
        ++m_at;
        return CharSet::Of(QLatin1Char('\b'));
    }

    // A bracket class after its '[' (read past), as Qt's tokenizer reads it:
    // a ']' first is one of its characters, ranges a-z, escapes. Its ranges
    // go to the end of the pool.
    CharSet Bracket()
    {
        Parts<Range>& pool = m_r.ranges;
        CharSet set;
        set.any = false;
        set.from = uint(pool.size());
        auto anything = [&] {
            pool.resize(set.from);
            return CharSet();
        };
        if (Peek() == QLatin1Char('^')) {
            set.negative = true;
            ++m_at;
        }
        bool first = true;
        while (More() && (first || Peek() != QLatin1Char(']'))) {
            first = false;
            CharSet one = BracketItem();
            if (one.any) return anything();
            if (one.OwnRange() && Peek() == QLatin1Char('-') && m_at + 1 < m_p.size() &&
                m_p.at(m_at + 1) != QLatin1Char(']')) {
                ++m_at;
                const CharSet end = BracketItem();
                if (end.any) return anything();
                if (end.OwnRange()) {
                    // Either way round, as many as Qt takes or more.
                    one.lo = qMin(one.lo, end.lo);
                    one.hi = qMax(one.hi, end.hi);
                } else {
                    pool.push_back({'-', '-'});
                    one.categories |= end.categories;
                }
            }
            set.categories |= one.categories;
            if (one.OwnRange()) pool.push_back({one.lo, one.hi});
        }
        if (More()) ++m_at;
        set.to = uint(pool.size());
        return set;
    }

    // One atom, read past; a group's opening only begins one.
    void Atom()
    {
        const bool leading = m_leading && m_levels.size() == 1 && m_deep.empty();
        const QChar c = Peek();
        ++m_at;
        ++m_atoms;
        if (c == QLatin1Char('(')) {
            Level l;
            l.leading = leading;
            if (Peek() == QLatin1Char('?') && (Peek(1) == QLatin1Char('=') || Peek(1) == QLatin1Char('!') ||
                                               Peek(1) == QLatin1Char(':'))) {
                l.lookahead = Peek(1) != QLatin1Char(':');
                m_at += 2;
            }
            if (!Keeps()) {
                if (!m_deep.empty() && m_deep.back().states == 0) ++m_deep.back().nested;
                else m_deep.push_back({0, 1});
                return;
            }
            l.group = int(m_groups.size());
            m_groups.push_back({m_levels.back().group, 1});
            m_levels.push_back(l);
            return;
        }
        const Shape one{1, 1, 1}, empty{1, 0, 0};
        if (c == QLatin1Char('[')) return Repeated(one, Bracket(), true, leading, -1, false);
        if (c == QLatin1Char('^') || c == QLatin1Char('$')) return Repeated(empty, CharSet(), false, leading, -1, false);
        if (c == QLatin1Char('.')) return Repeated(one, CharSet(), true, leading, -1, false);
        if (c != QLatin1Char('\\')) return Repeated(one, CharSet::Of(c), true, leading, -1, false);
        const QChar e = Peek();
        if (e == QLatin1Char('b') || e == QLatin1Char('B')) {
            ++m_at;
            return Repeated(empty, CharSet(), false, leading, -1, false);
        }
        if (e >= QLatin1Char('1') && e <= QLatin1Char('9')) {
            // A back reference matches what its group did: as far as anything.
            while (Peek().isDigit()) ++m_at;
            if (Keeps()) Open(CharSet());
            return Repeated(empty, CharSet(), false, leading, -1, Keeps());
        }
        return Repeated(one, Escape(), true, leading, -1, false);
    }

    const QString& m_p;
    Reading& m_r;
    int m_at = 0;
    qint64 m_atoms = 0;
    bool m_leading = true;
    Parts<Level, 8> m_levels;
    Parts<Group> m_groups;
    Parts<int> m_openGroups;  // each open repetition's innermost group
    // Groups begun past kPatternStates atoms (the pattern is refused): only
    // the states of each so far; groups nested with nothing before them in
    // their own one entry (a pattern of a million '(').
    struct Deep {
        qint64 states;  // the innermost's
        qint64 nested;  // the groups, each but the innermost holding only the next
    };
    Parts<Deep, 4> m_deep;
};

// The shape of a pattern in syntax, its open repetitions and lead.
Reading ShapeOf(const QString& p, int syntax)
{
    Reading r;
    switch (syntax) {
    case QRegExp::FixedString:
        r.shape = Shape{p.size(), p.size(), p.size()};
        if (p.size() <= kPatternStates)
            for (const QChar c : p) r.lead.push_back(CharSet::Of(c));
        return r;
    case QRegExp::Wildcard:
    case QRegExp::WildcardUnix: {
        Shape& s = r.shape;
        bool leading = true;
        for (int at = 0; at < p.size(); ++at) {
            const QChar c = p.at(at);
            ++s.states;
            const bool keeps = s.states <= kPatternStates;
            if (c == QLatin1Char('*')) {
                if (keeps) r.opens.push_back({CharSet(), 1});
                leading = false;
                continue;
            }
            ++s.shortest;
            ++s.longest;
            CharSet one;  // `?` and a class: anything
            if (c == QLatin1Char('[')) {
                while (at + 1 < p.size() && p.at(at + 1) != QLatin1Char(']')) ++at;
                ++at;
            } else if (c == QLatin1Char('\\') && syntax == QRegExp::WildcardUnix) {
                ++at;
                if (at < p.size()) one = CharSet::Of(p.at(at));
            } else if (c != QLatin1Char('?')) {
                one = CharSet::Of(c);
            }
            if (leading && keeps) r.lead.push_back(one);
        }
        return r;
    }
    default: {
        // Qt reads every other value as its regular-expression syntax.
        PatternReader(p, r).Read();
        return r;
    }
    }
}

// The longest run of characters of text that o takes.
qint64 LongestRun(const Reading& r, const Open& o, const QString& text, Qt::CaseSensitivity cs)
{
    if (o.set.any) return text.size();
    qint64 longest = 0, run = 0;
    for (const QChar c : text) {
        run = r.Takes(o.set, c, cs) ? run + 1 : 0;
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

// The places of a text a reckoning counts tries at: from `start` to `last`
// (inclusive). `passed`, where given, gets the first place whose try took
// the sum past kMatchWork (none: the text's size; not walked for a pattern
// without a lead).
struct Places {
    qint64 start = 0;
    qint64 last = kEndless;
    qint64* passed = nullptr;
};

void StatesWithin(const Reading& r)
{
    AtMost(r.shape.states, kPatternStates,
           r.cut ? "the pattern's states, its repetitions expanded, at least" : "the pattern's states, its repetitions expanded,");
}

struct Search {
    Reading pattern;
    Qt::CaseSensitivity cs;

    // A case sensitivity Qt does not know (a script's) is read as Qt reads it: sensitive.
    explicit Search(const QRegExp& rx)
        : pattern(ShapeOf(rx.pattern(), rx.patternSyntax())),
          cs(rx.caseSensitivity() == Qt::CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive)
    {
        StatesWithin(pattern);
    }
    // How far one try may run where every open repetition takes all of a
    // stretch of `span` characters.
    qint64 Reach(qint64 span) const
    {
        qint64 reach = pattern.shape.longest;
        for (const Open& o : pattern.opens) reach = Sum(reach, Product(o.times, span));
        return reach;
    }
    // The steps of tries at `places` places with `beyond` characters after
    // the last, each running as far as every open repetition taking all of
    // them lets it.
    qint64 TriesAlong(qint64 places, qint64 beyond) const
    {
        const qint64 reach = Reach(places + beyond), all = TriesWork(places + beyond, reach);
        return all >= kEndless ? all : all - TriesWork(beyond, reach);
    }
    // The most places (up to `places`) whose tries, `beyond` characters
    // before the end, stay within `budget` however far each runs.
    qint64 Affordable(qint64 places, qint64 beyond, qint64 budget) const
    {
        qint64 lo = 0, hi = places;
        while (lo < hi) {
            const qint64 mid = lo + (hi - lo + 1) / 2;
            if (TriesAlong(mid, beyond) <= budget) lo = mid;
            else hi = mid - 1;
        }
        return lo;
    }
    // How far one try may run in text: first as if every open repetition
    // took all of it, then, only if that is too far, by its runs (read only
    // where that reading is itself within the bound).
    // Past `enough` only matters: a walk stops once what is left cannot
    // take it there (the work then stands for "within"); 0 counts it all.
    qint64 Work(const QString& text, bool everyPlace, qint64 enough = 0, const Places& at = {}) const
    {
        const qint64 n = text.size();
        qint64 work = Tries(text, Reach(n - at.start), everyPlace, enough, at);
        if (work <= kMatchWork || pattern.opens.empty() || Product(n, qint64(pattern.opens.size())) > kMatchWork)
            return work;
        qint64 reach = pattern.shape.longest;
        for (const Open& o : pattern.opens) reach = Sum(reach, Product(o.times, LongestRun(pattern, o, text, cs)));
        return Tries(text, reach, everyPlace, enough, at);
    }

private:
    // The tries' steps: a try at a place where the pattern's lead is not
    // ends at the first character that differs; one where it is runs on as
    // far as reach. Summed until past the bound.
    qint64 Tries(const QString& text, qint64 reach, bool everyPlace, qint64 enough, const Places& at) const
    {
        const qint64 n = text.size();
        if (at.passed) *at.passed = n;
        const Parts<CharSet>& lead = pattern.lead;
        if (!everyPlace) return Sum(n, qMin(n, reach));
        if (lead.empty()) {
            // Those from the start less those after the last (none once the first is endless).
            const qint64 all = TriesWork(n - at.start, reach);
            return all >= kEndless || at.last >= n - 1 ? all : all - TriesWork(n - at.last - 1, reach);
        }
        // No try runs past its lead and reach, nor past the end.
        const qint64 most = qMax(reach, qint64(lead.size()));
        // A lead that starts with one character, in its case: a try at a place
        // without it takes one step, and Qt's own search of the character finds
        // the next place that has it.
        const CharSet& head = lead.front();
        const bool oneCharacter = cs == Qt::CaseSensitive && !head.any && !head.negative && !head.categories &&
                                  head.from == head.to && head.lo == head.hi;
        qint64 work = 0;
        for (qint64 i = at.start; i < n && i <= at.last; ++i) {
            if ((i - at.start) % 256 == 0 && Sum(work, TriesWork(n - i, most)) <= enough) return work;
            if (oneCharacter && text.at(int(i)).unicode() != head.lo) {
                // Up to the next place with it, the next check above, or the last place.
                const qint64 stop = qMin(qMin(n, at.last + 1), i + 256 - (i - at.start) % 256);
                const qsizetype found = QStringView(text.constData() + i, stop - i).indexOf(QChar(head.lo));
                const qint64 next = found < 0 ? stop : i + found;
                if (work + (next - i) > kMatchWork) {
                    if (at.passed) *at.passed = i + (kMatchWork - work);
                    return kMatchWork + 1;
                }
                work += next - i;
                i = next - 1;
                continue;
            }
            int k = 0;
            while (k < lead.size() && i + k < n && pattern.Takes(lead[k], text.at(int(i + k)), cs)) ++k;
            work = Sum(work, k < lead.size() ? qint64(k) + 1 : qMin(reach, n - i) + 1);
            if (work > kMatchWork) {
                if (at.passed) *at.passed = i;
                break;
            }
        }
        return work;
    }
};

// Whether a match Qt finds in a leading part of a text is one in the whole:
// no atom of the pattern looks past the part's end (the end, a word boundary
// or none, a negative lookahead), in a syntax read here. `ahead`, where
// given, tells whether it has a lookahead of either kind (one pass over it).
bool PartMatchHolds(const QRegExp& rx, bool* ahead = nullptr)
{
    if (ahead) *ahead = false;
    switch (rx.patternSyntax()) {
    case QRegExp::FixedString:
    case QRegExp::Wildcard:
    case QRegExp::WildcardUnix: return true;
    case QRegExp::RegExp:
    case QRegExp::RegExp2: {
        const QString p = rx.pattern();
        const QChar* c = p.constData();
        bool holds = true;
        for (int i = 0, n = p.size(); i < n; ++i) {
            const ushort u = c[i].unicode(), next = i + 1 < n ? c[i + 1].unicode() : 0;
            if (u == '$' || (u == '\\' && (next == 'b' || next == 'B'))) holds = false;
            if (u == '(' && next == '?' && i + 2 < n && (c[i + 2] == QLatin1Char('!') || c[i + 2] == QLatin1Char('='))) {
                if (c[i + 2] == QLatin1Char('!')) holds = false;
                if (ahead) *ahead = true;
            }
        }
        return holds;
    }
    default: return false;
    }
}

// The matches Qt's split and replace find of rx in text, one after another
// (an empty one steps on a place): counted up to `enough`.
// The one character a pattern matches when it is nothing more (`;`, `\n`);
// none (null) otherwise, and where its case would make it more than one.
QChar OneCharacter(const QRegExp& rx)
{
    const QString p = rx.pattern();
    QChar c;
    if (rx.patternSyntax() == QRegExp::FixedString && p.size() == 1) {
        c = p.at(0);
    } else if (rx.patternSyntax() == QRegExp::RegExp || rx.patternSyntax() == QRegExp::RegExp2) {
        if (p.size() == 1 && !QStringLiteral("\\^$.[]|()?*+{}").contains(p.at(0))) c = p.at(0);
        static const QString escapes = QStringLiteral("n\nt\tr\rf\fv\v");
        if (p.size() == 2 && p.at(0) == QLatin1Char('\\'))
            for (int at = 0; at < escapes.size(); at += 2)
                if (escapes.at(at) == p.at(1)) c = escapes.at(at + 1);
    }
    const bool cased = c.toLower() != c || c.toUpper() != c || c.toCaseFolded() != c;
    return rx.caseSensitivity() == Qt::CaseInsensitive && cased ? QChar() : c;
}

qint64 MatchesFound(const QRegExp& rx, const QString& text, qint64 enough)
{
    // One character's matches are its places: Qt's count of it.
    const QChar one = OneCharacter(rx);
    if (!one.isNull()) return qMin(qint64(text.count(one)), enough);
    QRegExp copy(rx);
    qint64 found = 0;
    for (int at = 0; found < enough && (at = copy.indexIn(text, at)) != -1; ++found) {
        at += copy.matchedLength() > 0 ? copy.matchedLength() : 1;
        if (at > text.size()) return found + 1;
    }
    return found;
}

}  // namespace

const QString& Pattern(const QString& p, int syntax)
{
    StatesWithin(ShapeOf(p, syntax));
    return p;
}

void PatternReplacement(const QString& text, const QRegExp& rx, const QString& after)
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
    const qint64 n = text.size();
    const bool timed = TimeHoldsApplication();
    // The places Qt really replaces at (those a first try may take already
    // pass when the text could hold no more).
    auto passes = [&](qint64 places) {
        const qint64 longest = Sum(Sum(n, Product(places, literal)), Product(references, n));
        const qint64 copies = references > 0 ? places : places / 2047 + 1;
        return (longest <= n || longest <= kTextElements) && (!timed || Product(copies, qMax(n, longest)) <= kTextCopies);
    };
    if (passes(n + 1)) return;
    qint64 places = 0, enough = 1024;
    while ((places = MatchesFound(rx, text, enough)) == enough && passes(places)) enough *= 2;
    if (!passes(places)) {
        const qint64 longest = Sum(Sum(n, Product(places, literal)), Product(references, n));
        const qint64 copies = references > 0 ? places : places / 2047 + 1;
        GrownText(n, longest);
        AtMost(Product(copies, qMax(n, longest)), kTextCopies, "the replacement's copying of the text", "characters");
    }
}

namespace {

// The comparisons of Sought at every place of text, until past the bound:
// each running back from the sought text's end, or (fromStart) on from its start.
template <class E, class Same>
void Agreements(const E* text, qint64 n, const E* sought, qint64 m, Same same, bool fromStart)
{
    constexpr qint64 kFar = 16;
    if (m <= 5 || m > n) return;
    qint64 work = 0;
    for (qint64 end = m - 1; end < n; ++end) {
        // No place takes more than m + 1: once the rest cannot pass, none will.
        if (end % 256 == 0 && Sum(work, Product(n - end, m + 1)) <= kSearchWork) return;
        qint64 k = 0;
        if (fromStart)
            while (k < kFar && k < m && same(text[end - m + 1 + k], sought[k])) ++k;
        else
            while (k < kFar && k < m && same(text[end - k], sought[m - 1 - k])) ++k;
        work = Sum(work, k < kFar ? k + 1 : m);
        if (work > kSearchWork) break;
    }
    AtMost(work, kSearchWork, "the search's comparisons");
}

void Compared(const QString& text, const QString& sought, bool fromStart)
{
    // ASCII folds by its letters' one bit; only other characters need Qt's table.
    const auto same = [](QChar a, QChar b) {
        const ushort x = a.unicode(), y = b.unicode();
        if (x == y) return true;
        if ((x | y) < 128) return (x | 0x20) == (y | 0x20) && (x | 0x20) >= 'a' && (x | 0x20) <= 'z';
        return a.toCaseFolded() == b.toCaseFolded();
    };
    Agreements(text.constData(), text.size(), sought.constData(), sought.size(), same, fromStart);
}

void Compared(const QByteArray& text, const QByteArray& sought, bool fromStart)
{
    Agreements(text.constData(), text.size(), sought.constData(), sought.size(), [](char a, char b) { return a == b; },
               fromStart);
}

// Qt's own search of a QString in the case sensitivity asked (any value but
// Qt::CaseSensitive folds, as Qt reads it), or of a QByteArray.
int First(const QString& t, const QString& sought, qint64 from, Qt::CaseSensitivity cs)
{
    return t.indexOf(sought, int(from), cs);
}
int First(const QByteArray& t, const QByteArray& sought, qint64 from, Qt::CaseSensitivity)
{
    return t.indexOf(sought, int(from));
}
int Last(const QString& t, const QString& sought, qint64 from, Qt::CaseSensitivity cs)
{
    return t.lastIndexOf(sought, int(from), cs);
}
int Last(const QByteArray& t, const QByteArray& sought, qint64 from, Qt::CaseSensitivity)
{
    return t.lastIndexOf(sought, int(from));
}

// SoughtFirst and SoughtLast of a QString or a QByteArray (Qt's own search:
// `indexOf`, or `lastIndexOf`), where the time holds the application. An
// occurrence Qt finds in the part is its answer for the whole (Answered).
template <class Text>
void Occurrence(const Text& text, const Text& sought, qint64 from, bool fromEnd, int caseSensitivity)
{
    const qint64 n = text.size(), m = sought.size();
    if (m <= 5 || m > n) return;
    const Qt::CaseSensitivity cs = caseSensitivity == Qt::CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The places whose comparisons stay within the bound however the texts agree.
    const qint64 affordable = kSearchWork / m;
    if (!fromEnd) {
        const qint64 start = qMax<qint64>(0, from < 0 ? from + n : from);
        if (start + m > n || n - m + 1 - start <= affordable) return;
        // Each place of the part has room for all of the sought text: the
        // first occurrence there is the first in the whole.
        const Text part = Text::fromRawData(text.constData(), int(start + affordable + m - 1));
        const int found = First(part, sought, start, cs);
        if (found >= 0) {
            // Not where Qt would search from a place before the start.
            if (from >= -n) Record({SearchAnswer::Place, found});
            return;
        }
    } else {
        // Qt's last place: a QByteArray reads any negative one as the last there is.
        const qint64 at = from >= 0 ? from : std::is_same_v<Text, QByteArray> ? n - m : from + n;
        if (at < 0 || at > n) return;
        const qint64 last = qMin(at, n - m);  // where the sought text fits
        if (last + 1 <= affordable) return;
        // The part keeps the end: each comparison in it reads what it does in
        // the whole, but for one at the cut itself folding a character's case
        // (the second half of a pair there is folded with the first).
        const qint64 cut = last + 1 - affordable;
        const Text part = Text::fromRawData(text.constData() + cut, int(n - cut));
        const int found = Last(part, sought, last - cut, cs);
        if (found >= 0) {
            if (found > 0 || cs == Qt::CaseSensitive) Record({SearchAnswer::Place, int(cut + found)});
            return;
        }
    }
    Compared(text, sought, fromEnd);
}

}  // namespace

void Sought(const QString& text, const QString& sought)
{
    if (TimeHoldsApplication()) Compared(text, sought, false);
}

void Sought(const QByteArray& text, const QByteArray& sought)
{
    if (TimeHoldsApplication()) Compared(text, sought, false);
}

void SoughtFirst(const QString& text, const QString& sought, qint64 from, int cs)
{
    Unanswered();
    if (TimeHoldsApplication()) Occurrence(text, sought, from, false, cs);
}

void SoughtFirst(const QByteArray& text, const QByteArray& sought, qint64 from)
{
    Unanswered();
    if (TimeHoldsApplication()) Occurrence(text, sought, from, false, Qt::CaseSensitive);
}

void SoughtLast(const QString& text, const QString& sought, qint64 from, int cs)
{
    Unanswered();
    if (TimeHoldsApplication()) Occurrence(text, sought, from, true, cs);
}

void SoughtLast(const QByteArray& text, const QByteArray& sought, qint64 from)
{
    Unanswered();
    if (TimeHoldsApplication()) Occurrence(text, sought, from, true, Qt::CaseSensitive);
}

namespace {

// Qt's moves of a text of n elements as it puts `after` elements in place of
// each occurrence of `before` (next(from): the next one Qt finds at or after
// from, -1: none), `batch` at a time: growing, the rest after each batch's
// first occurrence; shrinking (shrinkMoves), after its last. Where the
// longest result and the most moves stay within their bounds nothing is
// counted. The result within kTextElements; the moves within kTextMoves
// where the work holds the application.
template <class Next>
void Replaced(qint64 n, qint64 before, qint64 after, qint64 batch, bool shrinkMoves, Next next)
{
    if (after == before || (after < before && !shrinkMoves)) return;
    const bool timed = TimeHoldsApplication();
    const qint64 most = before > 0 ? n / before : n + 1;
    if (n + Product(most, qMax<qint64>(after - before, 0)) <= kTextElements &&
        (!timed || Product((most + batch - 1) / batch, n) <= kTextMoves))
        return;
    qint64 places = 0, moves = 0, last = -1;
    for (qint64 at = next(0); at >= 0; at = next(before > 0 ? at + before : at + 1)) {
        if (after > before ? places % batch == 0 : places % batch == batch - 1) moves = Sum(moves, n - at - before);
        ++places;
        last = at;
    }
    if (after < before && places % batch != 0) moves = Sum(moves, n - last - before);
    GrownText(n, n + places * (after - before));
    if (timed) AtMost(moves, kTextMoves, "the replacement's moves of the text", "characters");
}

}  // namespace

void Replacement(const QString& text, const QString& before, const QString& after, int cs)
{
    if ((text.isEmpty() && !before.isEmpty()) || (before.isEmpty() && after.isEmpty())) return;
    Sought(text, before);
    // Qt's own matcher, made only where the occurrences are counted.
    std::optional<QStringMatcher> matcher;
    Replaced(text.size(), before.size(), after.size(), 1024, true, [&](qint64 from) {
        if (!matcher) matcher.emplace(before, cs == Qt::CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        return from > text.size() ? -1 : qint64(matcher->indexIn(text, int(from)));
    });
}

void Replacement(const QString& text, const QChar& before, const QString& after, int cs)
{
    // Qt removes the character (or puts one in its place) without moving the rest each time.
    if (after.size() <= 1) return;
    const Qt::CaseSensitivity sensitivity = cs == Qt::CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    Replaced(text.size(), 1, after.size(), 1024, false, [&](qint64 from) {
        return from >= text.size() ? -1 : qint64(text.indexOf(before, int(from), sensitivity));
    });
}

void Replacement(const QByteArray& text, const QByteArray& before, const QByteArray& after)
{
    if (text.isNull()) return;
    Sought(text, before);
    std::optional<QByteArrayMatcher> matcher;
    Replaced(text.size(), before.size(), after.size(), 4095, false, [&](qint64 from) {
        if (!matcher) matcher.emplace(before);
        return from > text.size() ? -1 : qint64(matcher->indexIn(text, int(from)));
    });
}

QByteArray AsBytes(const QString& t) { return t.toUtf8(); }

QByteArray AsBytes(const unsigned char* t)
{
    const char* chars = Chars(t);
    return chars ? QByteArray(chars) : QByteArray();
}

QByteArray AsBytes(unsigned char c) { return QByteArray(1, char(c)); }

namespace {

// The length of Qt's result of t.arg with one argument: at each place of
// the lowest number (%N or %NN, N any digit; %L: the locale's form) the
// argument's text (plain or localized elements), padded to the field width.
// None: Qt gives t back.
qint64 OneArgResult(const QString& t, qint64 plain, qint64 localized, qint64 fieldWidth)
{
    const QChar* c = t.constData();
    const QChar* const end = c + t.size();
    int lowest = INT_MAX;
    qint64 places = 0, local = 0, escapes = 0;
    while (c != end) {
        while (c != end && c->unicode() != '%') ++c;
        if (c == end) break;
        const QChar* const start = c;
        if (++c == end) break;
        const bool isLocal = c->unicode() == 'L';
        if (isLocal && ++c == end) break;
        int number = c->digitValue();
        if (number == -1) continue;
        if (++c != end && c->digitValue() != -1) number = 10 * number + (c++)->digitValue();
        if (number > lowest) continue;
        if (number < lowest) lowest = number, places = local = escapes = 0;
        ++places;
        local += isLocal;
        escapes += c - start;
    }
    // No place: Qt gives t back and warns, quoting t whole (0.85 s for 2^24
    // characters) where the work holds the application.
    if (places == 0) {
        if (TimeHoldsApplication())
            AtMost(t.size(), kWidgetText, "the text with no place for the argument, which Qt's warning quotes whole",
                   "characters");
        return t.size();
    }
    const qint64 width = qAbs(fieldWidth);
    return t.size() - escapes + (places - local) * qMax(width, plain) + local * qMax(width, localized);
}

// The places of one number in Qt's parts of a pattern for several arguments.
struct ArgPlaces {
    qint64 count = 0;
    qint64 elements = 0;  // of the place markers themselves
};

void ArgWithin(qint64 length) { AtMost(length, kTextElements, "the text arg makes", "characters"); }

// A number's plain and localized texts as Qt makes them, unpadded.
template <class... A>
void NumberArg(const QString& t, int fieldWidth, const A&... a)
{
    ArgWithin(
        OneArgResult(t, QStringLiteral("%1").arg(a...).size(), QStringLiteral("%L1").arg(a...).size(), fieldWidth));
}

}  // namespace

void ArgResult(const QString& t, const QString& a, int fieldWidth, const QChar&)
{
    ArgWithin(OneArgResult(t, a.size(), a.size(), fieldWidth));
}

void ArgResult(const QString& t, const QChar&, int fieldWidth, const QChar&)
{
    ArgWithin(OneArgResult(t, 1, 1, fieldWidth));
}

void ArgResult(const QString& t, qlonglong a, int fieldWidth, int base, const QChar&)
{
    if (ValidFormatBase(base)) NumberArg(t, fieldWidth, a, 0, base);
}

void ArgResult(const QString& t, qulonglong a, int fieldWidth, int base, const QChar&)
{
    if (ValidFormatBase(base)) NumberArg(t, fieldWidth, a, 0, base);
}

void ArgResult(const QString& t, double a, int fieldWidth, unsigned char format, int precision, const QChar&)
{
    if (ValidPrecision(precision)) NumberArg(t, fieldWidth, a, 0, char(format), precision);
}

void ArgResult(const QString& t, const QString* const* texts, int count)
{
    // Qt's place markers: %N or %LN, N one or more ASCII digits (summed in an
    // int, as Qt sums them) up to 999, never at the last character. The
    // arguments go in order to the lowest numbers there are.
    ArgPlaces numbers[1000];
    const QChar* uc = t.constData();
    const qint64 n = t.size();
    for (qint64 i = 0; i < n - 1;) {
        qint64 j = i + 1;
        if (uc[i].unicode() != '%') {
            ++i;
            continue;
        }
        if (j < n && uc[j].unicode() == 'L') ++j;
        if (j < n && uint(uc[j].unicode() - '0') < 10) {
            uint number = uc[j++].unicode() - '0';
            while (j < n && uint(uc[j].unicode() - '0') < 10) number = number * 10 + (uc[j++].unicode() - '0');
            if (int(number) <= 999) {
                if (int(number) >= 0) ++numbers[number].count, numbers[number].elements += j - i;
                i = j;
                continue;
            }
        }
        ++i;
    }
    qint64 length = n;
    for (int number = 0, k = 0; number < 1000 && k < count; ++number) {
        if (!numbers[number].count) continue;
        length += numbers[number].count * texts[k++]->size() - numbers[number].elements;
    }
    ArgWithin(length);
}

bool TimeHoldsApplication() noexcept
{
    // A thread Qt did not start (one it adopted when it first met it) is a
    // host's: the application's threads are its GUI thread and the QThreads
    // it runs. Qt exports no word for adopted; its class tells.
    const QCoreApplication* app = QCoreApplication::instance();
    const QThread* here = QThread::currentThread();
    if (!app || app->thread() == here) return true;
    return std::strcmp(typeid(*here).name(), "14QAdoptedThread") != 0;
}

void SectionParts(const QString& text, const QString& sep)
{
    Budget(text.count(sep, Qt::CaseInsensitive) + 1, 16);
}

void SectionParts(const QString& text, const QRegExp& rx)
{
    // Counted only where the pattern's shortest match leaves room for enough to pass.
    constexpr qint64 kChunk = 24;
    const qint64 shortest = Search(rx).pattern.shape.shortest;
    const qint64 most = kMemoryBudget / kChunk;
    if (text.size() / (shortest > 0 ? shortest : 1) + 1 < most) return;
    Budget(MatchesFound(rx, text, most + 1), kChunk);
}

void Joined(const QStringList& list, qint64 sep)
{
    qint64 n = list.isEmpty() ? 0 : Product(sep, list.size() - 1);
    for (const QString& t : list) n = Sum(n, t.size());
    GrownText(0, n);
}

void SplitParts(const QString& text, const QString& sep)
{
    AtMost(text.count(sep, Qt::CaseInsensitive) + 1, kBlocksMade, "the split's parts");
}

void SplitParts(const QString& text, const QChar& sep)
{
    AtMost(text.count(sep, Qt::CaseInsensitive) + 1, kBlocksMade, "the split's parts");
}

void SplitParts(const QByteArray& text, char sep)
{
    AtMost(text.count(sep) + 1, kBlocksMade, "the split's parts");
}

void SplitParts(const QString& text, const QRegExp& rx)
{
    // Counted only where the pattern's shortest match leaves room for that many.
    const qint64 shortest = Search(rx).pattern.shape.shortest;
    if (text.size() / (shortest > 0 ? shortest : 1) + 1 < kBlocksMade) return;
    Below(MatchesFound(rx, text, kBlocksMade), kBlocksMade, "the split's parts (the pattern's matches)");
}

struct PatternSearch : Search {
    using Search::Search;
};

PatternSteps::PatternSteps(const QRegExp& rx) : m_search(new PatternSearch(rx)) {}
PatternSteps::~PatternSteps() { delete m_search; }
qint64 PatternSteps::In(const QString& text, bool everyPlace) const { return m_search->Work(text, everyPlace); }

const QRegExp& Searched(const QRegExp& rx, const QString& text, bool everyPlace)
{
    const Search search(rx);
    if (TimeHoldsApplication())
        AtMost(search.Work(text, everyPlace, kMatchWork), kMatchWork, "the pattern's match work", "steps");
    return rx;
}

namespace {

// Whether Qt's first match in the text's first `end` characters, at
// `first`, is its first in the whole from `at`, and the same match: no try
// from `at` to `first` reads as far as the part's end. A try that read up to
// a place read all from `first` to there: at most the pattern's longest match
// and, for each open repetition, runs of the characters it takes, none longer
// than the longest of those there. A pattern that looks past what it matches
// (a lookahead; `$` and word boundaries are not searched in a part at all)
// is not told.
bool FirstHolds(const Search& search, bool ahead, const QString& text, qint64 first, qint64 end)
{
    const Reading& r = search.pattern;
    if (ahead) return false;
    for (const Open& o : r.opens)
        if (o.set.any) return false;
    // The characters from `first` up to `window`, each open repetition's runs
    // there carried on as the window grows: none of the tries reaches the
    // window's end where what they may read from `first` stops short of it.
    struct Runs {
        qint64 run = 0, longest = 0;
    };
    Parts<Runs, 8> runs(r.opens.size());
    const QChar* p = text.constData();
    qint64 read = first, window = qMin(end, Sum(first, r.shape.longest) + 1);
    for (;;) {
        qint64 reach = r.shape.longest;
        for (int k = 0; k < r.opens.size(); ++k) {
            const CharSet set = r.opens[k].set;
            qint64 run = runs[k].run, longest = runs[k].longest;
            for (qint64 i = read; i < window; ++i) {
                run = (run + 1) * r.Takes(set, p[i], search.cs);
                longest = qMax(longest, run);
            }
            runs[k] = {run, longest};
            reach = Sum(reach, Product(r.opens[k].times, longest));
        }
        read = window;
        if (Sum(first, reach) < window) return true;
        if (window >= end) return false;
        window = qMin(end, Sum(first, Product(2, reach + 1)));
    }
}

// A search for one match, the first from place `from` on or (fromEnd) the last
// from `from` back (Qt's lastIndexIn tries each place there, last first, each
// running forwards), ends where Qt finds it: its tries counted up to there.
// Qt's own search of the part where the search begins (the leading part of
// the text, or the trailing one that keeps its end) whose tries stay within a
// sixteenth of the bound tells where that match is, if it lies there.
const QRegExp& SearchedOne(const QRegExp& rx, const QString& text, qint64 from, int caret, bool fromEnd)
{
    Unanswered();
    const Search search(rx);
    if (!TimeHoldsApplication()) return rx;
    const qint64 n = text.size(), at = from < 0 ? from + n : from;
    if (at < 0 || at > n) return rx;  // outside the text Qt searches nowhere
    // The places Qt tries: from `at` to the end, or from the start to `at`.
    const qint64 places = fromEnd ? qMin(at + 1, n) : n - at, beyond = fromEnd ? n - places : 0;
    if (search.TriesAlong(places, beyond) <= kMatchWork) return rx;
    // As Qt reads the caret mode: any other value matches no caret.
    const QRegExp::CaretMode mode = caret == QRegExp::CaretAtZero     ? QRegExp::CaretAtZero
                                    : caret == QRegExp::CaretAtOffset ? QRegExp::CaretAtOffset
                                                                      : QRegExp::CaretWontMatch;
    const qint64 part = search.Affordable(places, beyond, kMatchWork / 16);
    qint64 work = 0;
    if (fromEnd) {
        // The part keeps the end, so a try there reaches what it does in the
        // whole, within the part's bound; only one at the cut itself may
        // differ (a caret or a word boundary looks before it): not taken.
        // (The whole's tries passed the bound: the cut is past the start.)
        const qint64 cut = places - part;
        QRegExp copy(rx);
        const int found = copy.lastIndexIn(QString::fromRawData(text.constData() + cut, int(n - cut)), int(at - cut), mode);
        if (found > 0) {
            // Qt's tries from `at` back to there read what they do in the part.
            Record({SearchAnswer::LastMatch, int(cut + found), int(mode), &rx, &text});
            return rx;
        }
        work = search.Work(text, true, kMatchWork, {0, at});
    } else {
        bool ahead = false;
        const bool partHolds = PartMatchHolds(rx, &ahead);
        // Qt's own search of the text's first `end` characters: the first match there (-1: none).
        const auto firstIn = [&](qint64 end) {
            QRegExp copy(rx);
            return copy.indexIn(QString::fromRawData(text.constData(), int(end)), int(at), mode);
        };
        // The member's answer where the part's first match is the whole's:
        // searched again from there (a caret at the offset is before it).
        const auto answer = [&](qint64 first, qint64 end) {
            if (!FirstHolds(search, ahead, text, first, end)) return false;
            const int again = first > at && mode == QRegExp::CaretAtOffset ? QRegExp::CaretWontMatch : mode;
            Record({SearchAnswer::FirstMatch, int(first), again, &rx, &text});
            return true;
        };
        // A match found in the part: the tries up to it, which in the whole
        // may run past the part's end; where none does, they are the ones Qt
        // just made in the part, and the member makes none but the last again.
        if (partHolds) {
            const int first = firstIn(at + part);
            if (first >= 0 && (answer(first, at + part) || search.Work(text, true, kMatchWork, {at, first}) <= kMatchWork))
                return rx;
        }
        // The places before the one whose try passed the bound: Qt's search of
        // them stays within it, and a match found there ends its search of the whole.
        qint64 passed = n;
        work = search.Work(text, true, kMatchWork, {at, kEndless, &passed});
        if (partHolds && passed > at && passed < n) {
            const int first = firstIn(passed);
            if (first >= 0) {
                (void)answer(first, passed);
                return rx;
            }
        }
    }
    if (work > kMatchWork) RefuseFigure(double(work), double(kMatchWork), "the pattern's match work", "steps");
    return rx;
}

}  // namespace

const QRegExp& SearchedFirst(const QRegExp& rx, const QString& text, qint64 from, int caret)
{
    return SearchedOne(rx, text, from, caret, false);
}

const QRegExp& SearchedLast(const QRegExp& rx, const QString& text, qint64 from, int caret)
{
    return SearchedOne(rx, text, from, caret, true);
}

const QRegExp& Searched(const QRegExp& rx, const QStringList& texts)
{
    const Search search(rx);
    if (!TimeHoldsApplication()) return rx;
    qint64 work = 0;
    for (const QString& text : texts) {
        work = Sum(work, search.Work(text, true));
        AtMost(work, kMatchWork, "the pattern's match work over the texts", "steps");
    }
    return rx;
}

void Normalized(const QString& text, int mode)
{
    Require(mode >= QString::NormalizationForm_D && mode <= QString::NormalizationForm_KC, "the mode is none of Qt's four normalization forms");
    const bool compatibility = mode >= QString::NormalizationForm_KD;
    const bool timed = TimeHoldsApplication();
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
            AtMost(length, kTextElements, "the decomposed text's length", "characters");
            if (timed) AtMost(Product(reworked, length), kTextCopies, "the normalization's moves", "characters");
        }
        if (p->combiningClass && p->combiningClass < last)
            ordered = false;
        last = p->combiningClass;
        run = starter ? marks : run + marks;
        swaps = Sum(swaps, Product(run, marks));
    }
    if ((reworked == 0 && ordered) || !timed) return;
    AtMost(swaps, kMatchWork, "the normalization's mark swaps");
    AtMost(Product(reworked, length), kTextCopies, "the normalization's moves", "characters");
}

}  // namespace kvqt::members
