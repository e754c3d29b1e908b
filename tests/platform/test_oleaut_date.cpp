// OLE dates: SYSTEMTIME conversions and the en-US text forms.
#include "test_oleaut_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace oleaut_test;

namespace {

// Checks OLE dates, doubles that count days from December 30, 1899, against SYSTEMTIME and against
// English text. The fraction is the time of day and counts away from zero even for negative dates,
// so -1.25 is 6:00 on December 29, 1899. Tables drive each direction separately, with accepted and
// refused input, and the round-trip tests then chain the two directions. Valid days run from
// January 1, 100 (-657434) to December 31, 9999 (2958465).
struct StCase {
    int y, mo, d, h, mi, s, ms;
    BOOL ok;
    double date;
};

TEST(Date, SystemTimeToVariantTime)
{
    // Day 30 of February 2000 is one past the 29th (36585), so it gives 36586, March 1. Month 0 is
    // the December before and day 0 the last day of the previous month. Years 0 to 49 count as
    // 2000 to 2049, and 50 to 99 as 1950 to 1999. The carry has limits: month 13 and day 32 are
    // refused.
    const StCase cases[] = {
        {2000, 1, 1, 0, 0, 0, 0, TRUE, 36526},
        {2000, 1, 1, 18, 0, 0, 0, TRUE, 36526.75},
        {1899, 12, 30, 0, 0, 0, 0, TRUE, 0},
        {1899, 12, 29, 6, 0, 0, 0, TRUE, -1.25},
        {1899, 12, 29, 0, 0, 0, 0, TRUE, -1},
        {1600, 2, 29, 12, 0, 0, 0, TRUE, -109512.5},
        {9999, 12, 31, 23, 59, 59, 0, TRUE, 2958465.999988426},
        {100, 1, 1, 0, 0, 0, 0, TRUE, -657434},
        {1900, 2, 29, 0, 0, 0, 0, TRUE, 61},  // no leap day in 1900: March 1st
        // Milliseconds are dropped, not rounded.
        {2000, 1, 1, 0, 0, 0, 999, TRUE, 36526},
        // Fields beyond their range carry over.
        {2001, 2, 29, 0, 0, 0, 0, TRUE, 36951},
        {2000, 2, 30, 0, 0, 0, 0, TRUE, 36586},
        {2000, 4, 31, 0, 0, 0, 0, TRUE, 36647},
        {2000, 0, 1, 0, 0, 0, 0, TRUE, 36495},
        {2000, 1, 0, 0, 0, 0, 0, TRUE, 36525},
        {2000, 1, 1, 24, 0, 0, 0, TRUE, 36527},
        {2000, 1, 1, 0, 60, 0, 0, TRUE, 36526.041666666664},
        {2000, 1, 1, 0, 0, 60, 0, TRUE, 36526.000694444447},
        // Two-digit years.
        {99, 1, 1, 0, 0, 0, 0, TRUE, 36161},
        {29, 1, 1, 0, 0, 0, 0, TRUE, 47119},
        {49, 1, 1, 0, 0, 0, 0, TRUE, 54424},
        {50, 1, 1, 0, 0, 0, 0, TRUE, 18264},
        {0, 1, 1, 0, 0, 0, 0, TRUE, 36526},
        // Invalid.
        {2000, 13, 1, 0, 0, 0, 0, FALSE, 0},
        {2000, 1, 32, 0, 0, 0, 0, FALSE, 0},
        {10000, 1, 1, 0, 0, 0, 0, FALSE, 0},
    };
    for (const StCase& c : cases) {
        // The constant zero is the day of the week, which SYSTEMTIME places between month and day.
        SYSTEMTIME st{WORD(c.y), WORD(c.mo), 0, WORD(c.d), WORD(c.h), WORD(c.mi), WORD(c.s), WORD(c.ms)};
        // A value that no row expects, so a write on failure would show.
        double v = -12345;
        EXPECT_EQ(SystemTimeToVariantTime(&st, &v), c.ok) << c.y << "-" << c.mo << "-" << c.d << " " << c.h;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.date) << c.y << "-" << c.mo << "-" << c.d << " " << c.h;
        } else {
            EXPECT_EQ(v, -12345) << "untouched";
        }
    }
    EXPECT_FALSE(SystemTimeToVariantTime(nullptr, nullptr));
}

