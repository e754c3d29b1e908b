// Guards, saved states: a section of Guards.h, whose index lists its words.
#pragma once

#include <windows.h>

#include <QtCore/QObject>

#include "Refusal.h"

class QByteArray;
class QMainWindow;
class QWidget;

namespace kvqt::members {

// Kept one short definition a line, as a table.
// clang-format off

//:   SplitterState(a), HeaderState(a), FileDialogState(a) a state Qt reads back: each list's count within the bytes
//:                              after it, a header's sections within kElementsMade, its hidden bits within their bytes
// Qt reads a saved state back trusting its counts: it reserves each list's
// count before reading the elements and repeats a header's section as often
// as the section's count says. Each word walks a state as Qt reads it: a
// list's count within what the bytes after it hold, a header's sections
// repeated within kElementsMade, the hidden sections' bits within the bytes
// after them (a state cut short otherwise passes: Qt refuses it itself).
// Each gives the state back.
const QByteArray& SplitterState(const QByteArray& state);
const QByteArray& HeaderState(const QByteArray& state);
// A file dialog's: its places and history, and the splitter's and header's
// states inside it, as above.
const QByteArray& FileDialogState(const QByteArray& state);
// A main window's (m's, asked for as version), walked as Qt reads it, going
// on past a fault as Qt does: Qt indexes its four dock areas by the area the
// state names (none outside them), reads a tool bar line's tool bars, and the
// lines, one by one for as many as their counts say (each count within the
// bytes after it), and reads each sequence nested in a dock area in a call of
// its own (at most kDockNesting deep). Where the whole state reads back, Qt
// docks each dock widget and tool bar of m the state names docked: each that
// is a window Unstranded.
inline constexpr qint64 kDockNesting = 1024;
//:   MainWindowState(m, a, v)   a main window's state: dock areas Qt has, tool bar counts within the bytes after them,
//:                              dock areas nested within kDockNesting; each floating dock widget or tool bar it docks
//:                              Unstranded
const QByteArray& MainWindowState(const QMainWindow& m, const QByteArray& state, int version);
//:   SavedGeometry(s, a)        a widget's saved geometry: each rectangle Qt sets s to from it (its geometry, its
//:                              normal geometry) taken as setGeometry takes one
// Qt sets a widget to the rectangles its saved geometry names as they are
// (it only moves one off the screen): each valid one goes through the words
// a geometry given to setGeometry goes through (Rect, TakenSize,
// NarrowedEdits, FixedPart). Gives the state back.
const QByteArray& SavedGeometry(const QWidget& s, const QByteArray& state);

// clang-format on

}  // namespace kvqt::members
