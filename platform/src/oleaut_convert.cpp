// VariantChangeType: the OLE Automation coercions between the scalar types, en-US
// text forms, banker's rounding of reals to integers.
#include "oleaut_internal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace winplat::oleaut;

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// The largest magnitude a DECIMAL holds in its 96 bits: 79228162514264337593543950335.
constexpr u128 kDecMax = (u128(1) << 96) - 1;
constexpr int kMaxScale = 28;

// Results up to 10^38 fit in 128 bits; n of 0 or less gives 1.
u128 Pow10(int n)
{
    u128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// ---------------------------------------------------------------- numeric values

// A scalar source reduced to one of a few exact forms.
struct Value {
    // Selects which fields below are meaningful. The 128-bit integer holds signed and unsigned
    // 64-bit sources alike without loss.
    enum Kind { Int, Real, Cy, Dec, Bool } kind;
    VARTYPE vt;        // the source type (width and signedness matter)
    i128 i = 0;        // Int: the exact value; Bool: -1 or 0 (raw); Cy: units of 1/10000
    double r = 0;      // Real
    u128 mant = 0;     // Dec: magnitude
    int scale = 0;     // Dec
    bool neg = false;  // Dec
};

DECIMAL MakeDecimal(u128 mant, int scale, bool neg)
{
    DECIMAL d{};
    d.u.s.scale = BYTE(scale);
    // Zero never carries a sign, so a negative zero is stored as plain 0.
    d.u.s.sign = neg && mant ? DECIMAL_NEG : 0;
    // The mantissa must not exceed kDecMax: this cast would silently drop higher bits.
    d.Hi32 = ULONG(mant >> 64);
    d.u2.Lo64 = uint64_t(mant);
    return d;
}

// Rounds mant / 10^scale to an integer, half to even.
u128 DecRoundToInteger(u128 mant, int scale)
{
    // Needed as a case of its own: with p = 1, half would be 0 and equal to r, and odd mantissas
    // would be rounded up.
    if (scale == 0) return mant;
    const u128 p = Pow10(scale);
    u128 q = mant / p, r = mant % p;
    const u128 half = p / 2;
    // 25 at scale 1 gives q = 2 and r = 5, a tie with an even q, so it stays 2; 35 gives q = 3 and
    // goes up to 4.
    if (r > half || (r == half && (q & 1))) ++q;
    return q;
}

double DecToDouble(const Value& v)
{
    // The mantissa has at most 29 digits; long double keeps the quotient exact enough.
    long double x = (long double)v.mant;
    x /= (long double)Pow10(v.scale);
    return double(v.neg ? -x : x);
}

// Rounds x half to even; false for NaN.
bool RoundEven(double x, double& out)
{
    if (std::isnan(x)) return false;
    out = std::nearbyint(x);  // default rounding mode: to nearest, ties to even
    return true;
}

// The exact integer a value rounds to; false when it cannot be represented at all.
bool ToInteger(const Value& v, i128& out)
{
    switch (v.kind) {
    case Value::Int:
    case Value::Bool:
        out = v.i;
        return true;
    case Value::Cy: {
        // Division truncates toward zero and r takes the sign of the value. -15000 units give q =
        // -1 and r = -5000, a tie with an odd q, so the result moves away from zero to -2.
        const i128 q = v.i / 10000, r = v.i % 10000;
        i128 res = q;
        const i128 ar = r < 0 ? -r : r;
        if (ar > 5000 || (ar == 5000 && (q & 1))) res += r < 0 ? -1 : 1;
        out = res;
        return true;
    }
    case Value::Dec: {
        const u128 m = DecRoundToInteger(v.mant, v.scale);
        out = v.neg ? -i128(m) : i128(m);
        return true;
    }
    case Value::Real: {
        double r;
        // The limit of 2^65 only keeps the cast to i128 within range and stops infinities;
        // ToIntegerVariant applies the real range of the target.
        if (!RoundEven(v.r, r) || !(std::fabs(r) < 1.8446744073709552e19 * 2)) return false;
        out = i128(r);
        return true;
    }
    }
    return false;
}

struct IntTarget {
    int bytes;
    bool isSigned;
};

// Doubles as the test for an integer type; on false, t is left as it was.
bool IntTargetOf(VARTYPE vt, IntTarget& t)
{
    switch (vt) {
    case VT_I1: t = {1, true}; return true;
    case VT_UI1: t = {1, false}; return true;
    case VT_I2: t = {2, true}; return true;
    case VT_UI2: t = {2, false}; return true;
    case VT_I4: case VT_INT: t = {4, true}; return true;
    case VT_UI4: case VT_UINT: t = {4, false}; return true;
    case VT_I8: t = {8, true}; return true;
    case VT_UI8: t = {8, false}; return true;
    default: return false;
    }
}

// Stores the low bytes of v into the VARIANT's value field.
void StoreInt(VARIANT& out, VARTYPE vt, int bytes, i128 v)
{
    out.vt = vt;
    out.llVal = 0;
    const uint64_t bits = uint64_t(v);
    // In little-endian order the first bytes of bits are its low ones, so -1 stored with 2 bytes
    // becomes FF FF. The bytes above stay zero from the line before.
    std::memcpy(&out.llVal, &bits, size_t(bytes));
}

HRESULT ToIntegerVariant(const Value& v, VARTYPE vt, VARIANT& out)
{
    IntTarget t{};
    // The result is not tested because ValueToVariant comes here only after the same lookup
    // succeeded.
    IntTargetOf(vt, t);
    IntTarget s{};
    // Between integers of one width, only the signedness changes: the bits are kept.
    // A boolean becomes -1 (all bits set) in any width.
    if (v.kind == Value::Bool ||
        (v.kind == Value::Int && IntTargetOf(v.vt, s) && s.bytes == t.bytes && s.isSigned != t.isSigned)) {
        // VT_UI2 65535 thus becomes -1 as VT_I2, while VT_I4 65535 differs in width, goes on to
        // the range check and overflows.
        StoreInt(out, vt, t.bytes, v.i);
        return S_OK;
    }
    i128 x;
    if (!ToInteger(v, x)) return DISP_E_OVERFLOW;
    const int bits = t.bytes * 8;
    // Two signed bytes give -32768 to 32767, two unsigned ones 0 to 65535. The shifts are done in
    // 128 bits because VT_UI8 shifts by 64.
    const i128 lo = t.isSigned ? -(i128(1) << (bits - 1)) : 0;
    const i128 hi = t.isSigned ? (i128(1) << (bits - 1)) - 1 : (i128(1) << bits) - 1;
    if (x < lo || x > hi) return DISP_E_OVERFLOW;
    StoreInt(out, vt, t.bytes, x);
    return S_OK;
}

double ToDouble(const Value& v)
{
    switch (v.kind) {
    case Value::Int:
    case Value::Bool: return double(v.i);
    case Value::Real: return v.r;
    case Value::Cy: return double(int64_t(v.i)) / 10000.0;
    case Value::Dec: return DecToDouble(v);
    }
    return 0;
}

HRESULT ToCurrency(const Value& v, CY& out)
{
    i128 units;
    if (v.kind == Value::Int || v.kind == Value::Bool) {
        // Currency counts ten-thousandths. Even the largest 64-bit source times 10000 fits in 128
        // bits, so the range is tested once at the end.
        units = v.i * 10000;
    } else if (v.kind == Value::Cy) {
        units = v.i;
    } else if (v.kind == Value::Dec) {
        // Exact, half away from zero.
        const u128 scaled = v.mant * 10000;
        // 123455 at scale 5 is scaled to 1234550000; dividing by 100000 gives 12345 with remainder
        // 50000, half the divisor, so q becomes 12346. Scale 0 is kept apart because half of
        // Pow10(0) is 0 and would round up each time.
        u128 q = v.scale ? scaled / Pow10(v.scale) : scaled;
        if (v.scale && scaled % Pow10(v.scale) >= Pow10(v.scale) / 2) ++q;
        // One more than INT64_MAX is let through because a negative value may reach it; the last
        // range test refuses it when positive.
        if (q > u128(INT64_MAX) + 1) return DISP_E_OVERFLOW;
        units = v.neg ? -i128(q) : i128(q);
    } else {
        // The real scaled in extended precision, half to even.
        const long double r = std::nearbyintl((long double)v.r * 10000.0L);
        // Written as a negation so that NaN fails too. The upper bound is exclusive, since 2^63
        // does not fit.
        if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L)) return DISP_E_OVERFLOW;
        units = i128(r);
    }
    if (units < INT64_MIN || units > INT64_MAX) return DISP_E_OVERFLOW;
    out.int64 = int64_t(units);
    return S_OK;
}