// Rows for refused dates give only the first two fields; the rest are zero and are not compared.
// dow counts from Sunday as 0 to Saturday as 6.
struct VtCase {
    double date;
    BOOL ok;
    int y, mo, d, dow, h, mi, s;
};

TEST(Date, VariantTimeToSystemTime)
{
    // -0.25 falls on the same day as 0, at 6:00, because only the whole part selects the day.
    // Rounding can carry into the date: 86399.6 seconds become 86400, which is midnight on January
    // 2. For -1.99999999 the time rounds up to a full day, moving December 29 on to the 30th.
    // -657434.5 is still valid, as it is noon on the first day.
    const VtCase cases[] = {
        {0, TRUE, 1899, 12, 30, 6, 0, 0, 0},
        {36526.0, TRUE, 2000, 1, 1, 6, 0, 0, 0},
        {36526.75, TRUE, 2000, 1, 1, 6, 18, 0, 0},
        {-1.25, TRUE, 1899, 12, 29, 5, 6, 0, 0},
        {-0.25, TRUE, 1899, 12, 30, 6, 6, 0, 0},
        {2958465.99998843, TRUE, 9999, 12, 31, 5, 23, 59, 59},
        {-657434.0, TRUE, 100, 1, 1, 5, 0, 0, 0},
        {-657434.5, TRUE, 100, 1, 1, 5, 12, 0, 0},
        {2, TRUE, 1900, 1, 1, 1, 0, 0, 0},
        {60, TRUE, 1900, 2, 28, 3, 0, 0, 0},
        {61, TRUE, 1900, 3, 1, 4, 0, 0, 0},
        // Rounded to the nearest second, half a second up.
        {36526.0 + 0.4 / 86400, TRUE, 2000, 1, 1, 6, 0, 0, 0},
        {36526.0 + 0.5 / 86400, TRUE, 2000, 1, 1, 6, 0, 0, 1},
        {36526.0 + 86399.6 / 86400, TRUE, 2000, 1, 2, 0, 0, 0, 0},
        {-1.0 - 0.5 / 86400, TRUE, 1899, 12, 29, 5, 0, 0, 1},
        {-1.99999999, TRUE, 1899, 12, 30, 6, 0, 0, 0},
        // Out of range.
        {2958466.0, FALSE},
        {-657435.0, FALSE},
        {1e10, FALSE},
        {-1e10, FALSE},
        {NAN, FALSE},
    };
    for (const VtCase& c : cases) {
        SYSTEMTIME st;
        // Filled with a pattern so that a field the call leaves unwritten, such as the
        // milliseconds, cannot pass as zero.
        std::memset(&st, 0xAB, sizeof st);
        ASSERT_EQ(VariantTimeToSystemTime(c.date, &st), c.ok) << c.date;
        // For a refused date only the return value matters.
        if (!c.ok) continue;
        EXPECT_EQ(st.wYear, c.y) << c.date;
        EXPECT_EQ(st.wMonth, c.mo) << c.date;
        EXPECT_EQ(st.wDay, c.d) << c.date;
        EXPECT_EQ(st.wDayOfWeek, c.dow) << c.date;
        EXPECT_EQ(st.wHour, c.h) << c.date;
        EXPECT_EQ(st.wMinute, c.mi) << c.date;
        EXPECT_EQ(st.wSecond, c.s) << c.date;
        EXPECT_EQ(st.wMilliseconds, 0) << c.date;
    }
}

TEST(Date, RoundTripThroughSystemTime)
{
    // These all fall on whole seconds, so rounding loses nothing and an exact comparison is fair.
    for (double d : {36526.0, 36526.75, -1.25, 2958465.0, -657434.0, 12345.5}) {
        SYSTEMTIME st;
        ASSERT_TRUE(VariantTimeToSystemTime(d, &st));
        double back;
        ASSERT_TRUE(SystemTimeToVariantTime(&st, &back));
        EXPECT_DOUBLE_EQ(back, d);
    }
}

