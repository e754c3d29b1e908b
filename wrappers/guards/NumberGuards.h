// Guards, numbers: a section of Guards.h, whose index lists its words.
#pragma once

#include <windows.h>

#include <QtCore/QObject>

#include <climits>

#include "Refusal.h"

namespace kvqt::members {

// Kept one short definition a line, as a table.
// clang-format off

//:   InRange(i, size)           0 <= i < size (a test, for Require)
inline bool InRange(qint64 i, qint64 size) noexcept { return i >= 0 && i < size; }
//:   ValidParseBase(b), ValidFormatBase(b) the number bases ParseBase and FormatBase take (tests, for Require)
// A number base that Qt's conversions accept (0: from the text's prefix).
inline bool ValidParseBase(int base) noexcept { return base == 0 || (base >= 2 && base <= 36); }
inline bool ValidFormatBase(int base) noexcept { return base >= 2 && base <= 36; }

//:   FormatBase(b)              a number base Qt formats in: 2 to 36
// Checked arguments: each refuses the call (E_INVALIDARG) when Qt would
// assert, crash or read outside its data with it, else gives it back.
inline int FormatBase(int base) { Between(base, 2, 36, "the number base"); return base; }
//:   ParseBase(b)               a number base Qt parses in: 0 (from the prefix) or 2 to 36
inline int ParseBase(int base) { if (base != 0) Between(base, 2, 36, "the number base (0: from the prefix)"); return base; }
//:   At(i, size)                an index Qt reads without a check: 0 <= i < size
inline int At(qint64 i, qint64 size) { if (!InRange(i, size)) RefuseIndex(i, size); return int(i); }
//:   Enum<E>(v, [first,] end)   an enumeration value Qt uses as an index: first (0) <= v < end
// A value of enumeration E that Qt uses as an index into a table, or keeps
// in a bit field where more bits would spill into its neighbours:
// 0 <= v < end, or first <= v < end.
template <class E>
E Enum(qint64 v, qint64 end) { return E(At(v, end)); }
template <class E>
E Enum(qint64 v, qint64 first, qint64 end) { Between(v, first, end - 1, "the enumeration value"); return E(v); }
//:   Field<E>(v, mask)          a value Qt ORs beside other fields: no bit outside mask
template <class E>
E Field(qint64 v, qint64 mask) { Require((v & ~mask) == 0, "the value sets bits outside its field"); return E(v); }
//:   MessageButton(v)           one message-box button, with or without its flags
// One button of a message box: none, one standard button (up to Qt's last,
// 0x08000000) or one of Qt's older small button numbers, each with or without
// the default and escape flags (0x300). Qt makes no button of a combination or
// of a bit past its last, and a box without buttons ignores every attempt to
// close it.
inline int MessageButton(qint64 v)
{
    const qint64 button = v & ~qint64(0x300);
    Require(v >= 0 && v <= INT_MAX && (button < 0x100 || ((button & (button - 1)) == 0 && button <= 0x08000000)),
            "the value is no single message-box button Qt makes");
    return int(v);
}
//:   Count(n)                   a count of elements Qt reads or replaces: 0 <= n <= INT_MAX
inline int Count(qint64 n) { Between(n, 0, INT_MAX, "the count"); return int(n); }
//:   Insertion(pos, n)          inserting n elements at pos: the end fits an int
// An insertion at pos of n elements: Qt pads up to pos, so the end must fit an int.
inline int Insertion(qint64 pos, qint64 n) { AtMost(pos + (n > 0 ? n : 0), INT_MAX - 1, "the insertion's end"); return int(pos); }
//:   Precision(p)               digits of floating-point formatting: -1 <= p <= 1000
// A number of digits for Qt's floating-point formatting: Qt asserts or
// allocates without bound far beyond what a double has (-1: shortest form).
inline int Precision(qint64 p) { Between(p, -1, 1000, "the precision's digits"); return int(p); }
//:   ValidPrecision(p)          the digits Precision takes (a test)
inline bool ValidPrecision(qint64 p) noexcept { return p >= -1 && p <= 1000; }
// A number of rows or columns of `across` cells each that Qt allocates at
// once (one vector entry of up to 16 bytes per cell; a vector holds less
// than 2^31 bytes). Negative counts pass: Qt ignores them.
inline constexpr qint64 kMaxCells = qint64(1) << 26;
//:   Extent(n[, across])        rows or columns Qt allocates at once: within kMaxCells cells
inline int Extent(qint64 n, qint64 across = 1)
{
    AtMost(n, kMaxCells, "the rows or columns allocated at once");
    if (n > 0) AtMost(double(n) * (across > 1 ? across : 1), kMaxCells, "the cells allocated at once");
    return int(n);
}

//:   ColumnMoves(rows, columns) a column inserted or removed in cells kept row after row: the moves within 16 x kMaxCells
// A column inserted into or removed from cells kept in one vector row after
// row (a table widget's, a standard item's children): Qt moves every later
// cell once for each row, rows x cells / 2 moves, seconds past 2^30.
inline void ColumnMoves(qint64 rows, qint64 columns)
{
    if (rows >= 1) AtMost(double(rows) * rows * (columns > 1 ? columns : 1), 16 * kMaxCells, "the cells moved, rows x cells");
}

//:   Range(pos, n)              n elements from pos, added in int by Qt: both >= 0, the end an int
// A position and a count of elements from it that Qt adds in int.
inline int Range(qint64 pos, qint64 n)
{
    Require(pos >= 0 && n >= 0, "the position or the count is negative");
    AtMost(pos + n, INT_MAX, "the range's end");
    return int(pos);
}

// clang-format on

}  // namespace kvqt::members
