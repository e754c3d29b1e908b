// Members of the menu, main-window and editor classes written by hand (each
// is named "hand" in menus_editors.exceptions).
#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QKeySequence>
#include <QtGui/QValidator>
#include <QtWidgets/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolBox>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QAction.h"
#include "wrp_QComboBox.h"
#include "wrp_QDockWidget.h"
#include "wrp_QMainWindow.h"
#include "wrp_QMenu.h"
#include "wrp_QTextBrowser.h"
#include "wrp_QTextEdit.h"
#include "wrp_QToolBar.h"
#include "wrp_QToolBox.h"
#include "wrp_QValidator.h"

using namespace kvqt::members;

namespace {

// A combo box searches its model from its first item in its column, for one hit (Matched).
void ComboSearch(const QComboBox& s, const QVariant& value, int role, Qt::MatchFlags flags)
{
    // The start cell is built from the same model, column and root that Qt's own findData starts
    // from, so the check judges the very search that follows. Without a model there is nothing to
    // judge.
    const QAbstractItemModel* model = s.model();
    if (model) Matched(model, model->index(0, s.modelColumn(), s.rootModelIndex()), role, value, 1, flags);
}

}  // namespace

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
// findData(const QVariant&, int, Qt::MatchFlags), findText(const QString&, Qt::MatchFlags)
KV_MEMBER(wrp_QComboBox, QComboBox_findData, IDispatch* p0, int p1, IDispatch* p2, int* r)
{
    // The check runs inside the body, before Qt's search, with the same value, role and flags. The
    // specs after the lambda fill its parameters in order, after the combo box itself. Qt answers
    // the row of the first hit, or -1 when nothing matches.
    return Call<QComboBox>(
        this, Value(r),
        [](QComboBox& s, QVariant& a0, int a1, Qt::MatchFlags& a2) { ComboSearch(s, a0, a1, a2); return s.QComboBox::findData(a0, a1, a2); },
        Ref<QVariant>(p0), p1, Ref<Qt::MatchFlags>(p2));
}
KV_MEMBER(wrp_QComboBox, QComboBox_findText, IDispatch* p0, IDispatch* p1, int* r)
{
    // Qt's findText is findData with the display role, so that role is fixed here; with another
    // one the check would judge a different search than the one made.
    return Call<QComboBox>(
        this, Value(r), [](QComboBox& s, QString& a0, Qt::MatchFlags& a1) { ComboSearch(s, a0, Qt::DisplayRole, a1); return s.QComboBox::findText(a0, a1); },
        Ref<QString>(p0), Ref<Qt::MatchFlags>(p1));
}
// insertItems(int, const QStringList&), itemData(int, int), setItemData(int, const QVariant&, int)
KV_MEMBER(wrp_QComboBox, QComboBox_insertItems, int p0, IDispatch* p1)
{
    // The texts pass through ItemTexts, then ComboTexts, and Qt inserts only what the latter hands
    // back. The index goes in as given because Qt clamps it: with 3 items, 10 appends at row 3 and
    // -1 inserts at row 0.
    return Call<QComboBox>(
        this, None(), [](QComboBox& s, int a0, QStringList& a1) { s.QComboBox::insertItems(a0, ComboTexts(s, ItemTexts(a1))); }, p0,
        Ref<QStringList>(p1));
}
KV_MEMBER(wrp_QComboBox, QComboBox_itemData, int p0, int p1, IDispatch** r)
{
    // Qt answers an invalid QVariant for a row without an item, so the row needs no check here.
    return Call<QComboBox>(
        this, Copy(r, u"QVariant"), [](QComboBox& s, int a0, int a1) { return s.QComboBox::itemData(a0, a1); }, p0, p1);
}
KV_MEMBER(wrp_QComboBox, QComboBox_setItemData, int p0, IDispatch* p1, int p2)
{
    // Qt ignores a row that has no item, so an index past the end changes nothing.
    return Call<QComboBox>(
        this, None(), [](QComboBox& s, int a0, QVariant& a1, int a2) { s.QComboBox::setItemData(a0, a1, a2); }, p0,
        Ref<QVariant>(p1), p2);
}