// A real to DECIMAL. The scale is the largest that keeps the scaled value within
// the precision of the type (2^53 for doubles, 2^24 for floats); the digits come
// from the value's text with 17 significant digits for a double, 9 for a float,
// rounded to the digits the scale keeps as OLE does; a value that has no digit
// at the largest scale is 0.
HRESULT RealToDecimal(double x, bool isFloat, DECIMAL& out)
{
    if (std::isnan(x)) return DISP_E_OVERFLOW;
    const bool neg = std::signbit(x);
    const double a = std::fabs(x);
    // This is 2^96, one above kDecMax.
    if (a >= 79228162514264337593543950336.0) return DISP_E_OVERFLOW;
    if (a == 0) {
        out = MakeDecimal(0, 0, false);
        return S_OK;
    }
    const double limit = isFloat ? 16777216.0 : 9007199254740992.0;
    const int sig = isFloat ? 9 : 17;
    // For the double 0.1 the loop ends at 16: 0.1 * 10^16 is below 2^53 but 0.1 * 10^17 is not.
    int scale = 0;
    while (scale < kMaxScale && a * std::pow(10.0, scale + 1) < limit) ++scale;

    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", sig - 1, a);
    u128 all = 0;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') all = all * 10 + unsigned(*p - '0');
    int exp10 = std::atoi(p + 1);
    // One digit less first, which may carry into the exponent; then one digit at
    // a time, each step half up, down to the digits the scale keeps.
    int digits = sig - 1;
    all = (all + 5) / 10;
    // A run of nines rounds up to one digit too many; shortening it and raising the exponent keeps
    // both the value and the digit count.
    if (all == Pow10(digits)) {
        all /= 10;
        ++exp10;
    }
    // exp10 + 1 digits stand before the point and scale more after it: 1.5 has exp10 0 and scale
    // 15, so 16 are wanted.
    const int wanted = exp10 + scale + 1;  // digits of the scaled integer
    u128 mant = 0;
    if (wanted > digits) {
        mant = u128(a);  // an integer already; exact
    } else if (wanted > 0) {
        for (; digits > wanted; --digits) all = (all + 5) / 10;
        mant = all;
    }
    // Drops only zeros after the point, as it stops at scale 0: 1.5 goes from 1500000000000000 at
    // scale 15 to 15 at scale 1.
    while (scale > 0 && mant % 10 == 0) {
        mant /= 10;
        --scale;
    }
    if (mant > kDecMax) return DISP_E_OVERFLOW;
    out = MakeDecimal(mant, mant ? scale : 0, neg);
    return S_OK;
}

