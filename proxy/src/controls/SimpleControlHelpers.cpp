/*
 * Reads and changes plain Qt widgets for the host: check boxes, radio buttons, line and text
 * edits, spin boxes and scroll areas. Most methods are one small lambda given to ReadOn, which
 * stores its result in out, or to ChangeOn, which only applies a change. The Qt class named in the
 * call is the one the widget must have. On is used directly where a method has several outputs or
 * error codes of its own. Rectangles pass through MapToNativeWindow, and scroll bar reads share
 * ReadBar.
 */
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegion>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTextCursor>
#include <QTextEdit>

#include "SimpleControlHelpers.h"
#include "HostValues.h"
#include "NativeWindowCoordinates.h"
#include "GuiThread.h"

using namespace gui;

namespace {

// Finds the context menu kept as a direct child of object, the first one if there are several.
// Menus below a QMenu are its submenus, so a QMenu is turned away at once.
QMenu* FindPopupMenu(QObject* object)
{
    if (qobject_cast<QMenu*>(object)) return nullptr;
    const bool menuBar = qobject_cast<QMenuBar*>(object) != nullptr;
    for (QObject* child : object->children()) {
        QMenu* menu = qobject_cast<QMenu*>(child);
        if (!menu) continue;
        // A menu bar's own drop-down menus have titles; its context menu has none.
        if (!menuBar || (menu->title().isEmpty() && !menu->menuAction()->isSeparator())) return menu;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- any widget
STDMETHODIMP CkvQtControlHelper::GetPopupMenu(QObject* object, QMenu** out)
{
    return ReadOn<QObject>(object, out, [](QObject* o) { return FindPopupMenu(o); });
}

STDMETHODIMP CkvQtControlHelper::GetParentWidget(QWidget* widget, QWidget** out)
{
    // A top-level widget without a parent gives NULL.
    return ReadOn<QWidget>(widget, out, [](QWidget* w) { return w->parentWidget(); });
}

STDMETHODIMP CkvQtControlHelper::IsEnabled(QWidget* widget, VARIANT_BOOL* out)
{
    // Qt also reports a widget as disabled when one of its ancestors is.
    return ReadOn<QWidget>(widget, out, [](QWidget* w) { return w->isEnabled(); });
}

// With no reference, or with widget itself as reference, x and y are taken in widget's own
// coordinates.
STDMETHODIMP CkvQtControlHelper::IsPointVisible(QWidget* widget, QWidget* reference, int x, int y,
                                                VARIANT_BOOL* out)
{
    return On<QWidget>(widget, [&](QWidget* w) -> HRESULT {
        QWidget* ref = nullptr;
        if (reference) {
            QObject* o = nullptr;
            // On vouches only for widget. The reference is a second pointer from the host, so it
            // needs its own check before it may be cast.
            const HRESULT hr = LiveObjectHere(reference, &o);
            if (FAILED(hr)) return hr;
            if (!(ref = qobject_cast<QWidget*>(o))) return E_INVALIDARG;
        }
        if (!Writable(out)) return E_POINTER;
        QPoint point(x, y);
        if (ref && ref != w) {
            // The point is relative to the frame of ref's native window.
            point = w->mapFromGlobal(ref->mapToGlobal(point));
            // mapToGlobal counted from ref's client area, so the frame's share has to come off
            // again. With the frame at x 100 and the client area at x 108 this adds -8: a point 50
            // from the frame's edge lies 42 inside the client area.
            point.rx() += ref->frameGeometry().x() - ref->geometry().x();
            point.ry() += ref->frameGeometry().y() - ref->geometry().y();
        }
        // The visible region of a hidden widget is empty, so the answer is then FALSE for any
        // point.
        Store(out, w->visibleRegion().contains(point));
        return S_OK;
    });
}

// ---------------------------------------------------------------- check boxes and radio buttons
STDMETHODIMP CkvQtCheckBoxHelper::SetCheckState(QWidget* checkBox, int state)
{
    // Setting the partially checked state makes Qt turn the box into a tristate one, so IsTristate
    // can change through this call.
    return ChangeOn<QCheckBox>(checkBox, [state](QCheckBox* c) { c->setCheckState(ToQtCheckState(state)); });
}

STDMETHODIMP CkvQtCheckBoxHelper::GetCheckState(QWidget* checkBox, int* state)
{
    return On<QCheckBox>(checkBox, [&](QCheckBox* c) -> HRESULT {
        if (!Writable(state)) return E_POINTER;
        *state = ToHostCheckState(c->checkState());
        // -1 stands for a state with no host value. It is left in the output along with E_FAIL.
        return *state == -1 ? E_FAIL : S_OK;
    });
}

STDMETHODIMP CkvQtCheckBoxHelper::IsTristate(QWidget* checkBox, VARIANT_BOOL* out)
{
    return ReadOn<QCheckBox>(checkBox, out, [](QCheckBox* c) { return c->isTristate(); });
}

STDMETHODIMP CkvQtRadioButtonHelper::IsChecked(QWidget* radioButton, VARIANT_BOOL* out)
{
    // Asks for QAbstractButton, so other kinds of button are accepted as well as radio buttons.
    return ReadOn<QAbstractButton>(radioButton, out, [](QAbstractButton* b) { return b->isChecked(); });
}

// Element picks the part of the button to measure, and the unnamed int argument is not used.
template <QStyle::SubElement Element>
STDMETHODIMP RectProviderImpl<Element>::GetIndicatorRect(QWidget* button, int, int* window, int* x, int* y,
                                                          int* width, int* height)
{
    return On<QAbstractButton>(button, [&](QAbstractButton* b) -> HRESULT {
        if (!Writable(window) || !Writable(x) || !Writable(y) || !Writable(width) || !Writable(height))
            return E_POINTER;
        QStyleOptionButton option;
        // Copies the button's size, state and layout direction into the option. The style gets no
        // widget, so it has only the option to work from.
        option.initFrom(b);
        const QRect rect = b->style()->subElementRect(Element, &option, nullptr);
        int left = rect.left(), top = rect.top();
        // Moves left and top in place to the native window's coordinates. The size is taken from
        // the unmoved rect, as the mapping shifts only the corner. Without a native window the
        // handle is 0 and the corner stays relative to the button.
        const HWND handle = MapToNativeWindow(b, left, top);
        *window = int(reinterpret_cast<uintptr_t>(handle) & 0xFFFFFFFFu);
        *x = left;
        *y = top;
        *width = rect.right() - rect.left() + 1;
        *height = rect.bottom() - rect.top() + 1;
        return S_OK;
    });
}

// The member's body is in this file, so other sources can link only to the variants instantiated
// here. Another Element needs its own line.
template class RectProviderImpl<QStyle::SE_CheckBoxClickRect>;
template class RectProviderImpl<QStyle::SE_RadioButtonClickRect>;

// ---------------------------------------------------------------- line edits
STDMETHODIMP CkvQtLineEditHelper::GetText(QWidget* edit, BSTR* out)
{
    // This is the real content whatever the echo mode, where displayText would give the masked
    // form.
    return ReadOn<QLineEdit>(edit, out, [](QLineEdit* e) { return e->text(); });
}

STDMETHODIMP CkvQtLineEditHelper::SetText(QWidget* edit, BSTR text)
{
    // Changed on the widget's own thread like every other setter: Qt widgets
    // must not be changed from a host thread.
    if (!ReadableBstr(text)) return E_POINTER;
    const QString value = QStringFromBstr(text);
    // The lambda holds value by reference, so this depends on ChangeOn finishing before it
    // returns. Qt cuts the text to the maximum length and clears the undo history.
    return ChangeOn<QLineEdit>(edit, [&value](QLineEdit* e) { e->setText(value); });
}

STDMETHODIMP CkvQtLineEditHelper::GetMaxLength(QWidget* edit, int* out)
{
    return ReadOn<QLineEdit>(edit, out, [](QLineEdit* e) { return e->maxLength(); });
}

STDMETHODIMP CkvQtLineEditHelper::GetPasswordChar(QWidget* edit, BSTR* out)
{
    return ReadOn<QLineEdit>(edit, out, [](QLineEdit* e) {
        const QLineEdit::EchoMode mode = e->echoMode();
        // "*" is a fixed sign for the two password modes and not the character the style draws.
        // Normal and NoEcho both give an empty string.
        return mode == QLineEdit::Password || mode == QLineEdit::PasswordEchoOnEdit ? QStringLiteral("*") : QString();
    });
}

STDMETHODIMP CkvQtLineEditHelper::GetSelectedText(QWidget* edit, BSTR* out)
{
    return ReadOn<QLineEdit>(edit, out, [](QLineEdit* e) { return e->selectedText(); });
}

STDMETHODIMP CkvQtLineEditHelper::GetSelectionStart(QWidget* edit, int* out)
{
    // Qt gives -1 when nothing is selected.
    return ReadOn<QLineEdit>(edit, out, [](QLineEdit* e) { return e->selectionStart(); });
}

STDMETHODIMP CkvQtLineEditHelper::GetSelectionEnd(QWidget* edit, int* out)
{
    return ReadOn<QLineEdit>(edit, out, [](QLineEdit* e) {
        const int start = e->selectionStart();
        // The end is one past the last selected character: a selection of "abcd" from 3 ends at 7.
        return start == -1 ? -1 : start + e->selectedText().size();
    });
}

STDMETHODIMP CkvQtLineEditHelper::IsReadOnly(QWidget* edit, VARIANT_BOOL* out)
{
    return ReadOn<QLineEdit>(edit, out, [](QLineEdit* e) { return e->isReadOnly(); });
}

// ---------------------------------------------------------------- text edits
STDMETHODIMP CkvQtTextEditHelper::GetText(QWidget* edit, BSTR* out)
{
    return ReadOn<QTextEdit>(edit, out, [](QTextEdit* e) { return e->toPlainText(); });
}

STDMETHODIMP CkvQtTextEditHelper::SetText(QWidget* edit, BSTR text)
{
    if (!ReadableBstr(text)) return E_POINTER;
    const QString value = QStringFromBstr(text);
    // setPlainText keeps markup literal, so "<b>" stays three characters. QTextEdit::setText would
    // guess and might read it as rich text.
    return ChangeOn<QTextEdit>(edit, [&value](QTextEdit* e) { e->setPlainText(value); });
}

STDMETHODIMP CkvQtTextEditHelper::GetSelectedText(QWidget* edit, BSTR* out)
{
    return ReadOn<QTextEdit>(edit, out, [](QTextEdit* e) {
        // QTextCursor separates paragraphs with U+2029 where the host expects line feeds, so two
        // selected paragraphs "a" and "b" become "a\nb".
        return e->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    });
}

STDMETHODIMP CkvQtTextEditHelper::GetSelectionStart(QWidget* edit, int* out)
{
    return ReadOn<QTextEdit>(edit, out, [](QTextEdit* e) {
        const QTextCursor cursor = e->textCursor();
        // Without a selection selectionStart returns the cursor's position, so emptiness is tested
        // to give -1 as for a line edit. For text selected backwards it is still the smaller
        // position.
        return cursor.selectedText().isEmpty() ? -1 : cursor.selectionStart();
    });
}

STDMETHODIMP CkvQtTextEditHelper::GetSelectionEnd(QWidget* edit, int* out)
{
    return ReadOn<QTextEdit>(edit, out, [](QTextEdit* e) {
        const QTextCursor cursor = e->textCursor();
        return cursor.selectedText().isEmpty() ? -1 : cursor.selectionEnd();
    });
}

STDMETHODIMP CkvQtTextEditHelper::IsReadOnly(QWidget* edit, VARIANT_BOOL* out)
{
    return ReadOn<QTextEdit>(edit, out, [](QTextEdit* e) { return e->isReadOnly(); });
}

// ---------------------------------------------------------------- spin boxes
STDMETHODIMP BaseSpinBoxImpl::StepBy(QWidget* spinBox, int steps)
{
    // Negative steps go down. Qt stops at the limits unless the box is set to wrap.
    return ChangeOn<QAbstractSpinBox>(spinBox, [steps](QAbstractSpinBox* s) { s->stepBy(steps); });
}

template <class Intf, class SpinBox, class Value>
STDMETHODIMP SpinBoxHelperT<Intf, SpinBox, Value>::SetValue(QWidget* spinBox, Value value)
{
    // Qt clamps the value to the box's range without an error: 150 in a box from 0 to 99 becomes
    // 99. A double is also rounded to the box's decimals, so GetValue may return something other
    // than what was set.
    return ChangeOn<SpinBox>(spinBox, [value](SpinBox* s) { s->setValue(value); });
}

template <class Intf, class SpinBox, class Value>
STDMETHODIMP SpinBoxHelperT<Intf, SpinBox, Value>::GetValue(QWidget* spinBox, Value* out)
{
    return ReadOn<SpinBox>(spinBox, out, [](SpinBox* s) { return s->value(); });
}

template <class Intf, class SpinBox, class Value>
STDMETHODIMP SpinBoxHelperT<Intf, SpinBox, Value>::GetMaximum(QWidget* spinBox, Value* out)
{
    return ReadOn<SpinBox>(spinBox, out, [](SpinBox* s) { return s->maximum(); });
}

template <class Intf, class SpinBox, class Value>
STDMETHODIMP SpinBoxHelperT<Intf, SpinBox, Value>::GetMinimum(QWidget* spinBox, Value* out)
{
    return ReadOn<SpinBox>(spinBox, out, [](SpinBox* s) { return s->minimum(); });
}

// The template's bodies are defined above in this file, so these two instantiations are what other
// sources link to.
template class SpinBoxHelperT<IkvQtSpinBoxHelper, QSpinBox, int>;
template class SpinBoxHelperT<IkvQtDoubleSpinBoxHelper, QDoubleSpinBox, double>;

// ---------------------------------------------------------------- scroll areas
namespace {

// out = failed first; E_FAIL with that value when the area has no such bar.
template <class Out, class Get>
HRESULT ReadBar(QWidget* area, VARIANT_BOOL vertical, Out* out, Out failed, Get get)
{
    // Out is deduced from both out and failed, so callers must pass a failed value of exactly the
    // output's type.
    return On<QAbstractScrollArea>(area, [&](QAbstractScrollArea* a) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        *out = failed;
        QScrollBar* bar = vertical ? a->verticalScrollBar() : a->horizontalScrollBar();
        if (!bar) return E_FAIL;
        Store(out, get(bar));
        return S_OK;
    });
}

}  // namespace

STDMETHODIMP CkvQtScrollAreaHelper::GetScrollPos(QWidget* area, VARIANT_BOOL vertical, int* out)
{
    // A scroll bar's range may include negative values, so the HRESULT and not -1 tells a failure
    // from a real position.
    return ReadBar(area, vertical, out, -1, [](QScrollBar* b) { return b->value(); });
}

STDMETHODIMP CkvQtScrollAreaHelper::SetScrollPos(QWidget* area, VARIANT_BOOL vertical, int value)
{
    return On<QAbstractScrollArea>(area, [&](QAbstractScrollArea* a) -> HRESULT {
        QScrollBar* bar = vertical ? a->verticalScrollBar() : a->horizontalScrollBar();
        if (!bar) return E_FAIL;
        // Qt clamps value to the bar's minimum and maximum, so a value too large scrolls to the
        // end and still returns S_OK.
        bar->setValue(value);
        return S_OK;
    });
}

STDMETHODIMP CkvQtScrollAreaHelper::GetScrollMax(QWidget* area, VARIANT_BOOL vertical, int* out)
{
    return ReadBar(area, vertical, out, -1, [](QScrollBar* b) { return b->maximum(); });
}

STDMETHODIMP CkvQtScrollAreaHelper::GetScrollMin(QWidget* area, VARIANT_BOOL vertical, int* out)
{
    return ReadBar(area, vertical, out, -1, [](QScrollBar* b) { return b->minimum(); });
}

STDMETHODIMP CkvQtScrollAreaHelper::IsScrollBarVisible(QWidget* area, VARIANT_BOOL vertical, VARIANT_BOOL* out)
{
    // The value left on failure is TRUE here, so a caller that ignores the HRESULT would take a
    // missing bar for a visible one.
    return ReadBar(area, vertical, out, VARIANT_BOOL(VARIANT_TRUE), [](QScrollBar* b) { return b->isVisible(); });
}

STDMETHODIMP CkvQtScrollAreaHelper::GetScrollBar(QWidget* area, VARIANT_BOOL vertical, QScrollBar** out)
{
    // On failure out holds a pointer with all bits set, not NULL. Callers must check the HRESULT,
    // because a test for NULL would let it through.
    return ReadBar(area, vertical, out, reinterpret_cast<QScrollBar*>(~uintptr_t(0)),
                   [](QScrollBar* b) { return b; });
}
