/*
 * Turns a failed guard into a thrown Refusal, and a caught Refusal into an HRESULT plus the
 * thread's COM error information. Guard sites form a per-thread chain, and Refuse reads the member
 * and rule from its innermost link, so a site must be open before its guards run. The bound and
 * range refusals write their numbers through Figure and then end in Refuse. A guard can also leave
 * a search answer on the open site, which FoundAt takes for the member's body.
 */
#include "Refusal.h"

#include <QtCore/QRegExp>

#include <oleauto.h>

#include <cmath>

namespace kvqt::members {

namespace {

thread_local const GuardSite* t_site = nullptr;

}  // namespace

// m_outer takes the old head before the body overwrites it. The destructor puts it back, so sites
// must close in reverse order of opening on the thread that opened them.
GuardSite::GuardSite(const char* member) noexcept : m_member(member), m_outer(t_site) { t_site = this; }

GuardSite::~GuardSite() { t_site = m_outer; }

SearchAnswer* GuardSite::Answer() noexcept { return t_site ? &t_site->m_answer : nullptr; }

bool FoundAt(int* at)
{
    SearchAnswer* slot = GuardSite::Answer();
    if (!slot || slot->kind == SearchAnswer::None) return false;
    // Copied and cleared before use, so a second search in the same body finds nothing left and
    // runs by itself.
    const SearchAnswer a = *slot;
    *slot = SearchAnswer{};
    if (a.kind == SearchAnswer::Place) {
        *at = a.at;
        return true;
    }
    // Run again from the place found, the pattern matches there at once and
    // records that match; anything else and the body's own call answers.
    // The caret mode as the script gave it, handed to Qt as it is (Qt reads any value).
    const int found = a.kind == SearchAnswer::FirstMatch
                          ? a.rx->indexIn(*a.text, a.at, QRegExp::CaretMode(a.caret))
                          : a.rx->lastIndexIn(*a.text, a.at, QRegExp::CaretMode(a.caret));
    *at = found;
    // On false *at may already be overwritten, so a caller must not read it then.
    return found == a.at;
}

void Refuse(HRESULT hr, const QString& what)
{
    Refusal refusal{hr, what, QString()};
    const GuardSite* site = t_site;
    // Without a named member the refusal carries the bare words, and the rule is left out too.
    if (site && site->member()) {
        refusal.member = QString::fromLatin1(site->member());
        QString why = refusal.member + QLatin1String(": ");
        why += what.isEmpty() ? QStringLiteral("refused") : what;
        if (site->rule()) why += QLatin1String(" (rule ") + QString::fromLatin1(site->rule()) + QLatin1Char(')');
        refusal.why = why;
    }
    throw refusal;
}

QString Figure(double v)
{
    if (!std::isfinite(v)) return QString::number(v);
    const double a = std::fabs(v);
    int e = 0;
    // frexp gives exactly 0.5 only for a power of two: 1024 is 0.5 * 2^11, so e - 1 writes 2^10.
    if (a >= 1024 && std::frexp(a, &e) == 0.5) return QString(v < 0 ? "-2^%1" : "2^%1").arg(e - 1);
    if (a >= 1023 && std::frexp(a + 1, &e) == 0.5) return QString(v < 0 ? "-(2^%1-1)" : "2^%1-1").arg(e - 1);
    if (a < 1e7 && v == std::floor(v)) return QString::number(qint64(v));
    // "e+0" goes first: 3.4e+09 becomes 3.4e9, where replacing "e+" first would leave 3.4e09.
    return QString::number(v, 'g', 2).replace(QLatin1String("e+0"), QLatin1String("e")).replace(QLatin1String("e+"),
                                                                                                  QLatin1String("e"));
}

namespace {

// For example "width", 5000 and 4096 with no unit and the verb of RefuseFigure read "width 5000
// passes the 2^12 limit".
[[noreturn]] void RefuseBound(double figure, double limit, const char* what, const char* unit, const char* verb)
{
    QString text = QString::fromLatin1(what) + QLatin1Char(' ') + Figure(figure);
    if (unit) text += QLatin1Char(' ') + QString::fromLatin1(unit);
    Refuse(E_INVALIDARG, text + QLatin1String(verb) + Figure(limit) + QLatin1String(" limit"));
}

}  // namespace

void RefuseFigure(double figure, double limit, const char* what, const char* unit)
{
    RefuseBound(figure, limit, what, unit, " passes the ");
}

void RefuseReached(double figure, double limit, const char* what, const char* unit)
{
    RefuseBound(figure, limit, what, unit, " reaches the ");
}

void RefuseShort(double figure, double limit, const char* what, const char* unit)
{
    RefuseBound(figure, limit, what, unit, " falls below the ");
}

void RefuseOutside(double v, double lo, double hi, const char* what)
{
    Refuse(E_INVALIDARG, QString::fromLatin1(what) + QLatin1Char(' ') + Figure(v) + QLatin1String(" is outside ") +
                             Figure(lo) + QLatin1String(" to ") + Figure(hi));
}

void RefuseIndex(qint64 i, qint64 size)
{
    Refuse(E_INVALIDARG, QStringLiteral("index %1 is outside the %2 there are").arg(i).arg(size));
}

HRESULT Refused(const Refusal& refusal) noexcept
{
    ICreateErrorInfo* made = nullptr;
    IErrorInfo* info = nullptr;
    if (!refusal.why.isEmpty() && SUCCEEDED(CreateErrorInfo(&made))) {
        auto text = [](const QString& s) { return reinterpret_cast<LPOLESTR>(const_cast<ushort*>(s.utf16())); };
        made->SetDescription(text(refusal.why));
        if (!refusal.member.isEmpty()) made->SetSource(text(refusal.member));
        // info holds a reference of its own, so made can be released at once; it stays null if
        // there are no words or creation failed.
        made->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
        made->Release();
    }
    // None at all clears what an earlier failure left for nobody.
    SetErrorInfo(0, info);
    if (info) info->Release();
    return refusal.hr;
}

}  // namespace kvqt::members