HRESULT ToDecimal(const Value& v, DECIMAL& out)
{
    switch (v.kind) {
    case Value::Int:
    case Value::Bool: {
        const bool neg = v.i < 0;
        // The negation happens in 128 bits, so INT64_MIN has a positive counterpart.
        out = MakeDecimal(u128(neg ? -v.i : v.i), 0, neg);
        return S_OK;
    }
    case Value::Cy: {
        const bool neg = v.i < 0;
        // Currency units carry over unchanged with scale 4, and trailing zeros stay: 1.5 becomes
        // 15000 at scale 4.
        out = MakeDecimal(u128(neg ? -v.i : v.i), 4, neg);
        return S_OK;
    }
    case Value::Dec: out = MakeDecimal(v.mant, v.scale, v.neg); return S_OK;
    // A float was widened to double in v.r, so only v.vt still tells which precision applies.
    case Value::Real: return RealToDecimal(v.r, v.vt == VT_R4, out);
    }
    return DISP_E_TYPEMISMATCH;
}

bool IsZero(const Value& v)
{
    switch (v.kind) {
    case Value::Int:
    case Value::Bool:
    case Value::Cy: return v.i == 0;
    case Value::Dec: return v.mant == 0;
    // Negative zero equals 0 and so becomes false as a boolean; NaN does not and becomes true.
    case Value::Real: return v.r == 0.0;
    }
    return true;
}

// ---------------------------------------------------------------- text forms

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Decimal text of mant / 10^scale without trailing zeros in the fraction.
std::string ScaledText(u128 mant, int scale, bool neg)
{
    std::string digits;
    // The test comes last so that a zero mantissa still yields one digit.
    do {
        digits.insert(digits.begin(), char('0' + int(mant % 10)));
        mant /= 10;
    } while (mant);
    if (scale > 0) {
        // Pads until a digit stands before the point: 5 at scale 3 becomes "0005", and then
        // "0.005".
        if (int(digits.size()) <= scale) digits.insert(0, size_t(scale - int(digits.size()) + 1), '0');
        digits.insert(digits.size() - size_t(scale), 1, '.');
        while (digits.back() == '0') digits.pop_back();
        // A fraction of zeros leaves a bare point: 30000 at scale 4 goes from "3.0000" to "3." to
        // "3".
        if (digits.back() == '.') digits.pop_back();
    }
    if (neg && digits != "0") digits.insert(0, 1, '-');
    return digits;
}

