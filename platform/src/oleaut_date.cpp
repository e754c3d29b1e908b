// OLE dates: days since 1899-12-30 in the proleptic Gregorian calendar; the
// fraction is the time of day, taken as positive also for days before 1899-12-30.
#include "oleaut_internal.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

using namespace winplat::oleaut;

namespace {

constexpr int64_t kEpochShift = 693899;  // days from 0000-03-01 to 1899-12-30

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Day number relative to 1899-12-30 of a civil date.
int64_t DayFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - kEpochShift;
}

void CivilFromDay(int64_t day, int64_t& y, int& m, int& d)
{
    const int64_t z = day + kEpochShift;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// Combines a day number and a time of day into a DATE, adding hours, minutes
// and seconds to the day one after the other as OLE does (it decides the last bits).
DATE MakeDate(int64_t day, int64_t secs)
{
    const int h = int(secs / 3600), m = int(secs / 60 % 60), s = int(secs % 60);
    const double sign = day >= 0 ? 1.0 : -1.0;
    return double(day) + sign * (h / 24.0) + sign * (m / 1440.0) + sign * (s / 86400.0);
}

struct Parts {
    int64_t year;
    int month, day, hour, minute, second, dayOfWeek;
};

// Splits a DATE into its fields, rounded to the nearest second.
bool SplitDate(DATE d, Parts& p)
{
    if (!(d > kMinDate && d < kMaxDate)) return false;
    const double whole = std::trunc(d);
    // Scaled to seconds before the whole days are taken off, as OLE rounds.
    const double fracSecs = std::fabs(d) * 86400.0 - std::fabs(whole) * 86400.0;
    int64_t secs = int64_t(std::floor(fracSecs + 0.5));
    int64_t day = int64_t(whole);
    if (secs >= 86400) {
        secs -= 86400;
        ++day;  // the time of day runs forward also before 1899-12-30
    }
    CivilFromDay(day, p.year, p.month, p.day);
    p.hour = int(secs / 3600);
    p.minute = int(secs / 60 % 60);
    p.second = int(secs % 60);
    p.dayOfWeek = int(((day % 7) + 7 + 6) % 7);  // 1899-12-30 was a Saturday
    return true;
}

}  // namespace

INT WINAPI SystemTimeToVariantTime(LPSYSTEMTIME st, DOUBLE* pvtime)
{
    if (!st || !pvtime) return FALSE;
    if (st->wYear > 9999 || st->wMonth > 12 || st->wDay > 31) return FALSE;
    // Two-digit years fall in 1950-2049. Fields beyond their range (a day 0, the
    // 30th of February, hour 24) carry into the next field, as OLE does.
    int64_t year = st->wYear < 100 ? (st->wYear < 50 ? 2000 + st->wYear : 1900 + st->wYear) : st->wYear;
    int month = st->wMonth;
    if (month == 0) {
        month = 12;
        --year;
    }
    const int64_t day = DayFromCivil(year, month, 1) + st->wDay - 1;
    // Milliseconds are not carried.
    const int64_t secs = int64_t(st->wHour) * 3600 + int64_t(st->wMinute) * 60 + st->wSecond;
    const int64_t total = day * 86400 + secs;
    const int64_t whole = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    const double d = MakeDate(whole, total - whole * 86400);
    if (!(d > kMinDate && d < kMaxDate)) return FALSE;
    *pvtime = d;
    return TRUE;
}

INT WINAPI VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME st)
{
    if (!st) return FALSE;
    Parts p;
    if (!SplitDate(vtime, p)) return FALSE;
    st->wYear = WORD(p.year);
    st->wMonth = WORD(p.month);
    st->wDay = WORD(p.day);
    st->wDayOfWeek = WORD(p.dayOfWeek);
    st->wHour = WORD(p.hour);
    st->wMinute = WORD(p.minute);
    st->wSecond = WORD(p.second);
    st->wMilliseconds = 0;
    return TRUE;
}