TEST(Date, ToText)
{
    // The date is left out when the whole part is 0, and the time when there is no fraction. Zero
    // itself has neither and shows as midnight. So 1 gives a date only, -0.25 a time only and
    // 36526.75 both. Years are not padded, as 1/1/100 shows.
    const std::pair<double, const char*> cases[] = {
        {0, "s:12:00:00 AM"},
        {1, "s:12/31/1899"},
        {-1, "s:12/29/1899"},
        {0.5, "s:12:00:00 PM"},
        {0.25, "s:6:00:00 AM"},
        {-0.25, "s:6:00:00 AM"},
        {0.75, "s:6:00:00 PM"},
        {36526.0, "s:1/1/2000"},
        {36526.75, "s:1/1/2000 6:00:00 PM"},
        {36892.5, "s:1/1/2001 12:00:00 PM"},
        {-1.25, "s:12/29/1899 6:00:00 AM"},
        {2958465.5, "s:12/31/9999 12:00:00 PM"},
        {2958465.99998843, "s:12/31/9999 11:59:59 PM"},
        {-657434.0, "s:1/1/100"},
        {-657433.75, "s:1/2/100 6:00:00 PM"},
        {1.0 / 86400, "s:12:00:01 AM"},
        // A fraction that rounds to midnight still shows its time.
        {36526.0 + 0.4 / 86400, "s:1/1/2000 12:00:00 AM"},
        {36526.0 + 86399.6 / 86400, "s:1/2/2000 12:00:00 AM"},
    };
    for (const auto& c : cases) EXPECT_EQ(Convert({VT_DATE, 0, c.first, nullptr}, VT_BSTR).value, c.second) << c.first;
    // The first day after the year 9999 and the last day before the year 100.
    EXPECT_EQ(Convert({VT_DATE, 0, 2958466.0, nullptr}, VT_BSTR).hr, E_INVALIDARG);
    EXPECT_EQ(Convert({VT_DATE, 0, -657435.0, nullptr}, VT_BSTR).hr, E_INVALIDARG);
}