// find(const QString&, QTextDocument::FindFlags), loadResource(int, const QUrl&),
// moveCursor(QTextCursor::MoveOperation, QTextCursor::MoveMode)
KV_MEMBER(wrp_QTextEdit, QTextEdit_find, IDispatch* p0, IDispatch* p1, LONG* r)
{
    // Qt searches from the text cursor and selects the match, so repeated calls step from one
    // match to the next. False means no match was found.
    return Call<QTextEdit>(
        this, Value(r),
        [](QTextEdit& s, QString& a0, QTextDocument::FindFlags& a1) { return s.QTextEdit::find(a0, a1); },
        Ref<QString>(p0), Ref<QTextDocument::FindFlags>(p1));
}
KV_MEMBER(wrp_QTextEdit, QTextEdit_loadResource, int p0, IDispatch* p1, IDispatch** r)
{
    // loadResource is virtual, but the qualified call runs QTextEdit's own version even when the
    // object is a subclass such as QTextBrowser with its own override.
    return Call<QTextEdit>(
        this, Copy(r, u"QVariant"), [](QTextEdit& s, int a0, QUrl& a1) { return s.QTextEdit::loadResource(a0, a1); },
        p0, Ref<QUrl>(p1));
}
KV_MEMBER(wrp_QTextEdit, QTextEdit_moveCursor, LONG p0, LONG p1)
{
    return Call<QTextEdit>(
        this, None(),
        [](QTextEdit& s, LONG a0, LONG a1) {
            // Enums arrive as LONG and are cast by number: 1 and 1 give Start with KeepAnchor,
            // which extends the selection to the start of the document.
            s.QTextEdit::moveCursor(QTextCursor::MoveOperation(a0), QTextCursor::MoveMode(a1));
        },
        p0, p1);
}

// Qt's check has no effect at run time, so these members touch neither the wrapped object nor the
// result, only the argument.
KV_MEMBER(wrp_QComboBox, QComboBox_qt_check_for_QOBJECT_macro_QComboBox_, IDispatch* p0) { return UnwrapOnly(p0); }
KV_MEMBER(wrp_QDockWidget, QDockWidget_qt_check_for_QOBJECT_macro_QDockWidget_, IDispatch* p0) { return UnwrapOnly(p0); }
KV_MEMBER(wrp_QMainWindow, QMainWindow_qt_check_for_QOBJECT_macro_QMainWindow_, IDispatch* p0) { return UnwrapOnly(p0); }
KV_MEMBER(wrp_QTextBrowser, QTextBrowser_qt_check_for_QOBJECT_macro_QTextBrowser_, IDispatch* p0) { return UnwrapOnly(p0); }
KV_MEMBER(wrp_QTextEdit, QTextEdit_qt_check_for_QOBJECT_macro_QTextEdit_, IDispatch* p0) { return UnwrapOnly(p0); }
KV_MEMBER(wrp_QToolBar, QToolBar_qt_check_for_QOBJECT_macro_QToolBar_, IDispatch* p0) { return UnwrapOnly(p0); }
KV_MEMBER(wrp_QToolBox, QToolBox_qt_check_for_QOBJECT_macro_QToolBox_, IDispatch* p0) { return UnwrapOnly(p0); }

// Values no exposer class holds, taken back as the plug-in's own copies:
// setShortcuts(const QList<QKeySequence>&), static exec(QList<QAction*>, const QPoint&, QAction*),
// setExtraSelections(const QList<QTextEdit::ExtraSelection>&), setLocale(const QLocale&)
KV_MEMBER(wrp_QAction, QAction_setShortcuts_2, IDispatch* p0) { return Call<QAction>(this, None(), [](QAction& s, QList<QKeySequence>& a0) { s.QAction::setShortcuts(a0); }, OwnCopy<QList<QKeySequence>>(p0)); }
KV_MEMBER(wrp_QMenu, QMenu_exec, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch** r)
{
    // LiveObjects is applied when the body runs, not when the arguments are unwrapped. Qt then
    // blocks in its own event loop until the menu closes, and answers the action chosen, or null
    // when none was; that is an existing action, hence Object rather than Copy.
    return GuiStatic(
        this, Object(r, u"QAction"),
        [](QList<QAction*>& a0, QPoint& a1, QAction* a2) { return QMenu::exec(LiveObjects(a0), a1, a2); },
        OwnCopy<QList<QAction*>>(p0), Ref<QPoint>(p1), Ptr<QAction>(p2));
}
using ExtraSelections = QList<QTextEdit::ExtraSelection>;
KV_MEMBER(wrp_QTextEdit, QTextEdit_setExtraSelections, IDispatch* p0)
{
    // The list replaces the extra selections set before it, so an empty one clears them.
    return Call<QTextEdit>(
        this, None(), [](QTextEdit& s, ExtraSelections& a0) { s.QTextEdit::setExtraSelections(a0); },
        OwnCopy<ExtraSelections>(p0));
}
// Qt emits changed() only if the locale differs from the current one, so setting an equal one has
// no effect.
KV_MEMBER(wrp_QValidator, QValidator_setLocale, IDispatch* p0) { return Call<QValidator>(this, None(), [](QValidator& s, QLocale& a0) { s.QValidator::setLocale(a0); }, OwnCopy<QLocale>(p0)); }