namespace winplat::oleaut {

HRESULT DateToText(DATE d, std::u16string& out)
{
    Parts p;
    if (!SplitDate(d, p)) return E_INVALIDARG;
    // The date shows unless the day is 1899-12-30, the time unless the fraction is 0
    // (a fraction that rounds to midnight still shows as 12:00:00 AM).
    const double whole = std::trunc(d);
    const bool hasDate = whole != 0.0;
    const bool hasTime = d != whole || !hasDate;
    char buf[64];
    std::string s;
    if (hasDate) {
        std::snprintf(buf, sizeof buf, "%d/%d/%lld", p.month, p.day, (long long)p.year);
        s = buf;
    }
    if (hasTime) {
        const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, p.minute, p.second, p.hour < 12 ? "AM" : "PM");
        if (!s.empty()) s += ' ';
        s += buf;
    }
    out.assign(s.begin(), s.end());
    return S_OK;
}

namespace {

struct Token {
    enum Kind { Number, Word, Sep } kind;
    int64_t value;    // Number
    int digits;       // Number
    std::u16string text;  // Word (upper case)
    char16_t sep;     // Sep
};

bool Tokenize(const std::u16string& text, std::vector<Token>& out)
{
    size_t i = 0;
    while (i < text.size()) {
        char16_t c = text[i];
        if (c == u' ' || c == u'\t') {
            ++i;
        } else if (c >= u'0' && c <= u'9') {
            int64_t v = 0;
            int n = 0;
            while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
                if (n < 9) v = v * 10 + (text[i] - u'0');
                ++n;
                ++i;
            }
            if (n > 9) return false;
            out.push_back({Token::Number, v, n, {}, 0});
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            std::u16string w;
            while (i < text.size() && ((text[i] >= u'a' && text[i] <= u'z') || (text[i] >= u'A' && text[i] <= u'Z'))) {
                char16_t ch = text[i++];
                w += ch >= u'a' ? char16_t(ch - 32) : ch;
            }
            out.push_back({Token::Word, 0, 0, w, 0});
        } else if (c == u'/' || c == u'-' || c == u':' || c == u',' || c == u'.') {
            out.push_back({Token::Sep, 0, 0, {}, c});
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// A name in full or by its first three letters.
int NameIndex(const std::u16string& w, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::string n = names[i];
        const std::u16string full(n.begin(), n.end());
        if (w == full || w == full.substr(0, 3)) return i + 1;
    }
    return 0;
}

int MonthFromWord(const std::u16string& w)
{
    static const char* const names[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    return NameIndex(w, names, 12);
}

bool IsDayName(const std::u16string& w)
{
    static const char* const names[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    return NameIndex(w, names, 7) != 0;
}

// Years below 100 are taken in the window 1950-2049.
int64_t ExpandYear(const Token& t)
{
    if (t.value < 100) return t.value < 50 ? 2000 + t.value : 1900 + t.value;
    return t.value;
}

}  // namespace

HRESULT TextToDate(const std::u16string& text, DATE& out)
{
    std::vector<Token> toks;
    if (!Tokenize(text, toks) || toks.empty()) return DISP_E_TYPEMISMATCH;

    // Time: a number followed by ':' starts it; AM/PM may follow.
    int hour = 0, minute = 0, second = 0;
    bool haveTime = false;
    int ampm = 0;  // 1 AM, 2 PM
    std::vector<Token> dateToks;
    for (size_t i = 0; i < toks.size(); ++i) {
        const Token& t = toks[i];
        // Hours, minutes and seconds are separated by ':' or '.'.
        auto timeSep = [&](size_t k) {
            return k + 2 < toks.size() && toks[k + 1].kind == Token::Sep &&
                   (toks[k + 1].sep == u':' || toks[k + 1].sep == u'.') && toks[k + 2].kind == Token::Number;
        };
        if (t.kind == Token::Number && !haveTime && timeSep(i)) {
            haveTime = true;
            hour = int(t.value);
            minute = int(toks[i + 2].value);
            i += 2;
            if (timeSep(i)) {
                second = int(toks[i + 2].value);
                i += 2;
            }
            continue;
        }
        if (t.kind == Token::Word && (t.text == u"AM" || t.text == u"PM" || t.text == u"A" || t.text == u"P")) {
            if (ampm) return DISP_E_TYPEMISMATCH;
            ampm = t.text[0] == u'A' ? 1 : 2;
            // "6 PM": a lone number just before is the hour.
            if (!haveTime && !dateToks.empty() && dateToks.back().kind == Token::Number) {
                hour = int(dateToks.back().value);
                dateToks.pop_back();
                haveTime = true;
            }
            continue;
        }
        dateToks.push_back(t);
    }
    if (ampm && !haveTime) return DISP_E_TYPEMISMATCH;
    // A 24-hour clock value ignores the AM/PM that follows it.
    if (ampm && hour <= 12) {
        if (ampm == 1 && hour == 12) hour = 0;
        if (ampm == 2 && hour != 12) hour += 12;
    }
    if (hour > 23 || minute > 59 || second > 59) return DISP_E_TYPEMISMATCH;

    // Date: numbers and at most one month name, with separators between.
    std::vector<Token> nums;
    int monthName = 0;
    bool monthFirst = false;
    char16_t sepSeen = 0;
    for (const Token& t : dateToks) {
        if (t.kind == Token::Number) {
            nums.push_back(t);
        } else if (t.kind == Token::Word) {
            if (int m = MonthFromWord(t.text)) {
                if (monthName) return DISP_E_TYPEMISMATCH;
                monthName = m;
                monthFirst = nums.empty();
            } else if (!IsDayName(t.text)) {
                return DISP_E_TYPEMISMATCH;
            }
        } else if (t.sep != u',') {
            if (sepSeen && sepSeen != t.sep) return DISP_E_TYPEMISMATCH;
            sepSeen = t.sep;
        }
    }
    if (nums.empty() && !monthName && (sepSeen || !haveTime)) return DISP_E_TYPEMISMATCH;

    int64_t year = 1899;
    int month = 12, day = 30;
    if (!nums.empty() || monthName) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const int64_t thisYear = local.tm_year + 1900;
        auto valid = [](int64_t y, int64_t m, int64_t d) {
            return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, int(m));
        };
        // The orders tried, first fit wins: month/day/year, year/month/day,
        // day/month/year, year/day/month.
        struct Order {
            int y, m, d;
        };
        bool found = false;
        auto tryOrders = [&](const Order* orders, size_t count, const std::vector<int64_t>& yearOf) {
            for (size_t k = 0; k < count && !found; ++k) {
                const Order& o = orders[k];
                const int64_t y = o.y < 0 ? thisYear : yearOf[size_t(o.y)];
                const int64_t m = o.m < 0 ? monthName : nums[size_t(o.m)].value;
                const int64_t d = o.d < 0 ? 1 : nums[size_t(o.d)].value;
                if (valid(y, m, d)) {
                    year = y;
                    month = int(m);
                    day = int(d);
                    found = true;
                }
            }
        };
        std::vector<int64_t> years;
        for (const Token& t : nums) years.push_back(ExpandYear(t));
        constexpr int kNone = -1;
        if (monthName) {
            // With the month named: after it the day comes before the year; before
            // it the year comes first if it can. One number is a day, else a year;
            // a month alone is no date.
            static const Order dayFirst[] = {{1, kNone, 0}, {0, kNone, 1}};
            static const Order yearFirst[] = {{0, kNone, 1}, {1, kNone, 0}};
            static const Order one[] = {{kNone, kNone, 0}, {0, kNone, kNone}};
            if (nums.size() == 2) {
                tryOrders(monthFirst ? dayFirst : yearFirst, 2, years);
            } else if (nums.size() == 1) {
                tryOrders(one, 2, years);
            }
        } else if (nums.size() == 3) {
            static const Order three[] = {{2, 0, 1}, {0, 1, 2}, {2, 1, 0}, {0, 2, 1}};
            tryOrders(three, 4, years);
        } else if (nums.size() == 2) {
            // month/day and day/month of this year, month/year, year/month
            static const Order two[] = {{kNone, 0, 1}, {kNone, 1, 0}, {1, 0, kNone}, {0, 1, kNone}};
            tryOrders(two, 4, years);
        }
        if (!found) return DISP_E_TYPEMISMATCH;
    }
    out = MakeDate(DayFromCivil(year, month, day), int64_t(hour) * 3600 + minute * 60 + second);
    return S_OK;
}

}  // namespace winplat::oleaut
