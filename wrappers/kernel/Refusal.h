// A call refused before Qt runs, and why: what every guard throws
// (wrappers/guards) and the call machinery catches (MemberCall.h), turning it
// into the member's HRESULT and its error information (the caller's EXCEPINFO
// through ITypeInfo::Invoke). The words name the member and the rule that
// refused it (the guard site a made member's body opens) and what was wrong:
// where the guard bounds a figure, the figure and the limit it passed (AtMost).
#pragma once

#include <windows.h>

#include <QtCore/QString>

namespace kvqt::members {

struct Refusal {
    HRESULT hr;
    QString why;     // "<member>: <what passed its limit>; <rule>", as far as known
    QString member;  // the refusing member, where a guard site names it
};

// The member and rule whose guards run on this thread now. A made member's
// body opens one before its guards and names each guard's rule in turn; its
// guards may leave a search's answer for the body (SearchAnswers.h).
class GuardSite
{
public:
    // member null: none, where a site further out must not name this call.
    explicit GuardSite(const char* member) noexcept;
    ~GuardSite();
    GuardSite(const GuardSite&) = delete;
    GuardSite& operator=(const GuardSite&) = delete;
    // The rule the next guard statements apply: "<where> <kind>: <guard>".
    void Rule(const char* rule) noexcept { m_rule = rule; }

    const char* member() const noexcept { return m_member; }
    const char* rule() const noexcept { return m_rule; }
    // The number of the innermost site open on this thread (0: none): each
    // site opened has one of its own, so nothing left under one site is
    // read under another.
    static quint64 Innermost() noexcept;

private:
    const char* m_member;
    const char* m_rule = nullptr;
    const GuardSite* m_outer;
    quint64 m_number;
};

// Refuses the call: hr, with what passed (empty: the rule alone says why).
[[noreturn]] void Refuse(HRESULT hr, const QString& what = QString());

inline void Require(bool ok, HRESULT hr = E_INVALIDARG)
{
    if (!ok) Refuse(hr);
}

// The same, saying what is wrong in plain words.
inline void Require(bool ok, const char* what)
{
    if (!ok) Refuse(E_INVALIDARG, QString::fromLatin1(what));
}
inline void Require(bool ok, HRESULT hr, const char* what)
{
    if (!ok) Refuse(hr, QString::fromLatin1(what));
}

// A figure a guard bounds: refused (E_INVALIDARG) past limit, the refusal
// naming both ("<what> 3.4e9 <unit> passes the 2^25 limit"); else the figure.
[[noreturn]] void RefuseFigure(double figure, double limit, const char* what, const char* unit);
inline double AtMost(double figure, double limit, const char* what, const char* unit = nullptr)
{
    if (!(figure <= limit)) RefuseFigure(figure, limit, what, unit);
    return figure;
}
// A value outside lo to hi, refused (E_INVALIDARG) as "<what> v is outside
// lo to hi"; else the value.
[[noreturn]] void RefuseOutside(double v, double lo, double hi, const char* what);
inline double Between(double v, double lo, double hi, const char* what)
{
    if (!(v >= lo && v <= hi)) RefuseOutside(v, lo, hi, what);
    return v;
}
// The same for a figure that must stay below its limit ("... reaches the <limit> limit").
[[noreturn]] void RefuseReached(double figure, double limit, const char* what, const char* unit);
inline double Below(double figure, double limit, const char* what, const char* unit = nullptr)
{
    if (!(figure < limit)) RefuseReached(figure, limit, what, unit);
    return figure;
}
// The same for a figure that must reach its limit ("... falls below the <limit> limit").
[[noreturn]] void RefuseShort(double figure, double limit, const char* what, const char* unit);
inline double AtLeast(double figure, double limit, const char* what, const char* unit = nullptr)
{
    if (!(figure >= limit)) RefuseShort(figure, limit, what, unit);
    return figure;
}
// An index outside the size elements there are (E_INVALIDARG).
[[noreturn]] void RefuseIndex(qint64 i, qint64 size);

// A figure or limit as a refusal writes it: a power of two from 2^10 as one
// (one less: 2^31-1), whole numbers below 10^7 whole, others to two digits (3.4e9).
QString Figure(double v);

// A refusal that ended a member on this thread: its HRESULT, its words set
// as this thread's error information for the caller.
HRESULT Refused(const Refusal& refusal) noexcept;

// A member's call begins: the calling thread's error information is cleared,
// so that what an earlier call left (a refusal nobody took, a caller passing
// no EXCEPINFO) is never read as this call's. Each door of MemberCall.h opens
// with it; only this call's failure sets it again.
void BeginCall() noexcept;

}  // namespace kvqt::members