// %G-style text with the given significant digits, rounded half away from zero
// as OLE does (printf would round an exact tie to even).
std::string RealText(double x, int digits)
{
    if (x == 0) return "0";
    if (!std::isfinite(x)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%G", x);
        return buf;
    }
    char buf[96];
    // Forty decimals are far more than the 7 or 15 digits ToText asks for, so d[digits] exists and
    // shows an exact tie as a 5.
    std::snprintf(buf, sizeof buf, "%.40e", std::fabs(x));
    std::string d;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d += *p;
    int exp10 = std::atoi(p + 1);
    std::string kept = d.substr(0, size_t(digits));
    if (d[size_t(digits)] >= '5') {
        // Carries through nines. With three digits, "999" followed by a 5 turns into "000" and i
        // reaches -1; a 1 goes in front, the last zero is dropped, and "100" stands with an
        // exponent one higher.
        int i = digits - 1;
        while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
        if (i < 0) {
            kept.insert(0, 1, '1');
            kept.pop_back();
            ++exp10;
        } else {
            ++kept[size_t(i)];
        }
    }
    while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
    std::string out = x < 0 ? "-" : "";
    // With 15 digits, 1e15 is written "1E+15" while 1e14 is still written out in full; on the
    // small side 0.0001 is the last power of ten without an exponent.
    if (exp10 < -4 || exp10 >= digits) {
        out += kept[0];
        if (kept.size() > 1) out += "." + kept.substr(1);
        std::snprintf(buf, sizeof buf, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        out += buf;
    } else if (exp10 < 0) {
        // 0.05 has exp10 -2, so one zero goes between the point and the kept digits.
        out += "0." + std::string(size_t(-exp10 - 1), '0') + kept;
    } else if (int(kept.size()) <= exp10 + 1) {
        out += kept + std::string(size_t(exp10 + 1) - kept.size(), '0');
    } else {
        // The first exp10 + 1 digits are the integer part: "1234" with exp10 1 gives "12.34".
        out += kept.substr(0, size_t(exp10 + 1)) + "." + kept.substr(size_t(exp10 + 1));
    }
    return out;
}

HRESULT ToText(const Value& v, USHORT flags, std::u16string& out)
{
    switch (v.kind) {
    case Value::Int: {
        const bool neg = v.i < 0;
        out = Widen(ScaledText(u128(neg ? -v.i : v.i), 0, neg));
        return S_OK;
    }
    case Value::Bool:
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            out = v.i ? u"True" : u"False";
        else
            out = v.i ? u"-1" : u"0";
        return S_OK;
    case Value::Cy: {
        const bool neg = v.i < 0;
        out = Widen(ScaledText(u128(neg ? -v.i : v.i), 4, neg));
        return S_OK;
    }
    case Value::Dec: out = Widen(ScaledText(v.mant, v.scale, v.neg)); return S_OK;
    case Value::Real:
        if (v.vt == VT_DATE) return DateToText(v.r, out);
        // Fewer digits than the type can carry hide the binary error: the float 0.1, widened to
        // 0.10000000149, prints as "0.1".
        out = Widen(RealText(v.r, v.vt == VT_R4 ? 7 : 15));
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

// A number in text: digits x 10^exp10, or a hexadecimal/octal literal.
struct ParsedNumber {
    bool neg = false;
    std::string digits;  // without leading zeros; empty for 0
    // The value is digits, read as an integer, times 10^exp10: "1,250.50" ends up as "12505" with
    // exp10 -1.
    long exp10 = 0;
    bool radix = false;  // &H / &O literal
    uint64_t radixValue = 0;
};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0xA0; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// en-US number text: blanks around, a sign before or after (or parentheses), a
// dollar sign, thousands commas in the integer part, a decimal point, an exponent.
HRESULT ParseNumber(const std::u16string& s, ParsedNumber& out)
{
    size_t i = 0, n = s.size();
    bool sign = false, dollar = false, paren = false;
    auto skipSpace = [&] {
        while (i < n && IsSpace(s[i])) ++i;
    };
    skipSpace();
    // Takes sign, dollar and opening parenthesis in varying order with blanks between, each at
    // most once. A sign is accepted before the parenthesis but not after it.
    for (;;) {
        if (i < n && (s[i] == u'+' || s[i] == u'-') && !sign && !paren) {
            sign = true;
            out.neg = s[i] == u'-';
        } else if (i < n && s[i] == u'$' && !dollar) {
            dollar = true;
        } else if (i < n && s[i] == u'(' && !paren) {
            paren = true;
        } else {
            break;
        }
        ++i;
        skipSpace();
    }
    if (i + 1 < n && s[i] == u'&' && (s[i + 1] == u'H' || s[i + 1] == u'h' || s[i + 1] == u'O' || s[i + 1] == u'o')) {
        const unsigned base = (s[i + 1] == u'H' || s[i + 1] == u'h') ? 16 : 8;
        i += 2;
        size_t start = i;
        u128 v = 0;
        while (i < n) {
            int d = IsDigit(s[i]) ? s[i] - u'0'
                  : (base == 16 && s[i] >= u'a' && s[i] <= u'f') ? s[i] - u'a' + 10
                  : (base == 16 && s[i] >= u'A' && s[i] <= u'F') ? s[i] - u'A' + 10
                  : -1;
            if (d < 0 || unsigned(d) >= base) break;
            v = v * base + unsigned(d);
            if (v > 0xFFFFFFFFu) return DISP_E_OVERFLOW;  // literals have at most 32 bits
            ++i;
        }
        if (i == start) return DISP_E_TYPEMISMATCH;
        skipSpace();
        if (i != n) return DISP_E_TYPEMISMATCH;
        out.radix = true;
        out.radixValue = uint64_t(v);
        return S_OK;
    }
    std::string digits;
    long exp10 = 0;
    bool any = false;
    // A comma needs a digit somewhere before it, but the grouping is not checked: "1,2,3" reads as
    // 123.
    while (i < n && (IsDigit(s[i]) || (s[i] == u',' && any))) {
        if (s[i] != u',') {
            digits += char(s[i]);
            any = true;
        }
        ++i;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        // Separators among the decimals are skipped too.
        bool afterDigit = false;
        while (i < n && (IsDigit(s[i]) || (s[i] == u',' && afterDigit))) {
            if (s[i] != u',') {
                digits += char(s[i]);
                --exp10;
                any = afterDigit = true;
            }
            ++i;
        }
    }
    // ".5" and "5." pass, but a lone "." has no digit and is refused.
    if (!any) return DISP_E_TYPEMISMATCH;
    bool exponent = false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        exponent = true;
        ++i;
        bool eneg = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) eneg = s[i++] == u'-';
        if (i >= n || !IsDigit(s[i])) return DISP_E_TYPEMISMATCH;
        long e = 0;
        while (i < n && IsDigit(s[i])) {
            // Once e has six digits it stops growing, so a long exponent cannot overflow; the most
            // it reaches is 999999. The remaining digits are still consumed.
            if (e < 100000) e = e * 10 + (s[i] - u'0');
            ++i;
        }
        exp10 += eneg ? -e : e;
    }
    skipSpace();
    bool trailingSign = false, trailingDollar = false;
    for (;;) {
        if (i < n && s[i] == u'-' && !trailingSign && !paren && !(sign && out.neg)) {
            // A trailing minus wins over a leading plus.
            trailingSign = true;
            out.neg = true;
        } else if (i < n && s[i] == u'$' && !trailingDollar) {
            trailingDollar = true;
        } else if (i < n && s[i] == u')' && paren) {
            // "(5)" means -5. Clearing paren makes a second closing parenthesis stop the loop and
            // fail the test below.
            paren = false;
            out.neg = true;
        } else {
            break;
        }
        ++i;
        skipSpace();
    }
    // Refuses leftover characters and a parenthesis that was not closed.
    if (i != n || paren) return DISP_E_TYPEMISMATCH;
    if (exponent && dollar) return DISP_E_TYPEMISMATCH;  // no exponent after a leading dollar sign
    size_t z = digits.find_first_not_of('0');
    digits = z == std::string::npos ? std::string() : digits.substr(z);
    // Moves trailing zeros into the exponent: "1500" becomes "15" with exp10 2, so ParsedToValue
    // counts significant digits only.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exp10;
    }
    out.digits = digits;
    out.exp10 = digits.empty() ? 0 : exp10;
    return S_OK;
}

