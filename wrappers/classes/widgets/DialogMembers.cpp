// Members of the dialog, message box, standard dialog and undo classes written
// by hand (each is named "hand" in dialogs.exceptions).
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QUndoStack>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QDialog.h"
#include "wrp_QDialogButtonBox.h"
#include "wrp_QFontDialog.h"
#include "wrp_QInputDialog.h"
#include "wrp_QMessageBox.h"
#include "wrp_QUndoStack.h"

using namespace kvqt::members;

namespace {

bool OnStack(const QUndoStack& stack, const QUndoCommand* command)
{
    for (int i = 0; i < stack.count(); ++i)
        if (stack.command(i) == command) return true;
    return false;
}

}  // namespace

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
// The members of QMessageBox the data records without their Qt signature.
KV_MEMBER(wrp_QMessageBox, QMessageBox_button, LONG p0, IDispatch** r)
{
    return Call<QMessageBox>(
        this, Object(r, u"QAbstractButton"),
        [](QMessageBox& s, LONG a0) { return s.QMessageBox::button(QMessageBox::StandardButton(a0)); }, p0);
}
KV_MEMBER(wrp_QMessageBox, QMessageBox_buttonText, int p0, IDispatch** r)
{
    return Call<QMessageBox>(
        this, Copy(r, u"QString"), [](QMessageBox& s, int a0) { return s.QMessageBox::buttonText(a0); }, p0);
}
KV_MEMBER(wrp_QMessageBox, QMessageBox_clickedButton, IDispatch** r) { return Call<QMessageBox>(this, Object(r, u"QAbstractButton"), [](QMessageBox& s) { return s.QMessageBox::clickedButton(); }); }
KV_MEMBER(wrp_QMessageBox, QMessageBox_defaultButton, IDispatch** r) { return Call<QMessageBox>(this, Object(r, u"QPushButton"), [](QMessageBox& s) { return s.QMessageBox::defaultButton(); }); }
KV_MEMBER(wrp_QMessageBox, QMessageBox_detailedText, IDispatch** r) { return Call<QMessageBox>(this, Copy(r, u"QString"), [](QMessageBox& s) { return s.QMessageBox::detailedText(); }); }
KV_MEMBER(wrp_QMessageBox, QMessageBox_escapeButton, IDispatch** r) { return Call<QMessageBox>(this, Object(r, u"QAbstractButton"), [](QMessageBox& s) { return s.QMessageBox::escapeButton(); }); }
KV_MEMBER(wrp_QMessageBox, QMessageBox_icon, LONG* r) { return Call<QMessageBox>(this, Value(r), [](QMessageBox& s) { return s.QMessageBox::icon(); }); }
KV_MEMBER(wrp_QMessageBox, QMessageBox_iconPixmap, IDispatch** r) { return Call<QMessageBox>(this, Copy(r, u"QPixmap"), [](QMessageBox& s) { return s.QMessageBox::iconPixmap(); }); }
KV_MEMBER(wrp_QMessageBox, QMessageBox_informativeText, IDispatch** r) { return Call<QMessageBox>(this, Copy(r, u"QString"), [](QMessageBox& s) { return s.QMessageBox::informativeText(); }); }
// Qt makes the button a window of its own (one the box does not hold too): none
// that a focus frame follows, nor another's that something else holds.
KV_MEMBER(wrp_QMessageBox, QMessageBox_removeButton, IDispatch* p0)
{
    return Call<QMessageBox>(
        this, None(),
        [](QMessageBox& s, QAbstractButton* a0) {
            BoxButton(s.buttons(), a0);
            s.QMessageBox::removeButton(a0);
        },
        Ptr<QAbstractButton>(p0));
}
KV_MEMBER(wrp_QMessageBox, QMessageBox_setButtonText, int p0, IDispatch* p1)
{
    return Call<QMessageBox>(
        this, None(), [](QMessageBox& s, int a0, QString& a1) { AtMost(TextSize(a1), kWidgetText, "the text's length"); TextGrowth(s, a1); s.QMessageBox::setButtonText(a0, a1); }, p0,
        Ref<QString>(p1));
}
KV_MEMBER(wrp_QMessageBox, QMessageBox_setDetailedText, IDispatch* p0)
{
    return Call<QMessageBox>(
        this, None(), [](QMessageBox& s, QString& a0) { AtMost(TextSize(a0), kDocumentText, "the text's length"); s.QMessageBox::setDetailedText(Breakable(a0)); }, Ref<QString>(p0));
}
KV_MEMBER(wrp_QMessageBox, QMessageBox_setIcon, LONG p0) { return Call<QMessageBox>(this, None(), [](QMessageBox& s, LONG a0) { s.QMessageBox::setIcon(QMessageBox::Icon(a0)); }, p0); }
KV_MEMBER(wrp_QMessageBox, QMessageBox_setIconPixmap, IDispatch* p0)
{
    return Call<QMessageBox>(
        this, None(), [](QMessageBox& s, QPixmap& a0) { s.QMessageBox::setIconPixmap(a0); }, Ref<QPixmap>(p0));
}
KV_MEMBER(wrp_QMessageBox, QMessageBox_setInformativeText, IDispatch* p0)
{
    return Call<QMessageBox>(
        this, None(), [](QMessageBox& s, QString& a0) { s.QMessageBox::setInformativeText(BoxText(s, a0)); }, Ref<QString>(p0));
}
KV_MEMBER(wrp_QMessageBox, QMessageBox_setText, IDispatch* p0) { return Call<QMessageBox>(this, None(), [](QMessageBox& s, QString& a0) { s.QMessageBox::setText(BoxText(s, a0)); }, Ref<QString>(p0)); }
KV_MEMBER(wrp_QMessageBox, QMessageBox_setTextFormat, LONG p0) { return Call<QMessageBox>(this, None(), [](QMessageBox& s, LONG a0) { s.QMessageBox::setTextFormat(Qt::TextFormat(a0)); }, p0); }
KV_MEMBER(wrp_QMessageBox, QMessageBox_setWindowModality, LONG p0)
{
    return Call<QMessageBox>(
        this, None(), [](QMessageBox& s, LONG a0) { s.QMessageBox::setWindowModality(ModalKept(s, Qt::WindowModality(a0))); }, p0);
}
KV_MEMBER(wrp_QMessageBox, QMessageBox_setWindowTitle, IDispatch* p0)
{
    return Call<QMessageBox>(
        this, None(), [](QMessageBox& s, QString& a0) { AtMost(TextSize(a0), kWidgetText, "the title's length"); s.QMessageBox::setWindowTitle(a0); }, Ref<QString>(p0));
}
KV_MEMBER(wrp_QMessageBox, QMessageBox_sizeHint, IDispatch** r) { return Call<QMessageBox>(this, Copy(r, u"QSize"), [](QMessageBox& s) { return s.QMessageBox::sizeHint(); }); }
KV_MEMBER(wrp_QMessageBox, QMessageBox_standardButton, IDispatch* p0, LONG* r)
{
    return Call<QMessageBox>(
        this, Value(r), [](QMessageBox& s, QAbstractButton* a0) { return s.QMessageBox::standardButton(a0); },
        Ptr<QAbstractButton>(p0));
}
KV_MEMBER(wrp_QMessageBox, QMessageBox_text, IDispatch** r) { return Call<QMessageBox>(this, Copy(r, u"QString"), [](QMessageBox& s) { return s.QMessageBox::text(); }); }
KV_MEMBER(wrp_QMessageBox, QMessageBox_textFormat, LONG* r) { return Call<QMessageBox>(this, Value(r), [](QMessageBox& s) { return s.QMessageBox::textFormat(); }); }