TEST(Date, FromText)
{
    // "14-1-8" cannot start with a month, so it is read as year, month, day: January 8, 2014. "29
    // 30 03" fits only the last order, year, day, month: March 30, 2029. "1 Mar 12" takes 12 as
    // the day and 1 as the year, giving March 12, 2001. With month and year alone the day is the
    // 1st, and "2.5" is 2:05, 125 of 1440 minutes.
    const std::pair<const char16_t*, double> good[] = {
        {u"1/1/2000", 36526},
        {u"01/01/2000", 36526},
        {u"  1/1/2000  ", 36526},
        {u"1/1/00", 36526},
        {u"1/1/29", 47119},
        {u"1/1/49", 54424},
        {u"1/1/50", 18264},
        {u"1/1/99", 36161},
        {u"1/1/100", -657434},
        {u"12/31/9999", 2958465},
        {u"2/29/2000", 36585},
        {u"13/1/2000", 36538},  // no 13th month: day and month swap
        {u"2000-01-01", 36526},
        {u"2000-1-1", 36526},
        {u"2000/01/01", 36526},
        {u"1-1-2000", 36526},
        {u"99-1-1", 36161},
        {u"2000-01-01 18:00", 36526.75},
        {u"1/1/2000 18:00", 36526.75},
        {u"1/1/2000 6:00 PM", 36526.75},
        {u"1/1/2000 6 PM", 36526.75},
        {u"1/1/2000 6:00:00 PM", 36526.75},
        {u"6:00:00 PM 1/1/2000", 36526.75},
        {u"6:00:00 PM", 0.75},
        {u"6:00:00 pm", 0.75},
        {u"6:00:00PM", 0.75},
        {u"6 PM", 0.75},
        {u"18:00", 0.75},
        {u"12:00:00 AM", 0},
        {u"12:00:00 PM", 0.5},
        {u"12:30 AM", 0.020833333333333332},
        {u"13:00 PM", 0.54166666666666663},
        {u"23:59:59", 0.99998842592592596},
        {u"1:2:3", 0.043090277777777776},
        {u"2.5", 0.086805555555555552},  // hours and minutes
        {u"12/30/1899", 0},
        {u"12/30/1899 12:00:00 AM", 0},
        {u"12/29/1899 6:00:00 AM", -1.25},
        {u"January 1, 2000", 36526},
        {u"Jan 1 2000", 36526},
        {u"1 January 2000", 36526},
        {u"1-Jan-2000", 36526},
        {u"Saturday, January 01, 2000", 36526},
        {u"Jan 2000", 36526},
        {u"1/2000", 36526},
        {u"1,000", 36526},
        {u"Dec 31, 9999 11:59:59 PM", 2958465.999988426},
        // Numbers are tried as month/day/year, year/month/day, day/month/year, year/day/month.
        {u"14-1-8", 41647},
        {u"2000-13-01", 36538},
        {u"29 30 03", 47207},
        // Around a month name: the day first after it, the year first before it.
        {u"Dec 5 17", 43074},
        {u"1 Mar 12", 36962},
        {u"3-Sep-26", 37890},
        {u"3-September-26", 37890},
        {u"Sat, Jan 1, 2000", 36526},
        // The parts of the time are added to the day one by one.
        {u"17.32", 0.73055555555555562},
        {u"1/1/2000 8:30 AM", 36526.354166666672},
    };
    for (const auto& c : good) {
        const Outcome o = Convert({VT_BSTR, 0, 0, c.first}, VT_DATE);
        ASSERT_EQ(o.hr, S_OK) << Narrow(c.first, std::char_traits<char16_t>::length(c.first));
        char want[64];
        // 17 significant digits tell any two doubles apart, so the text comparison demands the
        // exact value, last bit included.
        std::snprintf(want, sizeof want, "date:%.17g", c.second);
        EXPECT_EQ(o.value, want) << Narrow(c.first, std::char_traits<char16_t>::length(c.first));
    }
    // Text is stricter than SYSTEMTIME: February 29, 2001 and hour 24 carry over there but are
    // refused here. Bare numbers such as "12" are not dates, and "Sept" is not accepted for the
    // month although "Sep" and "September" are.
    const char16_t* bad[] = {u"",          u"abc",        u"0",           u"12",        u"-0.5",
                             u"1/1/10000", u"2/29/2001",  u"1/32/2000",   u"24:00",     u"23:60",
                             u"1.1.2000",  u"1/1/2000 25:00", u"2000-01-01T18:00:00", u"1/1/2000 6:00:00 PM extra",
                             u"1/1/2000 6:00:00.5 PM", u"1e3", u" 12 ", u"3-Sept-26", u"29, 99", u"14/49", u"Jan"};
    for (const char16_t* s : bad)
        EXPECT_EQ(Convert({VT_BSTR, 0, 0, s}, VT_DATE).hr, DISP_E_TYPEMISMATCH)
            << Narrow(s, std::char_traits<char16_t>::length(s));
}

TEST(Date, TextWithoutYearTakesTheCurrentYear)
{
    SYSTEMTIME st;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The expected year comes from local time, not UTC; the two differ for some hours around New
    // Year.
    localtime_r(&now, &local);
    // 31 cannot be a month, so "31, 1" is read as day then month, January 31, while the other two
    // mean January 1.
    for (const char16_t* s : {u"1/1", u"1 Jan", u"31, 1"}) {
        VARIANT src = Make({VT_BSTR, 0, 0, s}), dst;
        VariantInit(&dst);
        ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_DATE), S_OK);
        ASSERT_TRUE(VariantTimeToSystemTime(dst.date, &st));
        EXPECT_EQ(st.wYear, local.tm_year + 1900);
        EXPECT_EQ(st.wMonth, 1);
        EXPECT_EQ(st.wDay, s[0] == u'3' ? 31 : 1);
        // Only the source owns a string; a VT_DATE result holds nothing to free.
        VariantClear(&src);
    }
}

TEST(Date, TextRoundTrip)
{
    for (double d : {36526.0, 36526.75, 0.75, -1.25, 2958465.5, -657434.0, 45000.123456789}) {
        VARIANT v = Make({VT_DATE, 0, d, nullptr});
        // Source and destination are the same VARIANT, so the old value must be read before it is
        // replaced.
        ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
        ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_DATE), S_OK);
        // Text keeps whole seconds, so up to half a second may be lost. Of these values only
        // 45000.123456789 lies between seconds.
        EXPECT_NEAR(v.date, d, 0.5 / 86400) << d;
    }
}

}  // namespace