// The parsed text as a Value in exact form: an integer or a decimal when it fits,
// else a real.
// The nearest double of a decimal number; false when it is beyond the doubles.
bool NearestDouble(const ParsedNumber& p, double& out)
{
    // Writing the number as an integer with an exponent, such as "15e2", avoids a decimal point,
    // which strtod reads according to the C locale. Only overflow counts as failure; a number too
    // small gives zero or a tiny value and succeeds.
    const std::string text =
        (p.neg ? "-" : "") + (p.digits.empty() ? std::string("0") : p.digits) + "e" + std::to_string(p.exp10);
    out = std::strtod(text.c_str(), nullptr);
    return !std::isinf(out);
}

HRESULT ParsedToValue(const ParsedNumber& p, Value& v)
{
    const long nd = long(p.digits.size());
    if (nd == 0) {
        v.kind = Value::Int;
        v.vt = VT_I8;
        v.i = 0;
        return S_OK;
    }
    // The sum is the number of digits before the point. With at most 29 of them m stays within 128
    // bits, and kDecMax then decides the 29-digit cases.
    if (p.exp10 >= 0 && nd + p.exp10 <= 29) {
        u128 m = 0;
        for (char c : p.digits) m = m * 10 + unsigned(c - '0');
        m *= Pow10(int(p.exp10));
        if (m <= kDecMax) {
            v.kind = Value::Dec;
            v.vt = VT_DECIMAL;
            v.mant = m;
            v.scale = 0;
            v.neg = p.neg;
            return S_OK;
        }
    }
    if (p.exp10 < 0 && nd + p.exp10 <= 29) {
        // Fractional: at most 28 decimals; the digits beyond round half to even.
        const int drop = std::max(0, int(-p.exp10) - kMaxScale);
        // For 1.5e-28 the digits are "15" and exp10 is -29: one digit is dropped and one kept, so
        // m = 1. The dropped 5 is a tie and m is odd, hence m = 2 at scale 28. A negative keep
        // means the value is too small to round up, and m stays 0.
        const int keep = int(nd) - drop;
        u128 m = 0;
        for (int k = 0; k < keep; ++k) m = m * 10 + unsigned(p.digits[size_t(k)] - '0');
        if (drop > 0 && keep >= 0) {
            const int first = p.digits[size_t(keep)] - '0';
            const bool beyond = p.digits.find_first_not_of('0', size_t(keep) + 1) != std::string::npos;
            if (first > 5 || (first == 5 && (beyond || (m & 1)))) ++m;
        }
        if (m <= kDecMax) {
            int scale = std::min(int(-p.exp10), kMaxScale);
            // Dropping digits or rounding up can bring back trailing zeros that ParseNumber had
            // removed.
            while (scale > 0 && m % 10 == 0) {
                m /= 10;
                --scale;
            }
            v.kind = Value::Dec;
            v.vt = VT_DECIMAL;
            v.mant = m;
            v.scale = m ? scale : 0;
            v.neg = p.neg;
            return S_OK;
        }
    }
    // Values that do not fit the 96-bit mantissa go on as reals, and the target's own range check
    // judges them.
    v.kind = Value::Real;
    v.vt = VT_R8;
    return NearestDouble(p, v.r) ? S_OK : DISP_E_OVERFLOW;
}