// static getFont(bool*, const QFont&, QWidget*, const QString&) with the title as narrow text; as
// the other getFont members, its dialog on the heap under a parent with no deletion asked
KV_MEMBER(wrp_QFontDialog, QFontDialog_getFont_4, LONG* p0, IDispatch* p1, IDispatch* p2, unsigned char* p3,
          IDispatch** r)
{
    return GuiStatic(
        this, Copy(r, u"QFont"),
        [](bool* a0, QFont& a1, QWidget* a2, unsigned char* a3) {
            return FontDialog(a0, a1, Lasting(a2), QString(Chars(a3)));
        },
        OkFlag(p0), Ref<QFont>(p1), Ptr<QWidget>(p2), p3);
}

// Qt's qt_check_for_QOBJECT_macro is an empty template: the argument is only unwrapped,
// and where the class converts from a parent widget, a temporary is made and destroyed.
KV_MEMBER(wrp_QInputDialog, QInputDialog_qt_check_for_QOBJECT_macro_QInputDialog_, IDispatch* p0) { return UnwrapOnly(p0); }
KV_MEMBER(wrp_QDialogButtonBox, QDialogButtonBox_qt_check_for_QOBJECT_macro_QDialogButtonBox_, IDispatch* p0)
{
    return GuiStatic(
        this, None(), [](QWidget* a0) { QDialogButtonBox temporary(a0); }, Ptr<QWidget>(p0));
}

// setExtension(QWidget*): the dialog takes the widget (and deletes the one it has first): none
// another holds (Unheld) or inside the one deleted (Spared); itself or one of its ancestors would
// make a cycle
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the member it stands for
KV_MEMBER(wrp_QDialog, QDialog_setExtension, IDispatch* p0) { return Call<QDialog>(this, None(), [](QDialog& s, QWidget* a0) { s.QDialog::setExtension(Adopted(s, Spared(Unheld(a0), s.extension()))); }, Ptr<QWidget>(p0)); }
#pragma GCC diagnostic pop

// push(QUndoCommand*): the stack takes the command; null or a command a stack holds already is
// refused; the stack's commands are met first, as a push deletes the undone ones
KV_MEMBER(wrp_QUndoStack, QUndoStack_push, IDispatch* p0)
{
    return Call<QUndoStack>(
        this, None(),
        [](QUndoStack& s, QUndoCommand* a0) {
            Require(a0 && !OnStack(s, a0) && !HeldByAStack(a0), "the command is null or held by a stack");
            MeetStackCommands(s);
            s.QUndoStack::push(a0);
        },
        Ptr<QUndoCommand>(p0));
}
