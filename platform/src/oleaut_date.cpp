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

// Combines a day number and seconds of the day into a DATE.
DATE MakeDate(int64_t day, int64_t secs)
{
    const double frac = double(secs) / 86400.0;
    return day >= 0 ? double(day) + frac : double(day) - frac;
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

int MonthFromWord(const std::u16string& w)
{
    static const char* names[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                  "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    if (w.size() < 3) return 0;
    for (int m = 0; m < 12; ++m) {
        const char* n = names[m];
        size_t k = 0;
        while (k < w.size() && n[k] && char16_t(n[k]) == w[k]) ++k;
        if (k == w.size()) return m + 1;
    }
    return 0;
}

bool IsDayName(const std::u16string& w)
{
    static const char* names[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    if (w.size() < 3) return false;
    for (const char* n : names) {
        size_t k = 0;
        while (k < w.size() && n[k] && char16_t(n[k]) == w[k]) ++k;
        if (k == w.size()) return true;
    }
    return false;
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
    size_t monthPos = 0;
    char16_t sepSeen = 0;
    for (const Token& t : dateToks) {
        if (t.kind == Token::Number) {
            nums.push_back(t);
        } else if (t.kind == Token::Word) {
            if (int m = MonthFromWord(t.text)) {
                if (monthName) return DISP_E_TYPEMISMATCH;
                monthName = m;
                monthPos = nums.size();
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
    bool haveDate = !nums.empty() || monthName;
    if (haveDate) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const int64_t thisYear = local.tm_year + 1900;
        if (monthName) {
            month = monthName;
            if (nums.size() == 2) {
                // "January 1, 2000" or "1 January 2000"
                day = int(nums[0].value);
                year = ExpandYear(nums[1]);
                (void)monthPos;
            } else if (nums.size() == 1) {
                if (nums[0].digits > 2 || nums[0].value > DaysInMonth(thisYear, month)) {
                    day = 1;
                    year = ExpandYear(nums[0]);
                } else {
                    day = int(nums[0].value);
                    year = thisYear;
                }
            } else {
                return DISP_E_TYPEMISMATCH;
            }
        } else if (nums.size() == 3) {
            if (nums[0].digits >= 3 || nums[0].value > 31) {  // year first
                year = ExpandYear(nums[0]);
                month = int(nums[1].value);
                day = int(nums[2].value);
            } else {
                month = int(nums[0].value);
                day = int(nums[1].value);
                year = ExpandYear(nums[2]);
            }
        } else if (nums.size() == 2) {
            if (nums[1].digits >= 3 || nums[1].value > 31) {  // month/year
                month = int(nums[0].value);
                day = 1;
                year = ExpandYear(nums[1]);
            } else {
                month = int(nums[0].value);
                day = int(nums[1].value);
                year = thisYear;
            }
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        // A month above 12 is taken as the day when the day can be the month.
        if (month > 12 && day <= 12) std::swap(month, day);
        if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
            return DISP_E_TYPEMISMATCH;
    }
    out = MakeDate(DayFromCivil(year, month, day), int64_t(hour) * 3600 + minute * 60 + second);
    return S_OK;
}

}  // namespace winplat::oleaut