// Only s is folded, and only a to z, so word must be given in upper case.
bool EqualsNoCase(const std::u16string& s, const char16_t* word)
{
    size_t k = 0;
    for (; word[k]; ++k) {
        if (k >= s.size()) return false;
        char16_t c = s[k];
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if (c != word[k]) return false;
    }
    return k == s.size();
}

std::u16string Trimmed(const std::u16string& s)
{
    // Both ends stop where they meet, so text of nothing but blanks gives an empty string.
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// ---------------------------------------------------------------- the conversion

HRESULT Convert(const VARIANT& src, VARTYPE vt, USHORT flags, LCID lcid, VARIANT& out, int depth);

// A VARIANT that reads the referenced value of a by-reference one (owns nothing).
HRESULT Dereference(const VARIANT& src, VARIANT& view)
{
    VariantInit(&view);
    if (!(src.vt & VT_BYREF)) {
        // A bitwise copy: the view shares any string, array or object pointer with src, so it must
        // neither be cleared nor outlive src.
        std::memcpy(static_cast<void*>(&view), &src, sizeof view);
        return S_OK;
    }
    if (!src.byref) return E_INVALIDARG;
    const VARTYPE base = VARTYPE(src.vt & ~VT_BYREF);
    if (base == VT_VARIANT) {
        const VARIANT& inner = *src.pvarVal;
        // Refusing a reference to a further VARIANT here limits the recursion to one more call,
        // which may still resolve a reference to a scalar.
        if (inner.vt == (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;
        if (!IsValidVariantType(inner.vt)) return DISP_E_BADVARTYPE;
        return Dereference(inner, view);
    }
    if (base & VT_ARRAY)
        view.parray = *src.pparray;
    else if (base == VT_DECIMAL)
        view.decVal = *src.pdecVal;
    else
        std::memcpy(&view.llVal, src.byref, ElementSizeOf(base));
    // Set after the value because a DECIMAL covers the whole VARIANT, including vt.
    view.vt = base;
    return S_OK;
}

// Reduces a numeric, boolean or date source to a Value.
bool ValueOf(const VARIANT& s, Value& v)
{
    v.vt = s.vt;
    switch (s.vt) {
    // Empty counts as the number 0; Convert handles empty to text before coming here.
    case VT_EMPTY: v.kind = Value::Int; v.i = 0; return true;
    case VT_I1: v.kind = Value::Int; v.i = s.cVal; return true;
    case VT_UI1: v.kind = Value::Int; v.i = s.bVal; return true;
    case VT_I2: v.kind = Value::Int; v.i = s.iVal; return true;
    case VT_UI2: v.kind = Value::Int; v.i = s.uiVal; return true;
    case VT_I4: v.kind = Value::Int; v.i = s.lVal; return true;
    case VT_UI4: v.kind = Value::Int; v.i = s.ulVal; return true;
    case VT_INT: v.kind = Value::Int; v.i = s.intVal; return true;
    case VT_UINT: v.kind = Value::Int; v.i = s.uintVal; return true;
    case VT_I8: v.kind = Value::Int; v.i = s.llVal; return true;
    case VT_UI8: v.kind = Value::Int; v.i = s.ullVal; return true;
    case VT_R4: v.kind = Value::Real; v.r = s.fltVal; return true;
    case VT_R8: v.kind = Value::Real; v.r = s.dblVal; return true;
    case VT_DATE: v.kind = Value::Real; v.r = s.date; return true;
    case VT_CY: v.kind = Value::Cy; v.i = s.cyVal.int64; return true;
    // Kept raw, so VARIANT_TRUE stays -1 and ToIntegerVariant writes all bits set, 255 in a
    // VT_UI1.
    case VT_BOOL: v.kind = Value::Bool; v.i = s.boolVal; return true;
    case VT_DECIMAL:
        v.kind = Value::Dec;
        v.mant = (u128(s.decVal.Hi32) << 64) | s.decVal.u2.Lo64;
        v.scale = s.decVal.u.s.scale;
        v.neg = s.decVal.u.s.sign & DECIMAL_NEG;
        // A larger scale is refused, which also bounds the powers of ten computed from it later.
        return v.scale <= kMaxScale;
    default: return false;
    }
}

HRESULT ValueToVariant(const Value& v, VARTYPE vt, USHORT flags, VARIANT& out)
{
    IntTarget it;
    if (IntTargetOf(vt, it)) return ToIntegerVariant(v, vt, out);
    switch (vt) {
    case VT_R4: {
        const double d = ToDouble(v);
        // Infinities and NaN skip this test and carry over to the float; only a finite value
        // beyond its range is an overflow.
        if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
        out.vt = VT_R4;
        out.fltVal = float(d);
        return S_OK;
    }
    case VT_R8:
        out.vt = VT_R8;
        out.dblVal = ToDouble(v);
        return S_OK;
    case VT_DATE: {
        const double d = ToDouble(v);
        // Both limits are exclusive, and the negated form makes NaN fail as well.
        if (!(d > kMinDate && d < kMaxDate)) return DISP_E_OVERFLOW;
        out.vt = VT_DATE;
        out.date = d;
        return S_OK;
    }
    case VT_CY: {
        CY cy;
        HRESULT hr = ToCurrency(v, cy);
        if (FAILED(hr)) return hr;
        out.vt = VT_CY;
        out.cyVal = cy;
        return S_OK;
    }
    case VT_DECIMAL: {
        DECIMAL d;
        HRESULT hr = ToDecimal(v, d);
        if (FAILED(hr)) return hr;
        // The assignment overwrites vt with the zero from MakeDecimal, so the type has to be set
        // afterwards.
        out.decVal = d;
        out.vt = VT_DECIMAL;
        return S_OK;
    }
    case VT_BOOL:
        out.vt = VT_BOOL;
        out.boolVal = IsZero(v) ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    case VT_BSTR: {
        std::u16string text;
        HRESULT hr = ToText(v, flags, text);
        if (FAILED(hr)) return hr;
        // Ownership of the new string passes to out, and clearing that VARIANT frees it.
        BSTR b = BstrFromU16(text);
        if (!b) return E_OUTOFMEMORY;
        out.vt = VT_BSTR;
        out.bstrVal = b;
        return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT TextToVariant(BSTR text, VARTYPE vt, USHORT flags, VARIANT& out)
{
    const std::u16string s = U16FromBstr(text);
    if (vt == VT_BSTR) {
        BSTR b = BstrFromU16(s);
        if (!b) return E_OUTOFMEMORY;
        out.vt = VT_BSTR;
        out.bstrVal = b;
        return S_OK;
    }
    if (vt == VT_DATE) {
        DATE d;
        HRESULT hr = TextToDate(s, d);
        if (FAILED(hr)) return hr;
        out.vt = VT_DATE;
        out.date = d;
        return S_OK;
    }
    // Other text falls through and is read as a number, so "2" becomes true and "abc" is a type
    // mismatch.
    if (vt == VT_BOOL) {
        const std::u16string t = Trimmed(s);
        if (EqualsNoCase(t, u"TRUE") || EqualsNoCase(t, u"#TRUE#")) {
            out.vt = VT_BOOL;
            out.boolVal = VARIANT_TRUE;
            return S_OK;
        }
        if (EqualsNoCase(t, u"FALSE") || EqualsNoCase(t, u"#FALSE#")) {
            out.vt = VT_BOOL;
            out.boolVal = VARIANT_FALSE;
            return S_OK;
        }
    }
    ParsedNumber p;
    HRESULT hr = ParseNumber(s, p);
    if (FAILED(hr)) return hr;
    IntTarget it;
    if (p.radix && IntTargetOf(vt, it)) {
        // A literal fills the target's bits: &HFFFF is -1 as a 16-bit integer.
        if (it.bytes < 8 && p.radixValue >> (it.bytes * 8)) return DISP_E_OVERFLOW;
        StoreInt(out, vt, it.bytes, i128(p.radixValue));
        return S_OK;
    }
    // Integer and DECIMAL targets take the exact path through ParsedToValue: "9007199254740993"
    // keeps its last digit as VT_I8, where a double would lose it.
    Value v;
    if (p.radix) {
        // Beyond the integer types a literal is a signed 32-bit number: &HFFFFFFFF is -1.
        v.kind = Value::Int;
        v.vt = VT_I8;
        v.i = i128(int32_t(uint32_t(p.radixValue)));
    } else if (vt == VT_R4 || vt == VT_R8 || vt == VT_CY || vt == VT_BOOL) {
        // Text reaches reals, currency and booleans through the nearest double.
        v.kind = Value::Real;
        v.vt = VT_R8;
        if (!NearestDouble(p, v.r)) return DISP_E_OVERFLOW;
    } else if (FAILED(hr = ParsedToValue(p, v))) {
        return hr;
    }
    return ValueToVariant(v, vt, flags, out);
}

// The DISPID_VALUE property of an object.
HRESULT ValueProperty(IDispatch* disp, LCID lcid, VARIANT& result)
{
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VariantInit(&result);
    HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    if (FAILED(hr)) {
        // Whatever error the object reports, the caller sees a type mismatch. On success the
        // caller owns result and must clear it.
        VariantClear(&result);
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// Lets VT_VARIANT and VT_RECORD past the bad-type check, so that Convert can answer them with a
// type mismatch instead.
bool IsTargetType(VARTYPE vt)
{
    return IsPlainVariantType(vt) || vt == VT_VARIANT || vt == VT_RECORD;
}

HRESULT Convert(const VARIANT& source, VARTYPE vt, USHORT flags, LCID lcid, VARIANT& out, int depth)
{
    if (!IsValidVariantType(source.vt)) return DISP_E_BADVARTYPE;
    if (vt & VT_BYREF) return DISP_E_TYPEMISMATCH;
    if (!(vt & VT_ARRAY) && !IsTargetType(vt)) return DISP_E_BADVARTYPE;

    // Only borrows from source, so no path below clears it.
    VARIANT s;
    HRESULT hr = Dereference(source, s);
    if (FAILED(hr)) return hr;

    // Comes before the refusals below, so an error code or an array can still be copied to its own
    // type. VariantCopy gives out its own string, array or reference.
    if (s.vt == vt) return VariantCopy(&out, &s);
    if ((vt & VT_ARRAY) || (s.vt & VT_ARRAY) || vt == VT_VARIANT || vt == VT_RECORD) return DISP_E_TYPEMISMATCH;

    if (s.vt == VT_ERROR || vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
    if (s.vt == VT_NULL) return vt == VT_NULL ? (out.vt = VT_NULL, S_OK) : DISP_E_TYPEMISMATCH;
    // The source value is simply discarded, whatever it was.
    if (vt == VT_EMPTY || vt == VT_NULL) {
        out.vt = vt;
        return S_OK;
    }

    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        if (s.vt != VT_DISPATCH && s.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
        IUnknown* unk = s.punkVal;
        out.vt = vt;
        // Set before the null test, so a null object converts to a null object of the requested
        // type.
        out.punkVal = nullptr;
        if (!unk) return S_OK;
        if (vt == VT_UNKNOWN) {
            // An IDispatch is an IUnknown: the same pointer, one more reference.
            unk->AddRef();
            out.punkVal = unk;
            return S_OK;
        }
        void* p = nullptr;
        hr = unk->QueryInterface(IID_IDispatch, &p);
        if (FAILED(hr)) {
            // Leaves no object type in out, so the caller's VariantClear has nothing to release.
            out.vt = VT_EMPTY;
            return hr;
        }
        out.pdispVal = static_cast<IDispatch*>(p);
        return S_OK;
    }

    if (s.vt == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    if (s.vt == VT_DISPATCH) {
        if (!s.pdispVal) return DISP_E_BADVARTYPE;
        // The default value may itself be an object, which leads back into Convert. Depths 0 to 8
        // are followed, nine objects in a row, which also ends a cycle.
        if ((flags & VARIANT_NOVALUEPROP) || depth > 8) return DISP_E_TYPEMISMATCH;
        VARIANT value;
        if (FAILED(hr = ValueProperty(s.pdispVal, lcid, value))) return hr;
        hr = Convert(value, vt, flags, lcid, out, depth + 1);
        // The fetched value is owned here and is released whether or not the nested conversion
        // worked; out holds its own copy.
        VariantClear(&value);
        return hr;
    }

    if (s.vt == VT_BSTR) return TextToVariant(s.bstrVal, vt, flags, out);
    // Without this case empty would pass through ValueOf as 0 and come out as "0" instead of an
    // empty string.
    if (s.vt == VT_EMPTY && vt == VT_BSTR) {
        BSTR b = SysAllocStringLen(nullptr, 0);
        if (!b) return E_OUTOFMEMORY;
        out.vt = VT_BSTR;
        out.bstrVal = b;
        return S_OK;
    }
    Value v;
    if (!ValueOf(s, v)) return DISP_E_TYPEMISMATCH;
    return ValueToVariant(v, vt, flags, out);
}

}  // namespace

HRESULT WINAPI VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                                   VARTYPE vt)
{
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    // Built aside: the destination keeps its value on failure and may be the source.
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = Convert(*pvarSrc, vt, wFlags, lcid, result, 0);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // The old value is given up only once the new one is complete. If clearing is refused, the new
    // value is released instead.
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // A bitwise move: the destination now owns what result held, so result must not be cleared
    // afterwards.
    std::memcpy(static_cast<void*>(pvargDest), &result, sizeof(VARIANT));
    return S_OK;
}

HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    // The locale only reaches Invoke when an object's default property is read; the text forms in
    // this conversion do not depend on it.
    return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}
