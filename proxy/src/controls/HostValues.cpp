/*
 * Translates between Qt's values and the host's codes, with no state and no widget access. Check
 * states and selection modes go through switches because the two sides number them differently.
 * Dates pass through SYSTEMTIME in both directions; on the way out ToVariantDate converts the
 * result back and compares, so a date that Windows would alter is reported as -1.0.
 */
#include "HostValues.h"

#include <QAbstractItemView>

QString StripMnemonic(QString text)
{
    const QChar amp = QLatin1Char('&');
    int a = text.indexOf(amp);
    while (a >= 0) {
        // A marker next to another '&' is half of an escaped '&&': kept for the final pass.
        const bool escaped = (a + 1 < text.size() && text.at(a + 1) == amp) || (a - 1 >= 0 && text.at(a - 1) == amp);
        if (escaped) {
            a = text.indexOf(amp, a + 1);
        } else {
            text.remove(a, 1);
            // The next character has moved down to a, so the search resumes there. "Save && &Exit"
            // loses only its last marker, and the final pass makes it "Save & Exit".
            a = text.indexOf(amp, a);
        }
    }
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text;
}

int ToHostCheckState(Qt::CheckState state)
{
    // Not a cast: Qt numbers PartiallyChecked 1 and Checked 2, the host the other way round.
    switch (state) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    }
    return -1;
}

Qt::CheckState ToQtCheckState(int state)
{
    switch (state) {
    case 1: return Qt::Checked;
    case 2: return Qt::PartiallyChecked;
    // Any unknown code, -1 included, becomes Unchecked.
    default: return Qt::Unchecked;
    }
}

int ToHostSelectionMode(int mode)
{
    switch (mode) {
    case QAbstractItemView::NoSelection: return 4;
    case QAbstractItemView::SingleSelection: return 0;
    case QAbstractItemView::MultiSelection: return 3;
    case QAbstractItemView::ExtendedSelection: return 2;
    case QAbstractItemView::ContiguousSelection: return 1;
    default: return -1;
    }
}

namespace {

bool SameUpToSeconds(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // The weekday is left out: the callers do not fill it in, but the conversion back does.
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// The DATE of st, or -1.0 when it does not convert there and back unchanged.
DATE ToVariantDate(SYSTEMTIME st)
{
    DATE value = 0;
    if (!::SystemTimeToVariantTime(&st, &value)) return -1.0;
    SYSTEMTIME back{};
    // Windows reads years below 100 as short forms: 50 becomes 1950, which differs from st, so the
    // result is -1.0.
    if (!::VariantTimeToSystemTime(value, &back) || !SameUpToSeconds(st, back)) return -1.0;
    return value;
}

}  // namespace

DATE QDateToVariantDate(const QDate& date)
{
    SYSTEMTIME st{};
    // A negative year wraps to a large one, -4713 to 60823, which the conversion rejects.
    st.wYear = WORD(date.year());
    st.wMonth = WORD(date.month());
    st.wDay = WORD(date.day());
    return ToVariantDate(st);
}

DATE QDateTimeToVariantDate(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    SYSTEMTIME st{};
    st.wYear = WORD(date.year());
    st.wMonth = WORD(date.month());
    st.wDay = WORD(date.day());
    st.wHour = WORD(time.hour());
    st.wMinute = WORD(time.minute());
    // Milliseconds are dropped: 10:15:30.750 goes out as 10:15:30.
    st.wSecond = WORD(time.second());
    return ToVariantDate(st);
}

QDate VariantDateToQDate(DATE value)
{
    SYSTEMTIME st{};
    if (!::VariantTimeToSystemTime(value, &st)) return QDate();
    return QDate(st.wYear, st.wMonth, st.wDay);
}

QDateTime VariantDateToQDateTime(DATE value)
{
    SYSTEMTIME st{};
    if (!::VariantTimeToSystemTime(value, &st)) return QDateTime();
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond, 0), Qt::LocalTime);
}
